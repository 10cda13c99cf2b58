#pragma once

// The notebook covers a student can pick: 19 presets, each a stored name, two gradient colours
// and a pattern drawn by code. A notebook stores the preset's name in notebooks.cover; any other
// text there reads as no cover, so a cover name is matched exactly (letter case included).
//
//   if (const CoverPreset* preset = findCoverPreset(notebook.cover)) ...

#include <QRgb>
#include <QString>

#include <array>
#include <optional>

namespace brivane {

class AppLocalizations;

enum class CoverPattern {
    plain,
    dots,
    stripes,
    grid,
    waves,
    circles,
    zigzag,
    code,
    molecule,
    mountains,
    heartbeat,
    curve,
    swirls
};

// "CoverPattern." followed by the member name.
QString coverPatternName(CoverPattern pattern);

struct CoverPreset {
    const char* name; // the stored value
    QRgb startColor;  // top-left of the gradient
    QRgb endColor;    // bottom-right of the gradient, and the spine's colour
    CoverPattern pattern;

    QString storedName() const { return QString::fromLatin1(name); }
};

inline constexpr std::size_t kCoverPresetCount = 19;

// In the order the cover picker offers them.
const std::array<CoverPreset, kCoverPresetCount>& coverPresets();

// The preset that gives the spine of a photo cover without a preset of its own.
const CoverPreset& defaultCoverPreset();

// The preset of that exact name, or none (also for none).
const CoverPreset* findCoverPreset(const std::optional<QString>& name);

// The preset's name in the student's language; its stored name when the catalogue has none.
QString coverPresetLabel(const CoverPreset& preset, const AppLocalizations& texts);

} // namespace brivane
