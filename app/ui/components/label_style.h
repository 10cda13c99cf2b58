#pragma once

// The labels of the UI kit: a text style on a QLabel, labels that wrap their text, and labels
// that show one icon glyph.

#include "app/ui/components/component_support.h" // IconFace
#include "app/ui/theme/text_style.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace brivane {

// The style's font and colour on `label`; `color`, when given, stands in for the style's
// colour. The colour becomes the window text of the label's palette, and the label draws with
// that role wherever it sits (inside a button it would otherwise take the button-text role).
void styleLabel(QLabel* label, const TextStyle& style, std::optional<QColor> color = std::nullopt);

// styleLabel for labels on cards (buttons): the colour also goes into the label's own style
// sheet, so that no style sheet above the label decides its colour.
void styleCardLabel(QLabel* label, const TextStyle& style);

// A label that breaks its text at word ends.
QLabel* wrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);
// The same for text shown as it came (names, server messages): never read as rich text.
QLabel* plainWrappedLabel(const QString& text = QString(), QWidget* parent = nullptr);

// How glyphLabel draws its glyph; the defaults are a Lucide glyph in the palette's colour.
struct GlyphLook {
    components::IconFace face = components::IconFace::lucide;
    // The glyph's colour, as the window text of the label's palette.
    std::optional<QColor> color;
    // The colour goes into the label's own style sheet instead, for labels under a style
    // sheet that colours labels (the theme's), whose colour would win over the palette's.
    bool colorInStyleSheet = false;
    Qt::Alignment alignment;
    // Clicks and hovers reach the widget under the glyph (icons inside a tappable row).
    bool passesMouse = false;
};
// A label showing the one glyph `code` of the look's icon font at `pixels`.
QLabel* glyphLabel(char32_t code, double pixels, QWidget* parent = nullptr, const GlyphLook& look = {});

} // namespace brivane
