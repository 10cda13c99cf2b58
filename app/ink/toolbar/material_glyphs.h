#pragma once

// The Material icons the ink toolbar and its sheets draw, by code point in the bundled fonts.

#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"

#include <QFont>
#include <QString>

namespace brivane {

// Code points of the bundled Material icon fonts; `outlined` picks the outlined face.
struct MaterialGlyph {
    char32_t code = 0;
    bool outlined = false;
};
namespace material_icons {
inline constexpr MaterialGlyph textFields{icons::material::textFields}, panTool{icons::material::panTool, true},
    straighten{icons::material::straighten}, fontDownload{icons::material::fontDownload, true},
    tune{icons::material::tune}, doNotTouch{icons::material::doNotTouch, true}, touchApp{icons::material::touchApp},
    palette{icons::material::palette, true}, undo{icons::material::undo}, redo{icons::material::redo},
    fitScreen{icons::material::fitScreen, true}, contentCut{icons::material::contentCut},
    gesture{icons::material::gesture}, highlightAlt{icons::material::highlightAlt},
    historyEdu{icons::material::historyEdu}, create{icons::material::create}, brush{icons::material::brush};
} // namespace material_icons

// A face of the outlined or the filled Material icons at `pixels`, never filled in from a
// text face.
inline QFont materialIconFont(double pixels, bool outlined)
{
    return components::iconFont(pixels,
                                outlined ? components::IconFace::materialOutlined : components::IconFace::material);
}

inline QString materialGlyphText(MaterialGlyph glyph)
{
    return glyphText(glyph.code);
}

} // namespace brivane
