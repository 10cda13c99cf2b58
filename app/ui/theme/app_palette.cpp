/*
 * Builds the light and dark colour sets once each, on first request, and hands out references to
 * those shared constant objects. Blending runs down to lerpColor: AppPalette::lerp walks the slot
 * table for the plain colours and the tint list for the swatches, starting from a copy of itself.
 * Tints are found by position, so the name list, the enum and the swatch rows of both builders
 * must keep one order.
 */
#include "app/ui/theme/app_palette.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// The top byte of the value is the opacity, which fromRgba keeps, so an opaque colour has to be
// written with a leading FF: 0xFF17223E, not 0x17223E.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The braces fill TintSwatch by position, and all five arguments have one type, so the compiler
// cannot notice two that are swapped.
TintSwatch swatch(QRgb surface, QRgb tile, QRgb icon, QRgb chip, QRgb chipText)
{
    return {argb(surface), argb(tile), argb(icon), argb(chip), argb(chipText)};
}

// The index is the enum value: AppTint::peach is 2 and finds "peach". appTintFromName compares
// against the same strings, so changing one changes which names are accepted.
constexpr std::array<const char*, kAppTintCount> kTintNames = {"lavender", "periwinkle", "peach", "orchid",
                                                               "rose",     "mint",       "sky"};

AppPalette makeLight()
{
    AppPalette p;
    p.railBackground = argb(0xFF17223E);
    p.railSelection = argb(0xFF6A699E);
    p.railText = argb(0xFFF3F4FA);
    p.railCaption = argb(0xFFC3C9DE);
    p.railAccent = argb(0xFF8C95B4);
    p.waveUpper = argb(0xFFB3AED6);
    p.waveLower = argb(0xFFEFE6E9);
    p.background = argb(0xFFF6F1ED);
    p.cardSurface = argb(0xFFFCF9F6);
    p.line = argb(0xFFEAE4DF);
    p.field = argb(0xFFFAF6F2);
    p.fieldLine = argb(0xFFE2DCD6);
    p.title = argb(0xFF141C3E);
    p.secondaryText = argb(0xFF5E5F76);
    p.caption = argb(0xFF68687A);
    p.faint = argb(0xFF9897A7);
    p.hint = argb(0xFF716E7F);
    p.accent = argb(0xFF4A4C7E);
    p.primary = argb(0xFF2A366D);
    p.onPrimary = argb(0xFFFFFFFF);
    p.accentStroke = argb(0xFF36427A);
    p.control = argb(0xFF7B70B5);
    p.primarySoft = argb(0xFFE2DCF1);
    p.secondarySoft = argb(0xFFEFEBF7);
    p.onSoft = argb(0xFF353A75);
    p.controlMuted = argb(0xFFCFCAC6);
    p.track = argb(0xFFE8E3DE);
    p.shadow = argb(0xFF2B2440);
    // Row order must follow AppTint, because tint() uses the enum value as the index; the trailing
    // names are only comments and nothing checks them.
    p.tints = {
        swatch(0xFFF2EFF7, 0xFFE0DAF4, 0xFF4F4C8A, 0xFFEFE6F8, 0xFF61598A), // lavender
        swatch(0xFFEEEDF9, 0xFFD9DAF8, 0xFF414B8B, 0xFFE4EAFA, 0xFF4A5782), // periwinkle
        swatch(0xFFFBF5EE, 0xFFF6E5CD, 0xFF7C6A50, 0xFFF8EADB, 0xFF7D5F3E), // peach
        swatch(0xFFF4EDF8, 0xFFE6D9F5, 0xFF685B93, 0xFFF0E3F9, 0xFF6A5490), // orchid
        swatch(0xFFF8EDF3, 0xFFF3DCEA, 0xFF8A4F78, 0xFFF7E4F3, 0xFF7F4D78), // rose
        swatch(0xFFEDF5F2, 0xFFD5EAE4, 0xFF2F6F6C, 0xFFDDEFEA, 0xFF2F6A66), // mint
        swatch(0xFFEBEEF9, 0xFFDCDDF9, 0xFF474D87, 0xFFE2E7FA, 0xFF465284), // sky
    };
    return p;
}

// Sets the same fields as makeLight. A colour left out here would stay an invalid QColor, with no
// fallback to the light value.
AppPalette makeDark()
{
    AppPalette p;
    p.railBackground = argb(0xFF0B1022);
    p.railSelection = argb(0xFF3F4479);
    p.railText = argb(0xFFF1F2F9);
    p.railCaption = argb(0xFFA9B0CA);
    p.railAccent = argb(0xFF6E7799);
    p.waveUpper = argb(0xFF4A4680);
    p.waveLower = argb(0xFF242A47);
    p.background = argb(0xFF12172B);
    p.cardSurface = argb(0xFF191F37);
    p.line = argb(0xFF283051);
    p.field = argb(0xFF1C2239);
    p.fieldLine = argb(0xFF323A5C);
    p.title = argb(0xFFF0EDF8);
    p.secondaryText = argb(0xFFB7B5CA);
    p.caption = argb(0xFF9B99B2);
    p.faint = argb(0xFF7F7D96);
    p.hint = argb(0xFF8A899F);
    p.accent = argb(0xFFC6C0FA);
    p.primary = argb(0xFFB3ACF0);
    p.onPrimary = argb(0xFF191C3F);
    p.accentStroke = argb(0xFFB3ACF0);
    p.control = argb(0xFFA99FE6);
    p.primarySoft = argb(0xFF30355F);
    p.secondarySoft = argb(0xFF252A49);
    p.onSoft = argb(0xFFDCD8FF);
    p.controlMuted = argb(0xFF5A607F);
    p.track = argb(0xFF2B3252);
    p.shadow = argb(0xFF000000);
    p.tints = {
        swatch(0xFF1F2140, 0xFF2E2E57, 0xFFC9C3FF, 0xFF2E2C52, 0xFFD9D3FF), // lavender
        swatch(0xFF1C2242, 0xFF2A335E, 0xFFBAC6FF, 0xFF283157, 0xFFCBD4FF), // periwinkle
        swatch(0xFF29242A, 0xFF3E3329, 0xFFF1D2A8, 0xFF3B3128, 0xFFF2D6B3), // peach
        swatch(0xFF242041, 0xFF362D59, 0xFFD5C3FF, 0xFF342B55, 0xFFE0D2FF), // orchid
        swatch(0xFF29203A, 0xFF412C4C, 0xFFF2BBDD, 0xFF3E2A49, 0xFFF6C9E5), // rose
        swatch(0xFF16272E, 0xFF1F3B3F, 0xFF9BDCD2, 0xFF1E3A3D, 0xFFA9E3DA), // mint
        swatch(0xFF1B2140, 0xFF283058, 0xFFBCC3FF, 0xFF262F55, 0xFFC9D0FF), // sky
    };
    return p;
}

} // namespace

QString appTintName(AppTint tint)
{
    return QString::fromLatin1(kTintNames[static_cast<int>(tint)]);
}

// The match is exact and case-sensitive, so "mint" is found while "Mint" gives nullopt.
std::optional<AppTint> appTintFromName(const QString& name)
{
    for (AppTint tint : kAppTints) {
        if (name == QLatin1String(kTintNames[static_cast<int>(tint)]))
            return tint;
    }
    return std::nullopt;
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    // Rounds to the nearest whole value, halves away from zero: from 0 to 255 at t = 0.5 is 127.5,
    // giving 128.
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    const QRgb ra = a.rgba();
    const QRgb rb = b.rgba();
    // A t outside 0 to 1 extrapolates, so the channels are bounded before QColor sees them: from
    // 100 to 200 at t = 2 would be 300 and becomes 255. Opacity is blended as a fourth channel,
    // without weighting the other three.
    return QColor(qBound(0, mix(qRed(ra), qRed(rb)), 255), qBound(0, mix(qGreen(ra), qGreen(rb)), 255),
                  qBound(0, mix(qBlue(ra), qBlue(rb)), 255), qBound(0, mix(qAlpha(ra), qAlpha(rb)), 255));
}

// Works on its own copy, so the caller's colour keeps its opacity. An alpha of 1.4 is clamped to 1
// and gives an opaque colour.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

TintSwatch TintSwatch::lerp(const TintSwatch& other, double t) const
{
    return {lerpColor(surface, other.surface, t), lerpColor(tile, other.tile, t), lerpColor(icon, other.icon, t),
            lerpColor(chip, other.chip, t), lerpColor(chipText, other.chipText, t)};
}

AppPalette AppPalette::lerp(const AppPalette* other, double t) const
{
    if (!other)
        return *this;
    // Starting from a copy means that a colour absent from the slot table would silently keep this
    // palette's value at any t.
    AppPalette result = *this;
    for (const AppPaletteSlot& slot : appPaletteSlots())
        result.*slot.member = lerpColor(this->*slot.member, other->*slot.member, t);
    // The swatches are not in the slot table, which holds only pointers to QColor members, so they
    // need a pass of their own.
    for (AppTint member : kAppTints) {
        const int i = static_cast<int>(member);
        result.tints[i] = tints[i].lerp(other->tints[i], t);
    }
    return result;
}

const std::array<AppPaletteSlot, kAppPaletteColorCount>& appPaletteSlots()
{
    // The array length is fixed by kAppPaletteColorCount. With fewer rows than that, the remaining
    // entries would hold a null name and a null member pointer, which AppPalette::lerp would then
    // follow; a new colour therefore needs its field, its row and the count changed together.
    static const std::array<AppPaletteSlot, kAppPaletteColorCount> table = {{
        {"railBackground", &AppPalette::railBackground},
        {"railSelection", &AppPalette::railSelection},
        {"railText", &AppPalette::railText},
        {"railCaption", &AppPalette::railCaption},
        {"railAccent", &AppPalette::railAccent},
        {"waveUpper", &AppPalette::waveUpper},
        {"waveLower", &AppPalette::waveLower},
        {"background", &AppPalette::background},
        {"cardSurface", &AppPalette::cardSurface},
        {"line", &AppPalette::line},
        {"field", &AppPalette::field},
        {"fieldLine", &AppPalette::fieldLine},
        {"title", &AppPalette::title},
        {"secondaryText", &AppPalette::secondaryText},
        {"caption", &AppPalette::caption},
        {"faint", &AppPalette::faint},
        {"hint", &AppPalette::hint},
        {"accent", &AppPalette::accent},
        {"primary", &AppPalette::primary},
        {"onPrimary", &AppPalette::onPrimary},
        {"accentStroke", &AppPalette::accentStroke},
        {"control", &AppPalette::control},
        {"primarySoft", &AppPalette::primarySoft},
        {"secondarySoft", &AppPalette::secondarySoft},
        {"onSoft", &AppPalette::onSoft},
        {"controlMuted", &AppPalette::controlMuted},
        {"track", &AppPalette::track},
        {"shadow", &AppPalette::shadow},
    }};
    return table;
}

// The local static is built at the first call, so the palette is ready even when asked for during
// static initialisation, and later calls return the same object.
const AppPalette& lightAppPalette()
{
    static const AppPalette palette = makeLight();
    return palette;
}

const AppPalette& darkAppPalette()
{
    static const AppPalette palette = makeDark();
    return palette;
}

} // namespace brivane
