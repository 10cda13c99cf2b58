/*
 * Pins the light and dark palettes to fixed values and checks the operations on them. The expected
 * colours are written out again here, so a changed palette value has to be changed in the test as
 * well. Slots are reached in two ways, by pointer to member and through the list of named slots,
 * and the tints by their enum. Blending is tested at both ends, without a target and half way.
 */
#include "app/ui/theme/app_palette.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace brivane {
namespace {

// One row names a slot by pointer to member, so a single loop can read the same field from both
// palettes. Colours are 0xAARRGGBB, with 0xFF in front for opaque.
struct SlotCase {
    QColor AppPalette::*member;
    QRgb light;
    QRgb dark;
};

TEST(AppPaletteTest, SlotsHoldTheirLightAndDarkValues)
{
    const SlotCase cases[] = {
        {&AppPalette::railBackground, 0xFF17223E, 0xFF0B1022}, {&AppPalette::waveLower, 0xFFEFE6E9, 0xFF242A47},
        {&AppPalette::background, 0xFFF6F1ED, 0xFF12172B},     {&AppPalette::cardSurface, 0xFFFCF9F6, 0xFF191F37},
        {&AppPalette::title, 0xFF141C3E, 0xFFF0EDF8},          {&AppPalette::hint, 0xFF716E7F, 0xFF8A899F},
        {&AppPalette::primary, 0xFF2A366D, 0xFFB3ACF0},        {&AppPalette::onPrimary, 0xFFFFFFFF, 0xFF191C3F},
        {&AppPalette::accentStroke, 0xFF36427A, 0xFFB3ACF0},   {&AppPalette::control, 0xFF7B70B5, 0xFFA99FE6},
        {&AppPalette::onSoft, 0xFF353A75, 0xFFDCD8FF},         {&AppPalette::shadow, 0xFF2B2440, 0xFF000000},
    };
    for (const SlotCase& c : cases) {
        EXPECT_EQ(lightAppPalette().*c.member, QColor::fromRgba(c.light)) << std::hex << c.light;
        EXPECT_EQ(darkAppPalette().*c.member, QColor::fromRgba(c.dark)) << std::hex << c.dark;
    }
    // In the dark set the primary colour and the floating-button colour are one.
    EXPECT_EQ(darkAppPalette().primary, darkAppPalette().accentStroke);
}

// Compares whole lists, so a slot or tint that is added, dropped, renamed or moved fails here.
TEST(AppPaletteTest, SlotsAndTintsKeepTheirOrder)
{
    QStringList names;
    for (const AppPaletteSlot& slot : appPaletteSlots())
        names.append(QString::fromLatin1(slot.name));
    EXPECT_EQ(names, QStringList({"railBackground", "railSelection", "railText",    "railCaption",   "railAccent",
                                  "waveUpper",      "waveLower",     "background",  "cardSurface",   "line",
                                  "field",          "fieldLine",     "title",       "secondaryText", "caption",
                                  "faint",          "hint",          "accent",      "primary",       "onPrimary",
                                  "accentStroke",   "control",       "primarySoft", "secondarySoft", "onSoft",
                                  "controlMuted",   "track",         "shadow"}));
    QStringList tints;
    // Names have to survive the trip to text and back. An unknown name such as "teal" gives no
    // value instead of some default tint.
    for (AppTint tint : kAppTints) {
        tints.append(appTintName(tint));
        EXPECT_EQ(appTintFromName(appTintName(tint)), tint);
    }
    EXPECT_EQ(tints, QStringList({"lavender", "periwinkle", "peach", "orchid", "rose", "mint", "sky"}));
    EXPECT_EQ(appTintFromName(QStringLiteral("teal")), std::nullopt);
}

TEST(AppPaletteTest, TintSwatchesHoldTheirFiveColours)
{
    // The swatch is built by position, so reordering its fields would change what these five
    // colours mean.
    const TintSwatch& lavender = lightAppPalette().tint(AppTint::lavender);
    EXPECT_EQ(lavender,
              (TintSwatch{QColor::fromRgba(0xFFF2EFF7), QColor::fromRgba(0xFFE0DAF4), QColor::fromRgba(0xFF4F4C8A),
                          QColor::fromRgba(0xFFEFE6F8), QColor::fromRgba(0xFF61598A)}));
    const TintSwatch& sky = darkAppPalette().tint(AppTint::sky);
    EXPECT_EQ(sky,
              (TintSwatch{QColor::fromRgba(0xFF1B2140), QColor::fromRgba(0xFF283058), QColor::fromRgba(0xFFBCC3FF),
                          QColor::fromRgba(0xFF262F55), QColor::fromRgba(0xFFC9D0FF)}));
    EXPECT_EQ(lightAppPalette().tint(AppTint::peach).tile, QColor::fromRgba(0xFFF6E5CD));
    EXPECT_EQ(darkAppPalette().tint(AppTint::mint).icon, QColor::fromRgba(0xFF9BDCD2));
    EXPECT_EQ(lightAppPalette().tint(AppTint::rose).chipText, QColor::fromRgba(0xFF7F4D78));
}

TEST(AppPaletteTest, InterpolationRunsFromOnePaletteToTheOther)
{
    const AppPalette& light = lightAppPalette();
    const AppPalette& dark = darkAppPalette();
    // The ends have to match exactly, with no rounding drift. Without a target the palette comes
    // back unchanged, whatever the fraction.
    EXPECT_EQ(light.lerp(&dark, 0), light);
    EXPECT_EQ(light.lerp(&dark, 1), dark); // tints included
    EXPECT_EQ(light.lerp(nullptr, 0.7), light);

    // Channels are averaged one by one: red (0xF6 + 0x12) / 2 = (246 + 18) / 2 = 132 = 0x84, green
    // (241 + 23) / 2 = 132, blue (237 + 43) / 2 = 140 = 0x8C. The sums are even, so the result
    // does not hang on rounding.
    const AppPalette half = light.lerp(&dark, 0.5);
    // 0xFFF6F1ED and 0xFF12172B meet half way.
    EXPECT_EQ(half.background, QColor(0x84, 0x84, 0x8C));
    // Tints are stored apart from the slots, so a blend that skipped them would pass the
    // background check and fail here.
    EXPECT_EQ(half.tint(AppTint::lavender).surface,
              lerpColor(light.tint(AppTint::lavender).surface, dark.tint(AppTint::lavender).surface, 0.5));
    EXPECT_NE(half.tint(AppTint::sky).chip, light.tint(AppTint::sky).chip);
}

} // namespace
} // namespace brivane
