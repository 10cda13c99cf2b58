#pragma once

// The Material icons the ink toolbar and its sheets draw, by code point in the bundled fonts.

#include "app/ui/theme/app_fonts.h"
#include "platform/widgets/widget_style.h"

#include <QFont>
#include <QString>

namespace brivane {

// Code points of the bundled Material icon fonts; `outlined` picks the outlined face.
struct MaterialGlyph {
    char32_t code = 0;
    bool outlined = false;
};
namespace material_icons {
inline constexpr MaterialGlyph textFields{0xE262}, panTool{0xE925, true}, straighten{0xE41C},
    fontDownload{0xE167, true}, tune{0xE429}, doNotTouch{0xF1B0, true}, touchApp{0xE913}, palette{0xE40A, true},
    undo{0xE166}, redo{0xE15A}, fitScreen{0xEA10, true}, contentCut{0xE14E}, gesture{0xE155}, highlightAlt{0xEF52},
    historyEdu{0xEA3E}, create{0xE150}, brush{0xE3AE};
} // namespace material_icons

// A face of the outlined or the filled Material icons at `pixels`, never filled in from a
// text face.
inline QFont materialIconFont(double pixels, bool outlined)
{
    QFont font = fontWithPixelSize(outlined ? fonts::materialIconsOutlined : fonts::materialIcons, pixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

inline QString materialGlyphText(MaterialGlyph glyph)
{
    return glyphText(glyph.code);
}

} // namespace brivane
