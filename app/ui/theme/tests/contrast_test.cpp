// Every text and icon colour the screens draw, on the surface it is drawn on, reaches the contrast
// AA asks for, in both themes: 4.5:1 for text under 24 px (18.66 px bold), 3:1 for icons.

#include "app/ui/components/controls.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/contrast.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brivane {
namespace {

// The expected ratios are rounded to two decimals, hence the 0.005 tolerance. Worked case: #808080
// has a relative luminance of about 0.2159 and black has 0, so the ratio is (0.2159 + 0.05) / (0 +
// 0.05) = 5.32. The greys #767676 (4.54) and #777777 (4.48) lie one step apart on either side of
// 4.5, so a small drift in the formula shows up here before it lets a theme colour through.
TEST(ContrastRatioTest, FollowsTheWcagFormula)
{
    const struct {
        QRgb a;
        QRgb b;
        double ratio;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 21.0}, {0xFFFFFFFF, 0xFF000000, 21.0}, // the order does not matter
        {0xFF3A7BD5, 0xFF3A7BD5, 1.0},  {0xFF767676, 0xFFFFFFFF, 4.54}, // the lightest grey that passes on white
        {0xFF777777, 0xFFFFFFFF, 4.48}, {0xFF808080, 0xFF000000, 5.32},
        {0xFF0B0B0B, 0xFF000000, 1.07}, // the linear segment of the transfer function
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(contrastRatio(QColor::fromRgba(c.a), QColor::fromRgba(c.b)), c.ratio, 0.005)
            << std::hex << c.a << " on " << c.b;
    }
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(QColor(255, 0, 0, 40)), relativeLuminance(Qt::red)) << "opacity is ignored";
}

// A colour of a theme, with the name the failure message gives it.
struct Pick {
    std::string name;
    // A function rather than a stored colour, because the same table is evaluated once against the
    // light theme and once against the dark one.
    std::function<QColor(const AppTheme&)> color;
};

const AppPalette& paletteOf(const AppTheme& theme)
{
    return appPaletteOf(&theme);
}

// Finds a palette slot by its text name. A misspelt name can't fail to compile, so it is recorded
// as a test failure; the returned pick yields an invalid colour, which lets the rest of the table
// still be built. Call it while a test is running, since ADD_FAILURE reports to the current test.
Pick slot(const char* name)
{
    for (const AppPaletteSlot& entry : appPaletteSlots()) {
        if (std::string(entry.name) == name) {
            // The member pointer is copied out so that the lambda, which outlives this loop, holds
            // no reference to the entry.
            const auto member = entry.member;
            return {name, [member](const AppTheme& theme) { return paletteOf(theme).*member; }};
        }
    }
    ADD_FAILURE() << "no palette slot " << name;
    return {name, [](const AppTheme&) { return QColor(); }};
}

// Takes a pointer to member, so unlike a slot name a wrong field is a compile error; the name
// serves the failure message alone and has to be kept in step by hand.
Pick scheme(const char* name, QColor AppColorScheme::*member)
{
    return {std::string("scheme.") + name, [member](const AppTheme& theme) { return theme.scheme.*member; }};
}

Pick widgets(const char* name, QColor WidgetStyle::*member)
{
    return {std::string("widgets.") + name, [member](const AppTheme& theme) { return theme.widgets.*member; }};
}

// Resolved in two steps when the test runs: the tint's swatch is taken from the theme's palette,
// then the field from that swatch. `part` is just the label, so the icon field is reported as the
// tint's name followed by ".icon".
Pick tint(AppTint member, const char* part, QColor TintSwatch::*field)
{
    return {appTintName(member).toStdString() + "." + part,
            [member, field](const AppTheme& theme) { return paletteOf(theme).tint(member).*field; }};
}

// For a colour that is drawn the same in both themes, such as the tooltip's white text.
Pick fixed(const char* name, QColor color)
{
    return {name, [color](const AppTheme&) { return color; }};
}

// `over` with `top` drawn on it at `alpha`.
Pick blend(const Pick& over, const Pick& top, double alpha)
{
    // The luminance calculation ignores opacity, so a translucent colour has to be mixed into an
    // opaque one before it is measured. For the toast's hint, `top` is onInverseSurface, `over` is
    // inverseSurface and alpha is 0.75, which gives the name "scheme.onInverseSurface at 75% over
    // scheme.inverseSurface". Both picks are captured by value because the arguments are usually
    // temporaries.
    return {
        top.name + " at " + std::to_string(int(alpha * 100)) + "% over " + over.name,
        [over, top, alpha](const AppTheme& theme) { return lerpColor(over.color(theme), top.color(theme), alpha); }};
}

// One row of the table. The ratio is the same if ink and surface are swapped, but the failure
// message would then name them the wrong way round.
struct Pair {
    std::string where;
    Pick ink;
    Pick surface;
    double minimum;
};

// The table is kept by hand: a colour combination is checked once it has a row here, so a new text
// or icon colour, or an old one moved to another surface, needs its own row. Rows hold functions
// and not colours, so one table serves both themes.
std::vector<Pair> pairs()
{
    std::vector<Pair> all;
    const auto add = [&](std::string where, Pick ink, Pick surface, double minimum) {
        all.push_back({std::move(where), std::move(ink), std::move(surface), minimum});
    };
    // The named text colours on the surfaces screens, cards, fields and sheets are made of.
    for (const char* text : {"title", "secondaryText", "caption", "accent"})
        for (const char* surface : {"background", "cardSurface", "field"})
            add("text of screens, cards, sheets and fields", slot(text), slot(surface), kTextContrast);
    add("placeholder text in fields, the search pill and the try pad", slot("hint"), slot("field"), kTextContrast);
    add("the selected menu or list item", slot("title"), slot("secondarySoft"), kTextContrast);
    add("the empty state's icon tile", slot("onSoft"), slot("secondarySoft"), kTextContrast);
    add("the offline banner", slot("onSoft"), slot("primarySoft"), kTextContrast);
    add("filled buttons, selected chips and segments", slot("onPrimary"), slot("primary"), kTextContrast);
    add("the floating action button", slot("onPrimary"), slot("accentStroke"), kTextContrast);
    // The tooltip's text is no palette slot, so its colour is written out here and has to follow
    // the widget if that changes.
    add("the tooltip", fixed("white", Qt::white), slot("railBackground"), kTextContrast);

    // The navigation rail and bar.
    add("rail labels", slot("railText"), slot("railBackground"), kTextContrast);
    add("the selected rail item's label", slot("railText"), slot("railSelection"), kTextContrast);
    add("the rail's saying", slot("railCaption"), slot("railBackground"), kTextContrast);

    // The snack bar.
    add("snack bar text", widgets("snackText", &WidgetStyle::snackText),
        widgets("snackBackground", &WidgetStyle::snackBackground), kTextContrast);
    add("snack bar action", widgets("snackAction", &WidgetStyle::snackAction),
        widgets("snackBackground", &WidgetStyle::snackBackground), kTextContrast);

    // Tinted pieces: icon tiles, chips and the selected input set-up cards.
    for (AppTint member : kAppTints) {
        // The icon is a graphic and is held to the lower minimum, while the chip's label just
        // below is text and gets the higher one.
        add("tinted icon tiles", tint(member, "icon", &TintSwatch::icon), tint(member, "tile", &TintSwatch::tile),
            kGraphicContrast);
        add("tint chips", tint(member, "chipText", &TintSwatch::chipText), tint(member, "chip", &TintSwatch::chip),
            kTextContrast);
    }
    // Just these three tints serve as the surface of a selected card. Three text colours are drawn
    // on it, so each tint adds three rows.
    for (AppTint member : {AppTint::lavender, AppTint::sky, AppTint::peach}) {
        const Pick surface = tint(member, "surface", &TintSwatch::surface);
        add("a selected input set-up card", slot("title"), surface, kTextContrast);
        add("a selected input set-up card", slot("secondaryText"), surface, kTextContrast);
        add("a selected input set-up card", tint(member, "chipText", &TintSwatch::chipText), surface, kTextContrast);
    }

    // The ink toolbar: captions, glyphs and the toast.
    const Pick toolbar = scheme("surfaceContainerLowest", &AppColorScheme::surfaceContainerLowest);
    const Pick selection = scheme("secondaryContainer", &AppColorScheme::secondaryContainer);
    const Pick onSurface = scheme("onSurface", &AppColorScheme::onSurface);
    const Pick inverse = scheme("inverseSurface", &AppColorScheme::inverseSurface);
    const Pick onInverse = scheme("onInverseSurface", &AppColorScheme::onInverseSurface);
    add("toolbar captions and glyphs", scheme("onSurfaceVariant", &AppColorScheme::onSurfaceVariant), toolbar,
        kTextContrast);
    add("the selected tool's caption", onSurface, selection, kTextContrast);
    add("the selected toolbar icon button", scheme("primary", &AppColorScheme::primary), toolbar, kGraphicContrast);
    add("the tool toast", onInverse, inverse, kTextContrast);
    // The hint is the toast's own text colour at 75% opacity, so it sits closer to the background
    // than the full-strength text checked in the row above.
    add("the tool toast's hint", blend(inverse, onInverse, 0.75), inverse, kTextContrast);

    // Found too faint in a real window, with the colours the screens now draw them in.
    add("the home greeting", slot("accent"), slot("background"), kTextContrast);
    // The button's colours are computed from the palette, so the rows call the same function.
    // Label and fill must be asked for with the same flag, or the test would compare colours from
    // two different states of the button.
    add("the \"New notebook\" button",
        {"pill label", [](const AppTheme& theme) { return pillButtonColors(paletteOf(theme), true).label; }},
        {"pill fill", [](const AppTheme& theme) { return pillButtonColors(paletteOf(theme), true).fill; }},
        kTextContrast);
    // The card is drawn at half opacity over the screen's background, while the caption is taken
    // at full strength; the surface is therefore the midpoint of the two colours.
    add("the hint of an unavailable input set-up card", slot("caption"),
        blend(slot("background"), slot("cardSurface"), 0.5), kTextContrast);
    // The same two colours are already held to the text minimum as the selected tool's caption.
    // This row records their second use, so the ring stays covered if the caption's colour
    // changes.
    add("the ring of a tool icon in a colour close to the selection", onSurface, selection, kGraphicContrast);
    add("the ring of a tool icon in a colour close to the toolbar", onSurface, toolbar, kGraphicContrast);
    return all;
}

TEST(ThemeContrastTest, EveryTextAndIconPairReachesAa)
{
    // Built once, before the theme loop, so an unknown slot name is reported once and not once per
    // theme.
    const std::vector<Pair> table = pairs();
    for (const AppTheme* theme : {&lightAppTheme(), &darkAppTheme()}) {
        const char* name = theme->dark ? "dark" : "light";
        for (const Pair& pair : table) {
            const double ratio = contrastRatio(pair.ink.color(*theme), pair.surface.color(*theme));
            // EXPECT and not ASSERT, so one run lists every failing pair in both themes. The
            // unrounded ratio is compared, while the message shows two decimals: 4.498 is printed
            // as "4.50:1" and still fails a minimum of 4.5.
            EXPECT_GE(ratio, pair.minimum)
                << name << ": " << pair.ink.name << " on " << pair.surface.name << " (" << pair.where << ") is "
                << QString::number(ratio, 'f', 2).toStdString() << ":1, needs " << pair.minimum << ":1";
        }
    }
}

} // namespace
} // namespace brivane
