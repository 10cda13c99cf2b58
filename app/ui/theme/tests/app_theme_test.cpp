/*
 * Tests the theme from its parts up to rendered widgets. The first cases check plain values: mode
 * names, colour roles, text styles and shadows. Others install a theme on a window and read it
 * back through child widgets, which is how the app's own widgets reach it. The last ones show real
 * windows and inspect resolved fonts or grabbed pixels, since a style sheet can be well formed and
 * still look wrong. Tests that change the application's default font put the old one back, because
 * it is shared by the whole process.
 */
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/widget_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cmath>
#include <vector>

namespace brivane {
namespace {

// Names are matched exactly: a capital, a leading space, an empty string or an unknown word gives
// the light mode, not an error.
TEST(ThemeModeTest, OnlyDarkAndSystemAreNotLight)
{
    const std::pair<const char*, ThemeMode> cases[] = {
        {"dark", ThemeMode::dark},  {"system", ThemeMode::system}, {"light", ThemeMode::light}, {"", ThemeMode::light},
        {"Dark", ThemeMode::light}, {"auto", ThemeMode::light},    {" dark", ThemeMode::light},
    };
    for (const auto& [name, mode] : cases)
        EXPECT_EQ(themeModeFromName(QString::fromLatin1(name)), mode) << name;
    // Guards the two conversions against drifting apart, so that a mode turned into its name is
    // read back as the same mode.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark, ThemeMode::system})
        EXPECT_EQ(themeModeFromName(themeModeName(mode)), mode);
}

TEST(ThemeModeTest, SystemFollowsThePlatformWindowColour)
{
    // Only the Window role is set, as the decision rests on that colour: 0x2B is near black and
    // 0xEF near white. The explicit modes are then tried against the opposite platform to show
    // that they ignore it.
    QPalette darkPlatform;
    darkPlatform.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    QPalette lightPlatform;
    lightPlatform.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    EXPECT_TRUE(isDarkThemeMode(ThemeMode::system, darkPlatform));
    EXPECT_FALSE(isDarkThemeMode(ThemeMode::system, lightPlatform));
    EXPECT_TRUE(isDarkThemeMode(ThemeMode::dark, lightPlatform));
    EXPECT_FALSE(isDarkThemeMode(ThemeMode::light, darkPlatform));
}

TEST(AppPaletteOfTest, FallsBackToTheLightSet)
{
    QWidget loose;
    EXPECT_EQ(appPaletteOf(&loose), lightAppPalette());
    // A bare nullptr would fit both the widget and the theme overload, so the cast picks one.
    EXPECT_EQ(appPaletteOf(static_cast<const QWidget*>(nullptr)), lightAppPalette());

    // A dark theme that carries no palette still gives the light set.
    AppTheme bare = buildAppTheme(true);
    // Keeps the rest of the dark theme and drops just its palette, which shows that the fallback
    // does not look at the `dark` flag.
    bare.palette.reset();
    QWidget window;
    installAppTheme(&window, bare);
    EXPECT_EQ(appPaletteOf(&window), lightAppPalette());
    EXPECT_EQ(appPaletteOf(&bare), lightAppPalette());
}

TEST(AppPaletteOfTest, WidgetsReadTheThemeOfTheirWindow)
{
    // The leaf sits two levels down and is given no theme itself, so what it reports has to come
    // from the window. Panel and leaf are freed by their parents.
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* leaf = new QWidget(panel);
    installAppTheme(&window, darkAppTheme());
    EXPECT_EQ(appPaletteOf(leaf), darkAppPalette());
    ASSERT_NE(appThemeOf(leaf), nullptr);
    EXPECT_TRUE(appThemeOf(leaf)->dark);
    EXPECT_EQ(window.palette().color(QPalette::Window), darkAppPalette().background);
    // The platform layer's style is read through the same leaf, to show that one install reaches
    // both the app's palette and the generic widgets.
    EXPECT_EQ(widgetStyleOf(leaf).surface, darkAppPalette().cardSurface);

    // Nothing is cleared in between: a second install has to leave no trace of the dark theme in
    // what the leaf sees.
    installAppTheme(&window, lightAppTheme()); // switching back replaces it
    EXPECT_EQ(appPaletteOf(leaf), lightAppPalette());
    EXPECT_EQ(widgetStyleOf(leaf).navBackground, lightAppPalette().railBackground);
}

TEST(AppThemeTest, SchemeReplacesTheNamedRoles)
{
    // Some roles have to equal a palette slot and others a colour of their own. Comparing with the
    // slot keeps the link checked when a palette value is changed.
    const AppColorScheme light = lightAppTheme().scheme;
    const AppColorScheme dark = darkAppTheme().scheme;
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.primary, lightAppPalette().primary);
    EXPECT_EQ(dark.secondary, darkAppPalette().control);
    EXPECT_EQ(dark.onSecondary, QColor::fromRgba(0xFF1C1940));
    EXPECT_EQ(light.onPrimaryContainer, lightAppPalette().onSoft);
    EXPECT_EQ(light.tertiaryContainer, QColor::fromRgba(0xFFF6E1EA));
    EXPECT_EQ(dark.surfaceContainerHighest, QColor::fromRgba(0xFF2F3653));
    EXPECT_EQ(light.surface, lightAppPalette().background);
    EXPECT_EQ(dark.inversePrimary, QColor::fromRgba(0xFF2B376E));
    // Fully transparent, so the role adds no colour to a surface.
    EXPECT_EQ(light.surfaceTint.alpha(), 0);
}

TEST(AppThemeTest, TextThemeAndDerivedStyles)
{
    const AppTheme& theme = lightAppTheme();
    EXPECT_EQ(theme.text.displayLarge.family, fonts::dmSerifDisplay);
    EXPECT_EQ(theme.text.headlineSmall.family, fonts::dmSerifDisplay);
    EXPECT_EQ(theme.text.titleLarge.family, fonts::figtree);
    EXPECT_EQ(theme.text.titleLarge.weight, 700);
    EXPECT_EQ(theme.text.titleSmall.weight, 600);
    EXPECT_EQ(theme.text.labelLarge.weight, 600);
    EXPECT_EQ(theme.text.labelMedium.weight, 500);
    EXPECT_EQ(theme.text.bodyMedium.color, lightAppPalette().title);
    EXPECT_EQ(theme.buttonLabel.size, 14.5);
    EXPECT_EQ(theme.buttonLabel.weight, 600);
    EXPECT_EQ(theme.buttonLabel.letterSpacing, 0.1);
    // The bar title is set in the serif display face at normal weight, unlike titleLarge above,
    // which is the interface face at 700.
    EXPECT_EQ(theme.appBarTitle.size, 27);
    EXPECT_EQ(theme.appBarTitle.weight, 400);
    EXPECT_EQ(theme.appBarTitle.family, fonts::dmSerifDisplay);
    EXPECT_EQ(theme.dialogTitle.size, 24);
    EXPECT_FALSE(theme.styleSheet.contains(QLatin1String("@"))); // every colour slot filled in
}

// The dark theme swaps the roles: the rail colour that is the background in light becomes the text
// on a pale bar in dark.
TEST(AppThemeTest, SnackBarsAreDarkOnLightAndLightOnDark)
{
    const WidgetStyle& light = lightAppTheme().widgets;
    const WidgetStyle& dark = darkAppTheme().widgets;
    EXPECT_EQ(light.snackBackground, lightAppPalette().railBackground);
    EXPECT_EQ(light.snackText, QColor(Qt::white));
    EXPECT_EQ(light.snackAction, QColor::fromRgba(0xFFC9C3FF));
    EXPECT_EQ(dark.snackBackground, QColor::fromRgba(0xFFE9E6F3));
    EXPECT_EQ(dark.snackText, darkAppPalette().railBackground);
    EXPECT_EQ(dark.snackAction, QColor::fromRgba(0xFF3B3F7A));
    EXPECT_EQ(dark.fab, darkAppPalette().accentStroke);
}

TEST(TextStylesTest, SharedStylesTakeTheirSizesAndColours)
{
    const AppPalette& light = lightAppPalette();
    const AppPalette& dark = darkAppPalette();
    // The fields are given by position: family, size, weight, letter spacing, line height factor
    // and colour. An empty optional means the style leaves that property unset, which is not the
    // same as 0 or 400. The extra `true` asks for the compact size, 14 instead of 15.5.
    EXPECT_EQ(bodyTextStyle(light), (TextStyle{fonts::figtree, 15.5, 400, std::nullopt, 1.45, light.secondaryText}));
    EXPECT_EQ(bodyTextStyle(light, true).size, 14);
    EXPECT_EQ(displayTitleStyle(dark), (TextStyle{fonts::dmSerifDisplay, 44, std::nullopt, -0.4, 1.08, dark.title}));
    const TextStyle compactTitle = displayTitleStyle(light, true);
    EXPECT_EQ(compactTitle.size, 32);
    EXPECT_EQ(compactTitle.letterSpacing, -0.2);
    EXPECT_EQ(smallTextStyle(light).size, 12.5);
    EXPECT_EQ(captionTextStyle(dark), (TextStyle{fonts::figtree, 12, std::nullopt, std::nullopt, 1.35, dark.caption}));
    EXPECT_EQ(serifTitleStyle(light).size, 16);
    EXPECT_EQ(serifTitleStyle(light, 19.0).size, 19);
    EXPECT_EQ(serifTitleStyle(light).family, fonts::dmSerifText);
    EXPECT_EQ(labelTextStyle(light), (TextStyle{fonts::figtree, 14.5, 500, std::nullopt, 1.3, light.title}));

    // Through a widget: the palette of its theme.
    QWidget window;
    installAppTheme(&window, darkAppTheme());
    EXPECT_EQ(bodyTextStyle(&window).color, dark.secondaryText);
    // Line spacing is the size times the factor, 15.5 * 1.45 = 22.475 pixels, and is not rounded
    // to whole pixels.
    EXPECT_DOUBLE_EQ(bodyTextStyle(&window).lineSpacing(), 15.5 * 1.45);
}

TEST(TextStylesTest, CardShadowsAreStrongerInTheDarkTheme)
{
    // There are two layers: index 0 is the wide soft one, index 1 the tight one close to the
    // card's edge.
    const auto light = cardShadows(&lightAppTheme());
    const auto dark = cardShadows(&darkAppTheme());
    // The margin leaves room for alpha kept in 8 bits: 0.07 becomes 18/255, about 0.0706, and half
    // a step is about 0.002.
    EXPECT_NEAR(light[0].color.alphaF(), 0.07, 0.005);
    EXPECT_NEAR(light[1].color.alphaF(), 0.05, 0.005);
    EXPECT_NEAR(dark[0].color.alphaF(), 0.4, 0.005);
    EXPECT_NEAR(dark[1].color.alphaF(), 0.3, 0.005);
    // rgb() leaves the alpha out, so this compares the hue alone; the strength was checked above.
    EXPECT_EQ(light[0].color.rgb(), lightAppPalette().shadow.rgb());
    EXPECT_EQ(dark[0].offset, QPointF(0, 6));
    EXPECT_EQ(dark[0].blur, 18);
    EXPECT_EQ(light[1].offset, QPointF(0, 1));
    EXPECT_EQ(light[1].blur, 3);
    EXPECT_EQ(light[1].spread, 0);
    // Without a theme the light shadows are used. The cast chooses the theme overload over the
    // widget one.
    EXPECT_EQ(cardShadows(static_cast<const AppTheme*>(nullptr)), light);
}

TEST(AppThemeTest, EverythingInTheWindowTakesTheInterfaceFace)
{
    // Saved before anything changes it. The inner block destroys the widgets first, so that
    // putting the font back at the end does not run through a live window.
    const QFont systemFont = QApplication::font();
    {
        // As at start: the host's window and view exist before the app sets its default font;
        // a screen is built, and measured, before it is placed in the window; the theme may be
        // switched later.
        QWidget window;
        auto* view = new QWidget(&window);
        window.show();
        useInterfaceFontByDefault();
        // Created without a parent, so at this point neither the window nor its style sheet can
        // lend it a font; the label's family has to come from the application default. From
        // setParent on, the view owns it.
        auto* screen = new QWidget;
        auto* early = new QLabel(QStringLiteral("early"), screen);
        EXPECT_EQ(early->font().family().toStdString(), fonts::figtree.toStdString());
        screen->setParent(view);
        // setParent hides a widget, so it has to be shown again.
        screen->show();
        std::vector<QWidget*> widgets{view, screen, early};
        // Going light, dark and light again covers the first install, a switch and the way back,
        // where a leftover from an earlier theme would show.
        for (const AppTheme* theme : {&lightAppTheme(), &darkAppTheme(), &lightAppTheme()}) {
            SCOPED_TRACE(theme->dark ? "dark" : "light");
            installAppTheme(&window, *theme);
            // Each round adds a label born under the current theme and keeps the older ones, so 4,
            // then 5, then 6 widgets are checked.
            widgets.push_back(new QLabel(QStringLiteral("late"), screen));
            widgets.back()->show();
            for (const QWidget* widget : widgets) {
                EXPECT_EQ(widget->font().family().toStdString(), fonts::figtree.toStdString())
                    << widget->metaObject()->className();
                // The resolved size is checked too, since a widget could keep the family and fall
                // back to the platform's size.
                EXPECT_EQ(QFontInfo(widget->font()).pixelSize(), 14);
            }
        }
    }
    QApplication::setFont(systemFont);
}

TEST(AppThemeTest, TextIsMeasuredAndDrawnInOneUnhintedFace)
{
    // A font that differed from the drawn one in its hinting alone would be a second face to
    // load and to measure with: every way the screens make a font carries the same choice.
    const QFont systemFont = QApplication::font();
    useInterfaceFontByDefault();
    {
        QWidget widget;
        QLabel label(QStringLiteral("icon"), &widget);
        // This font names a family and nothing else. What it leaves unset, the hinting choice
        // included, is filled in from the inherited font when the label resolves it, and that is
        // the path being tested.
        label.setFont(QFont(fonts::lucide));
        const std::pair<const char*, QFont> made[] = {
            {"application default", QApplication::font()},
            {"text style", TextStyle{fonts::figtree, 12, 600}.font()},
            {"from the default", fontWithPixelSize(fonts::dmSerifText, 20)},
            {"widget's own, resolved", label.font()},
        };
        // The label text in each row tells which way of making a font broke the rule.
        for (const auto& [how, font] : made)
            EXPECT_EQ(font.hintingPreference(), kAppTextHinting) << how;
    }
    QApplication::setFont(systemFont);
}

// Qt's own file dialog under the app's style sheet: its column headers take the card surface
// (they were see-through, so black) and its labels the theme's text colour, in both themes.
TEST(AppThemeTest, QtsFileDialogIsReadableInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme& theme = dark ? darkAppTheme() : lightAppTheme();
        QWidget window;
        window.resize(900, 600);
        installAppTheme(&window, theme);
        window.show();
        auto* dialog = new QFileDialog(&window);
        // Has to be set before the dialog is shown: a native dialog would have no Qt header or
        // labels to look into, and the style sheet would not touch it.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        auto* header = dialog->findChild<QHeaderView*>();
        // Ends the test instead of following a null pointer; the window still frees the dialog as
        // its child.
        ASSERT_NE(header, nullptr);
        const QImage shot = header->grab().toImage();
        // Takes a point near the right edge at half height, clear of the line drawn along the
        // bottom of the header.
        const QColor corner = shot.pixelColor(shot.width() - 4, shot.height() / 2);
        // Lightness runs from 0 to 255 as the mean of the largest and smallest channel: about 249
        // for the light card and 40 for the dark one. A black header would be 0, more than 12 away
        // from either, so the old fault would show in both themes.
        EXPECT_LT(std::abs(corner.lightness() - theme.palette->cardSurface.lightness()), 12)
            << corner.name().toStdString();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Labels without text have nothing to read, so their colour does not matter.
            if (label->text().isEmpty())
                continue;
            EXPECT_EQ(label->palette().color(label->foregroundRole()).rgb(), theme.palette->title.rgb())
                << label->text().toStdString();
        }
        // Deleting a child takes it off the window's list, so the window does not free it again at
        // the end of the round.
        delete dialog;
    }
}

// A box must read as a box on a card in both themes: the toolkit's own frame, a shade of the
// window colour, all but vanished on the dark cards.
TEST(AppThemeTest, CheckBoxesStandOutOnCardsAndShowTheirTick)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme& theme = dark ? darkAppTheme() : lightAppTheme();
        QWidget window;
        window.resize(200, 80);
        installAppTheme(&window, theme);
        // setStyleSheet replaces the whole sheet, so the card rule is added after what the window
        // already has. The rule names the card by its object name to leave other widgets alone.
        window.setStyleSheet(window.styleSheet() +
                             QStringLiteral("QWidget#card { background: %1; }").arg(theme.palette->cardSurface.name()));
        auto* card = new QWidget(&window);
        card->setObjectName(QStringLiteral("card"));
        // Asks Qt to paint the background from the style sheet; the measurement needs a real card
        // surface behind the box.
        card->setAttribute(Qt::WA_StyledBackground);
        card->setGeometry(0, 0, 200, 80);
        auto* box = new QCheckBox(QStringLiteral("lecture100"), card);
        box->move(10, 10);
        window.show();
        // The strongest contrast of any pixel of the indicator against the card.
        const auto strongest = [&] {
            // The style needs the box's current state and size to say where the indicator sits, so
            // both the option and the picture are made afresh on each call.
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QImage shot = box->grab().toImage();
            // 1 is the ratio of a colour to itself, the lowest possible, so an indicator that
            // blends in completely stays at 1.
            double best = 1;
            // QRect's bottom and right are the last row and column inside it, hence the inclusive
            // bounds.
            for (int y = indicator.top(); y <= indicator.bottom(); ++y)
                for (int x = indicator.left(); x <= indicator.right(); ++x)
                    best = std::max(best, contrastRatio(shot.pixelColor(x, y), theme.palette->cardSurface));
            return best;
        };
        // One pixel that stands out is enough, which suits an empty box: its middle is transparent
        // and only the border differs from the card.
        EXPECT_GE(strongest(), 3.0) << "the empty box";
        // Ticking fills the indicator with the control colour and adds the mark, so the second
        // measurement covers a different set of rules from the first.
        box->setChecked(true);
        EXPECT_GE(strongest(), 3.0) << "the ticked box";
    }
}

} // namespace
} // namespace brivane
