#pragma once

// The editor screen's current ink tool and the options of every tool, shared by the panes of
// one notebook screen. Every change notifies once. The stored part is one JSON text under
// "ink.tool_settings", its members in a fixed order; the current tool, the input flags and the
// ruler are never stored.

#include "app/ink/ink_ruler.h"
#include "app/notebook/ink_notifier.h"
#include "app/notebook/ink_values.h"
#include "app/settings/input_setup.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>

namespace brivane {

inline constexpr std::array<qint64, 10> penPresetColors{0xFF1F1F1F, 0xFF757575, 0xFF1E4FD8, 0xFF0288D1, 0xFF00897B,
                                                        0xFF2E7D32, 0xFFD32F2F, 0xFFEF6C00, 0xFFC2185B, 0xFF7B1FA2};
inline constexpr std::array<qint64, 6> highlighterPresetColors{0x80FFFF00, 0x8066FF00, 0x8000EEFF,
                                                               0x80FF40B0, 0x80FF8A00, 0x80BF5CFF};
// Highlighter colours of earlier versions (alpha 0x66) and the preset replacing each.
inline constexpr std::array<std::pair<qint64, qint64>, 6> legacyHighlighterColors{{{0x66FFEB3B, 0x80FFFF00},
                                                                                   {0x6676FF03, 0x8066FF00},
                                                                                   {0x6600E5FF, 0x8000EEFF},
                                                                                   {0x66FF4081, 0x80FF40B0},
                                                                                   {0x66FF9100, 0x80FF8A00},
                                                                                   {0x66B388FF, 0x80BF5CFF}}};

class InkToolSettings : public InkNotifier {
public:
    InkTool tool = InkTool::pen;
    std::optional<InkTool> previousTool;
    qint64 penColor = 0xFF1F1F1F;
    qint64 highlighterColor = 0x80FFFF00;
    std::optional<qint64> customPenColor;
    std::optional<qint64> customHighlighterColor;
    InkPenType penType = InkPenType::fountain;
    InkLineStyle lineStyle = InkLineStyle::solid;
    double penWidth = 2.5;          // 0.5 .. 30
    double highlighterWidth = 14.0; // 4 .. 80
    InkEraserMode eraserMode = InkEraserMode::partial;
    double eraserRadius = 8.0; // 2 .. 100, at zoom 1
    bool shapeRecognition = true;
    bool scribbleErase = true;
    bool fingerDrawing = false;
    bool penInput = true;   // the input setup is not keyboard
    bool touchSetup = true; // the input setup is touch
    bool mouseDraws = true; // the input setup is keyboard
    InkTextFont textFont = InkTextFont::sans;
    double textSize = 18.0; // 8 .. 72
    bool textBold = false;
    bool rulerVisible = false;

    // Runs the change, then notifies once.
    void changeToolSettings(const std::function<void(InkToolSettings&)>& change);
    // Nothing when already current, or the pen while pen input is off.
    void setCurrentTool(InkTool tool);
    // The stored JSON text, members in their fixed order; absent custom colours left out.
    QString toolSettingsToJson() const;
    // Applies a decoded object (members of the wrong kind count as absent), then notifies once.
    void loadToolSettings(const nlohmann::ordered_json& json);
    // A swatch choice: the highlighter's colour at alpha 0x80, else the pen's at 0xFF (and a
    // tool that cannot write gives way to the pen).
    void chooseSwatchColor(qint64 color);
    void adoptTextBoxStyle(const PageTextBox& box);
    void toggleFingerDrawing();
    // Derives the three input flags from the input setup; without pen input the pen gives way
    // to the text tool. Notifies only when a flag changed.
    void applyInputSetup(InputSetup setup);
    void setRulerVisible(bool visible);

    // The screen's ruler; it notifies on its own, not through the settings.
    InkRuler& ruler() { return ruler_; }
    const InkRuler& ruler() const { return ruler_; }

private:
    InkRuler ruler_;
};

// None stays none; a legacy colour gives its preset; any other colour gets alpha 0x80.
std::optional<qint64> migrateHighlighterColor(std::optional<qint64> color);

// The base width of a new stroke of that tool.
double toolWidth(const InkToolSettings& settings, InkTool tool);

} // namespace brivane
