// The shared components: text that fits its width, the selection bar, the search pill, the
// colour chooser, icon tiles, the screen header, the empty state and the tappable surfaces.

#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/art/animation_clock.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/color_swatch_picker.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/search_pill.h"
#include "app/ui/components/selection_bar.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/contrast.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Stands for "no limit" when a width or height is handed to the fitting functions. Any finite text
// width compares below it, so code that asks whether a text fits takes the fitting branch.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The fonts are registered on each call, so a test that measures text works alone and in any
// order. Measured before registration, a text would take the widths of whatever face the system
// substitutes.
TextStyle plainStyle(double size = 20)
{
    registerInterfaceFonts();
    return TextStyle{fonts::figtree, size, 400, std::nullopt, std::nullopt, QColor(Qt::black)};
}

// A window with the English catalogue, for components that show catalogue texts.
struct TextsHost {
    // Components under test are created as children of this window, so they are deleted with it
    // and the host must outlive every use of them.
    QWidget window;
    TextsHost()
    {
        // Installed in the constructor, so a component created afterwards finds the catalogue from
        // its first text on.
        installAppTexts(&window, lookupAppTexts(u"en"));
        window.resize(800, 600);
    }
};

} // namespace

// The start's font loading: the interface faces with their substitutions once finish() returns,
// the rest of the bundled faces registered at once after it (while the loader's worker may still
// be loading faces), and an object nobody finished still completing and ending its worker.
TEST(InterfaceFonts, LoadingGivesTheFacesThenLetsTheRestFollow)
{
    {
        // The braces end this object's life before the next loader starts. The test gets past them
        // only if the destructor returns although finish() was not called.
        InterfaceFontsLoading unfinished;
    }
    InterfaceFontsLoading loading;
    const int interfaceCount = loading.finish();
    EXPECT_GT(interfaceCount, 0);
    // A second finish() must give the same count again, so callers need not remember whether the
    // loading was already finished.
    EXPECT_EQ(loading.finish(), interfaceCount);
    // QFontInfo tells which face the font system really resolved, while QFont::family() would only
    // repeat the name asked for and hide a missing face.
    EXPECT_EQ(QFontInfo(QFont(fonts::figtree)).family(), fonts::figtree);
    // The font system keeps substitutions in lower case.
    EXPECT_TRUE(
        QFont::substitutes(fonts::figtree).contains(fonts::figtree + QStringLiteral(" Ext"), Qt::CaseInsensitive));
    // value(0) gives an empty string when there is no substitute at all, so the comparison fails
    // cleanly instead of reading past the list.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("DMSerifDisplay"))
                  .value(0)
                  .compare(fonts::dmSerifDisplay, Qt::CaseInsensitive),
              0);

    // The result has to be strictly larger than the interface count, and Lora must resolve
    // straight afterwards, with no wait for the loader.
    EXPECT_GT(registerBundledFonts(), interfaceCount);
    EXPECT_EQ(QFontInfo(QFont(fonts::lora)).family(), fonts::lora);
}

TEST(FitText, LineShrinksWithinItsMinimumScaleThenCuts)
{
    const QString text = QStringLiteral("Chemistry revision for Thursday");
    FitLineText line(text, plainStyle(), 0.7);
    // The widths below are fractions of this measured one, not fixed pixels, so the expected
    // scales hold whatever the font's metrics are on the machine.
    const double full = measureTextWidth(&line, text, plainStyle());

    // At half the width the line would need a scale of about 0.49, which is under the minimum of
    // 0.7. The scale therefore stops at 0.7 and the rest of the text is cut.
    line.resize(static_cast<int>(full / 2), 30);
    EXPECT_DOUBLE_EQ(line.shownScale(), 0.7) << "twice too wide: the minimum scale";
    EXPECT_TRUE(line.isElided());

    // A shrunken line aims at 98 % of its width. With a text of 300 pixels the width becomes 272
    // and the scale 0.98 x 272 / 300 = 0.889, against 0.891 expected; the tolerance of 0.01 covers
    // the pixel that floor() drops.
    line.resize(static_cast<int>(std::floor(full / 1.1)), 30);
    EXPECT_NEAR(line.shownScale(), 0.98 / 1.1, 0.01) << "10 % too wide: about 0.89";
    EXPECT_FALSE(line.isElided());

    // The two pixels make up for the fraction lost in the cast. The 2 % margin counts only once
    // the text has to shrink: for a text of 300.7 pixels in 302 the scale stays at 1.0, although
    // 98 % of 302 is less than the text.
    line.resize(static_cast<int>(full) + 2, 30);
    EXPECT_DOUBLE_EQ(line.shownScale(), 1.0);
    // Taken at full scale and compared after the line has shrunk to 0.7, so that rows in a layout
    // don't change height when their text is scaled.
    const int height = line.sizeHint().height();
    line.resize(static_cast<int>(full / 2), height);
    EXPECT_EQ(line.sizeHint().height(), height) << "the line box keeps the full size";
}

TEST(FitText, TitleShrinksOnOneLineThenWrapsOntoTwo)
{
    const QString title = QStringLiteral("Organic chemistry lecture notes");
    FitTitleText view(title, plainStyle(22));
    const double full = measureTextWidth(&view, title, plainStyle(22));

    // One line at this width needs 22 x 0.98 / 1.2 = 17.97, which is still above 17.6 (0.8 x 22),
    // the largest size accepted for the wrapped result below. So the title shrinks and doesn't
    // wrap.
    const FitTitleText::Fit slight = view.fitFor(full / 1.2, kUnbounded);
    EXPECT_FALSE(slight.wraps);
    EXPECT_NEAR(slight.size, 22 * 0.98 / 1.2, 0.01);

    // One line would need about 10.8 here, less than half of 22, so the title goes onto two lines
    // with a size between 11 and 17.6. The 1e-9 only absorbs rounding in the product.
    const FitTitleText::Fit half = view.fitFor(full / 2, kUnbounded);
    ASSERT_TRUE(half.wraps);
    EXPECT_LE(half.size, 0.8 * 22 + 1e-9);
    EXPECT_GE(half.size, 0.5 * 22);
    // No word of the title is cut at the size found.
    for (const QString& word : title.split(QLatin1Char(' ')))
        EXPECT_LE(measureTextWidth(&view, word, plainStyle(half.size)), full / 2) << word.toStdString();

    const FitTitleText::Fit unbounded = view.fitFor(kUnbounded, kUnbounded);
    EXPECT_FALSE(unbounded.wraps);
    EXPECT_DOUBLE_EQ(unbounded.size, 22) << "inside a horizontal scroll it never shrinks";

    // A word too long for any size with whole words: the search allows breaks, and when even
    // that fails it shows two lines at half the size.
    FitTitleText word(QStringLiteral("Elektroenzephalographie"), plainStyle(22));
    const double wordWidth = measureTextWidth(&word, word.text(), plainStyle(22));
    // At the smallest size, half of 22, the word still takes half of its full width, and only a
    // third is offered. No permitted size keeps it whole, so it has to break.
    const FitTitleText::Fit broken = word.fitFor(wordWidth / 3, kUnbounded);
    EXPECT_TRUE(broken.wraps);
    EXPECT_GE(broken.size, 0.5 * 22);
    // A height of 5 can't hold two lines of any permitted size, so the search finds nothing and
    // the result must be exactly the floor, 11.
    const FitTitleText::Fit tooLow = word.fitFor(wordWidth / 3, 5);
    EXPECT_TRUE(tooLow.wraps);
    EXPECT_DOUBLE_EQ(tooLow.size, 0.5 * 22);
}

TEST(FitText, MetaLineStacksOnlyManyFactsThatCannotFit)
{
    // The last argument, 0.7, is the smallest scale the joined line may take before it stacks.
    const TextStyle style = plainStyle(14);
    MetaLine three({QStringLiteral("12 pages"), QStringLiteral("Biology"), QStringLiteral("yesterday")}, style, 0.7);
    EXPECT_FALSE(three.stacksAt(10)) << "three facts never stack";

    const QStringList facts = {QStringLiteral("12 pages"), QStringLiteral("Biology"), QStringLiteral("yesterday"),
                               QStringLiteral("shared")};
    MetaLine four(facts, style, 0.7);
    // The facts on one line fit a width w as long as 0.7 x joined is at most 0.98 x w. With joined
    // at 280 pixels the limit is 200: at 202 the line stays whole, at 198 it stacks. The two
    // pixels on either side keep rounding out of the result.
    const double joined = measureTextWidth(&four, facts.join(QStringLiteral(" · ")), style);
    EXPECT_FALSE(four.stacksAt(joined * 0.7 / 0.98 + 2)) << "fits at the minimum scale";
    EXPECT_TRUE(four.stacksAt(joined * 0.7 / 0.98 - 2));
    EXPECT_FALSE(four.stacksAt(kUnbounded));

    // Half the joined width lies well below the limit of about 0.71, so the line must stack once
    // it has been shown and its pending events have run.
    four.resize(static_cast<int>(joined * 0.5), 100);
    four.show();
    drainEvents();
    EXPECT_TRUE(four.isStacked());
    EXPECT_EQ(four.findChildren<FitLineText*>().size(), 4);
    // A width of 10000 gives the height of the single joined line. Stacked, the four facts take
    // exactly four times that, so no extra spacing is added between them.
    EXPECT_EQ(four.heightForWidth(four.width()), 4 * four.heightForWidth(10000));
}

TEST(FitText, VariantsPickTheLongestThatFits)
{
    const TextStyle style = plainStyle(18);
    const QStringList variants = {QStringLiteral("Monday, March 2, 2026"), QStringLiteral("Monday, March 2"),
                                  QStringLiteral("Mon, Mar 2")};
    VariantText view(variants, style);
    // One pixel more than the middle text is too little for the longest and enough for the middle
    // one, which is then shown at full size. A shorter variant is preferred to scaling a longer
    // one down.
    const double middle = measureTextWidth(&view, variants[1], style);
    EXPECT_EQ(view.variantFor(middle + 1), 1);
    EXPECT_DOUBLE_EQ(view.scaleFor(middle + 1), 1.0);
    const double shortest = measureTextWidth(&view, variants[2], style);
    EXPECT_EQ(view.variantFor(shortest / 2), 2) << "none fits: the last";
    EXPECT_NEAR(view.scaleFor(shortest / 2), 0.5, 0.01) << "scaled down to fit";

    // With a prefix the variant is chosen for the width less 56 and the separator.
    const QString separator = QStringLiteral(" · ");
    PrefixedVariantLine plain(QString(), variants, style, separator, Qt::gray);
    const double longest = measureTextWidth(&plain, variants[0], style);
    EXPECT_EQ(plain.variantFor(longest + 1), 0) << "an empty prefix is a plain variant line";
    PrefixedVariantLine prefixed(QStringLiteral("Biology"), variants, style, separator, Qt::gray);
    // The exact room for the longest variant beside a prefix. If that variant takes 180 pixels and
    // the separator 14, this is 250: 251 leaves 181 and variant 0 fits, while 248 leaves 178 and
    // the next one is chosen.
    const double room = longest + 56 + measureTextWidth(&prefixed, separator, style);
    EXPECT_EQ(prefixed.variantFor(room + 1), 0);
    EXPECT_EQ(prefixed.variantFor(room - 2), 1) << "the prefix keeps its 56 pixels";
}

TEST(FitText, BoldTextRequestWeighsEveryStyle)
{
    QWidget context;
    // The request is global state that overrides the weight of every style resolved while it is
    // set, so both the style and the measured width below depend on the order of these calls.
    setBoldTextRequested(true);
    EXPECT_EQ(effectiveTextStyle(&context, plainStyle()).weight, 700);
    // Has to be measured while the request is on; the same call after it is turned off gives the
    // narrower regular width it is compared with.
    const double bold = measureTextWidth(&context, QStringLiteral("Planner"), plainStyle());
    setBoldTextRequested(false);
    EXPECT_EQ(effectiveTextStyle(&context, plainStyle()).weight, 400);
    EXPECT_GT(bold, measureTextWidth(&context, QStringLiteral("Planner"), plainStyle()));
    // Takes back the forced value, so that tests run later in the same process don't inherit it.
    setBoldTextRequested(std::nullopt);
    TextStyle bare;
    bare.family.clear();
    EXPECT_EQ(effectiveTextStyle(&context, bare).family, context.font().family()) << "the default style fills gaps";
}

TEST(LabelStyle, LabelDrawsInTheStyleColourEvenInsideAButton)
{
    QPushButton button;
    auto* label = new QLabel(QStringLiteral("Exams"), &button);
    // Asserted first because the rest proves nothing otherwise: a label that drew with the
    // window-text role would look right even if the styling set only that role.
    ASSERT_EQ(label->foregroundRole(), QPalette::ButtonText) << "what a label in a button draws with unstyled";
    const TextStyle style = plainStyle(18).withColor(QColor(20, 40, 200));

    styleLabel(label, style);
    EXPECT_EQ(label->font(), style.font());
    // The colour is read through the role the label really paints with, not through a fixed one,
    // so setting the wrong role would be noticed.
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(20, 40, 200));
    styleLabel(label, style, QColor(Qt::red));
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(Qt::red)) << "the given colour wins";
    EXPECT_TRUE(label->styleSheet().isEmpty());

    auto* card = new QLabel(QStringLiteral("Notes"), &button);
    // Qt writes the alpha first in an eight-digit colour, so 128, 20, 40, 200 becomes 80, 14, 28,
    // c8 in the sheet expected below.
    styleCardLabel(card, style.withColor(QColor(20, 40, 200, 128)));
    EXPECT_EQ(card->palette().color(card->foregroundRole()), QColor(20, 40, 200, 128));
    EXPECT_EQ(card->styleSheet(), QStringLiteral("color: #801428c8;")) << "alpha kept in the label's own sheet";
}

TEST(LabelStyle, GlyphLabelsTakeFaceColourAndMouseFromTheirLook)
{
    registerBundledFonts();
    using components::IconFace;
    struct Case {
        IconFace face;
        char32_t glyph;
        QString family;
    };
    for (const Case& c : {Case{IconFace::lucide, icons::check, fonts::lucide},
                          Case{IconFace::material, icons::material::close, fonts::materialIcons},
                          Case{IconFace::materialOutlined, icons::material::close, fonts::materialIconsOutlined}}) {
        // Created without a parent, so the test owns the label and has to delete it.
        std::unique_ptr<QLabel> label(glyphLabel(c.glyph, 24, nullptr, {.face = c.face}));
        EXPECT_EQ(label->text(), glyphText(c.glyph));
        EXPECT_EQ(label->font().family(), c.family);
        // The style strategy is a set of flags, so only this one bit is compared and others may be
        // set beside it.
        EXPECT_EQ(label->font().styleStrategy() & QFont::NoFontMerging, QFont::NoFontMerging)
            << "a glyph the face lacks is never drawn from a text face";
        EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The theme colours labels from a style sheet above them: a colour in the palette loses to
    // it, one in the label's own sheet wins.
    QWidget screen;
    screen.setStyleSheet(QStringLiteral("QLabel { color: #ff0000; }"));
    const QColor blue(0, 0, 255);
    QLabel* inSheet = glyphLabel(icons::square, 40, &screen, {.color = blue, .colorInStyleSheet = true});
    // The label isn't in a layout, so it gets its size by hand, with room for a glyph of 40
    // pixels.
    inSheet->resize(48, 48);
    const QImage drawn = inSheet->grab().toImage();
    int bluePixels = 0;
    int redPixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // Both conditions matter. A white or light grey background is high in red and in blue
            // and counts for neither colour, while blended pixels at the glyph's edge are left out
            // unless one colour clearly leads.
            bluePixels += pixel.blue() > 150 && pixel.red() < 100 ? 1 : 0;
            redPixels += pixel.red() > 150 && pixel.blue() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(bluePixels, 0);
    EXPECT_EQ(redPixels, 0);

    // Without colorInStyleSheet the colour goes into the palette and no sheet is written. Under
    // this screen's sheet such a colour wouldn't be drawn, so the palette is checked here and not
    // the pixels.
    QLabel* inPalette = glyphLabel(icons::square, 20, &screen, {.color = blue, .passesMouse = true});
    EXPECT_EQ(inPalette->palette().color(QPalette::WindowText), blue);
    EXPECT_TRUE(inPalette->styleSheet().isEmpty());
    EXPECT_TRUE(inPalette->testAttribute(Qt::WA_TransparentForMouseEvents)) << "taps reach the row under it";
}

TEST(SelectionBar, OffersWhatTheSelectionAllows)
{
    TextsHost host;
    const auto en = lookupAppTexts(u"en");
    auto* bar = new SelectionBar(&host.window);
    host.window.show();
    // With nothing selected the toggle must not offer to deselect, even though zero of zero could
    // be taken for "all"; the caller says so with the second argument.
    bar->setSelection(0, false);
    EXPECT_FALSE(bar->deleteButton()->isEnabled()) << "nothing to delete";
    EXPECT_NE(bar->toggleButton()->toolTip(), en->deselectAll());
    EXPECT_EQ(bar->titleText(), en->selectedCount(0));

    bar->setSelection(3, true);
    EXPECT_TRUE(bar->deleteButton()->isEnabled());
    EXPECT_EQ(bar->toggleButton()->toolTip(), en->deselectAll()) << "all selected: offer to deselect";
    EXPECT_EQ(bar->titleText(), en->selectedCount(3));
    EXPECT_EQ(bar->closeButton()->toolTip(), en->close());

    QSignalSpy closes(bar, &SelectionBar::closeRequested);
    QSignalSpy toggles(bar, &SelectionBar::toggleAllRequested);
    QSignalSpy deletes(bar, &SelectionBar::deleteRequested);
    bar->toggleButton()->click();
    bar->deleteButton()->click();
    bar->closeButton()->click();
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(closes.count(), 1);
    bar->setSelection(0, false);
    // click() does nothing on a disabled button, so the count stays at the one from before.
    bar->deleteButton()->click();
    EXPECT_EQ(deletes.count(), 1) << "a disabled delete reports nothing";
}

TEST(SearchPill, FieldOffersClearOnlyWhileItHoldsText)
{
    QWidget window;
    auto* pill = new SearchPill(SearchPill::Form::field, QStringLiteral("Search notebooks"), &window);
    window.show();
    QSignalSpy changes(pill, &SearchPill::searchTextChanged);
    // isHidden() tells the button's own state, whereas isVisible() would also be false merely
    // because a parent isn't shown.
    EXPECT_TRUE(pill->clearButton()->isHidden());
    QTest::keyClicks(pill->field(), QStringLiteral("cell"));
    // Typing reports after each key: "c", "ce", "cel" and "cell" make four.
    EXPECT_EQ(changes.count(), 4) << "each change the student makes";
    EXPECT_FALSE(pill->clearButton()->isHidden());

    changes.clear();
    pill->clearButton()->click();
    EXPECT_TRUE(pill->field()->text().isEmpty());
    EXPECT_TRUE(pill->clearButton()->isHidden());
    // Asserted because the next line reads the first report, which must exist. One report also
    // means that clearing doesn't send a second one of its own beside the field's.
    ASSERT_EQ(changes.count(), 1) << "clearing reports one empty text";
    EXPECT_EQ(changes.at(0).at(0).toString(), QString());

    // As a button it reports taps and has no field.
    auto* button = new SearchPill(SearchPill::Form::button, QStringLiteral("Search…"), &window);
    button->setPillWidth(240);
    // A child created after its window was shown stays hidden until it is shown itself.
    button->show();
    // The button form returns null here, so callers have to know which form they made before using
    // the field.
    EXPECT_EQ(button->field(), nullptr);
    EXPECT_EQ(button->width(), 240);
    QSignalSpy taps(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1);
    EXPECT_EQ(button->accessibleName(), u"Search…");
}

// Tab goes from the field to its clear cross: the cross must show that it has the keyboard, in a
// ring that stands out from the pill, without moving.
TEST(SearchPill, TheClearCrossShowsThatItHasTheKeyboard)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme& theme = dark ? darkAppTheme() : lightAppTheme();
        QWidget window;
        window.resize(400, 80);
        installAppTheme(&window, theme);
        auto* pill = new SearchPill(SearchPill::Form::field, QStringLiteral("Search notebooks"), &window);
        pill->setGeometry(10, 10, 380, 42);
        window.show();
        // A widget has the keyboard focus only in the active window, so without this the check of
        // hasFocus() after Tab could fail.
        QApplication::setActiveWindow(&window);
        pill->field()->setFocus();
        // The text is needed for more than looks: the cross is hidden while the field is empty,
        // and Tab skips hidden widgets.
        QTest::keyClicks(pill->field(), QStringLiteral("cell"));
        QToolButton* clear = pill->clearButton();
        // Serves twice: as the position that focus must not change, and as the area of the pill's
        // picture in which the ring is looked for.
        const QRect place = clear->geometry();
        // The picture before Tab is the baseline. Comparing with it, not with a fixed colour,
        // finds what focus added in either theme.
        const QImage plain = pill->grab().toImage();
        QTest::keyClick(pill->field(), Qt::Key_Tab);
        ASSERT_TRUE(clear->hasFocus());
        const QImage focused = pill->grab().toImage();
        EXPECT_EQ(clear->geometry(), place);
        // A ring: walking out from the cross's centre in each of eight directions, a pixel that
        // stands out from what was there before (the field shows losing the keyboard on its own,
        // at two corners at most).
        const QPoint centre = place.center();
        int ringed = 0;
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1), QPoint(1, 1), QPoint(1, -1),
                                  QPoint(-1, 1), QPoint(-1, -1)}) {
            bool found = false;
            // The walk ends at the first pixel with a contrast of 3 or more against its old
            // colour, or when it leaves the cross. A mark on one side only is met in some
            // directions and missed in others, so it falls short of eight.
            for (QPoint at = centre; place.contains(at) && !found; at += step)
                found = contrastRatio(focused.pixelColor(at), plain.pixelColor(at)) >= 3.0;
            ringed += found;
        }
        EXPECT_EQ(ringed, 8);
    }
}

// What the hint paints right of the magnifier: the height of its ink and its strongest
// contrast against the pill's fill.
struct HintInk {
    // A height of 0 and a contrast of 1, the ratio of a colour to itself, mean that no ink was
    // found.
    int height = 0;
    double contrast = 1;
};
// Measures the picture of the pill instead of asking for its font and colour, so the button and
// the field can be compared although they may draw their hint in different ways.
HintInk hintInk(QWidget* pill, const QColor& fill)
{
    const QImage image = pill->grab().toImage();
    // The picture is in device pixels, so the margins of 50 and 20 are scaled up and the height is
    // scaled back. At a ratio of 2 the scan starts at x = 100, and ink on rows 30 to 53 gives 24 /
    // 2 = 12.
    const double ratio = image.devicePixelRatio();
    // Starting values beyond both ends: the first inked row replaces both, and if there is none,
    // bottom stays below top and the height is reported as 0.
    int top = image.height(), bottom = -1;
    double contrast = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = int(50 * ratio); x < image.width() - int(20 * ratio); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels under 1.3 are the fill itself or the faintest edge of a letter; counting them
            // would stretch the height to the whole pill.
            const double ratioHere = contrastRatio(c, fill);
            if (ratioHere < 1.3)
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            contrast = std::max(contrast, ratioHere);
        }
    return {bottom < top ? 0 : int((bottom - top + 1) / ratio), contrast};
}

TEST(SearchPill, TheHintReadsTheSameIdleAndClearedAndKeepsItsContrast)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        installAppTheme(&window, dark ? darkAppTheme() : lightAppTheme());
        auto* idle = new SearchPill(SearchPill::Form::button, QStringLiteral("Search notebooks"), &window);
        auto* field = new SearchPill(SearchPill::Form::field, QStringLiteral("Search notebooks"), &window);
        idle->setPillWidth(260);
        field->setPillWidth(260);
        field->move(0, 60);
        window.resize(300, 120);
        window.show();
        brivane::testing::drainEvents(3);
        // The field is filled and then cleared through its own button, so the placeholder is
        // measured after the path a student takes, not as first drawn.
        QTest::keyClicks(field->field(), QStringLiteral("x"));
        field->clearButton()->click(); // the cleared field shows its placeholder again
        brivane::testing::drainEvents(3);
        const QColor fill = appPaletteOf(&window).field;
        const HintInk shown = hintInk(idle, fill);
        const HintInk cleared = hintInk(field, fill);
        // Without this, two pills that paint no hint at all would both measure 0 and pass the
        // comparison of heights.
        ASSERT_GT(shown.height, 5);
        EXPECT_NEAR(shown.height, cleared.height, 1);
        EXPECT_GE(shown.contrast, 4.5);
        EXPECT_GE(cleared.contrast, 4.5);
    }
}

TEST(ColorSwatchPicker, MarksOnlyTheExactColourAndReportsTaps)
{
    ColorSwatchPicker picker(0xFF123456);
    // Asserted because the loops and the use of swatch 5 below rely on there being twelve.
    ASSERT_EQ(picker.count(), 12);
    for (int i = 0; i < picker.count(); ++i)
        EXPECT_FALSE(picker.swatch(i)->isSelected()) << "a colour outside the twelve marks none";

    QSignalSpy picks(&picker, &ColorSwatchPicker::colorPicked);
    picker.swatch(5)->click();
    ASSERT_EQ(picks.count(), 1);
    // A tap reports the swatch's colour but leaves the selection alone. The owner must answer with
    // setSelectedColor(), as the test does next, or no ring appears.
    EXPECT_EQ(picks.at(0).at(0).value<QRgb>(), QRgb(0xFFF9A825));
    EXPECT_FALSE(picker.swatch(5)->isSelected()) << "the owner decides what is selected";

    picker.setSelectedColor(kSwatchColors[5]);
    for (int i = 0; i < picker.count(); ++i)
        EXPECT_EQ(picker.swatch(i)->isSelected(), i == 5);
    EXPECT_DOUBLE_EQ(picker.swatch(5)->ringValue(), 1.0) << "hidden: the ring is there at once";
}

TEST(IconTiles, IconColourFollowsTheBrightnessOfTheColour)
{
    EXPECT_EQ(iconColorOn(QColor::fromRgba(0xFFF9A825)).rgba(), QRgb(0xFF1B2140)) << "yellow: dark icon";
    EXPECT_EQ(iconColorOn(QColor::fromRgba(0xFF5B5FEF)), QColor(Qt::white)) << "indigo: white icon";
    // Its channels are 84, 110 and 122, each under half of 255: a muted tone like this counts as
    // dark, not only near-black ones.
    EXPECT_TRUE(isDarkColor(QColor::fromRgba(0xFF546E7A)));
    EXPECT_FALSE(isDarkColor(QColor(Qt::white)));
}

TEST(ScreenHeader, CompactBelowSixHundredOfWindowWidth)
{
    QWidget window;
    auto* header = new ScreenHeader(QStringLiteral("Notebooks"), &window);
    header->setSubtitle(QStringLiteral("Everything you wrote"));
    // Made without a parent; setActions() makes it a child of the header, as checked further down,
    // so the header then deletes it.
    auto* action = new HeaderIconButton(QStringLiteral("Reminders"));
    header->setActions({action});
    // The two widths stand on either side of the limit: 599 is the last compact width and 600
    // already gets the wide layout.
    window.resize(599, 400);
    window.show();
    drainEvents();
    EXPECT_TRUE(header->isCompact());
    EXPECT_EQ(header->shownSpacing(), QMargins(20, 14, 12, 8));
    // Kept before the window grows, since the same title view reports a different height once the
    // header has changed its style.
    const int compactTitle = header->titleView()->sizeHint().height();

    window.resize(600, 400);
    drainEvents();
    EXPECT_FALSE(header->isCompact());
    EXPECT_EQ(header->shownSpacing(), QMargins(40, 34, 28, 12));
    EXPECT_GT(header->titleView()->sizeHint().height(), compactTitle) << "the wide title style is larger";
    EXPECT_FALSE(header->subtitleView()->isHidden());
    EXPECT_EQ(action->parentWidget(), header);

    // The given margins replace the wide layout's own, here with a left margin of 54 in place of
    // 40.
    header->setOuterSpacing(QMargins(54, 34, 28, 12));
    EXPECT_EQ(header->shownSpacing(), QMargins(54, 34, 28, 12));
}

TEST(EmptyState, EveryWrappedLineOfTitleAndMessageHasRoom)
{
    QWidget window;
    installAppTheme(&window, lightAppTheme());
    auto* view = new EmptyStateView(
        0xE077, QStringLiteral("Your notebooks are from a newer version of this application"),
        QStringLiteral("The file /home/student/.local/share/Brivane/varnelode.sqlite was saved by a newer version of "
                       "Brivane. Update Brivane to open it. Nothing in the file was changed."),
        &window);
    window.show();
    // The wide window shows that the message stops at 440 pixels instead of filling the view, and
    // the narrow ones force the texts to wrap.
    for (const int width : {1440, 400, 320}) {
        window.resize(width, 800);
        view->setGeometry(0, 0, width, 800);
        drainEvents();
        for (const QLabel* label : {view->titleLabel(), view->messageLabel()}) {
            // Mapped into the view's coordinates, because a label's own position is relative to
            // its parent, which need not be the view.
            const QRect shown(label->mapTo(view, QPoint()), label->size());
            // heightForWidth() is the height the wrapped text needs at the width the label really
            // got; anything less would cut its last line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << width << " " << label->objectName().toStdString();
            EXPECT_TRUE(view->rect().contains(shown)) << width << " " << label->objectName().toStdString();
            EXPECT_NEAR(shown.center().x(), view->rect().center().x(), 1)
                << width << " " << label->objectName().toStdString();
        }
        EXPECT_LE(view->messageLabel()->width(), 440) << width;
    }
    // At 400 both texts take more than one line, so the check above saw wrapped lines.
    window.resize(400, 800);
    view->setGeometry(0, 0, 400, 800);
    drainEvents();
    // One and a half font heights separate one line from two: with a font height of 20 the limit
    // is 30, which a single line doesn't reach and two lines of about 40 pass.
    for (const QLabel* label : {view->titleLabel(), view->messageLabel()})
        EXPECT_GT(label->height(), 3 * label->fontMetrics().height() / 2) << label->objectName().toStdString();
}

TEST(Surfaces, OnlyATappableCardTakesTaps)
{
    // Forced on so that the background colour below can be read right after it is set; with motion
    // the card would still show the old one.
    setAnimationsDisabled(true);
    QWidget window;
    auto* card = new SurfaceCard(new QWidget, &window);
    card->resize(200, 120);
    window.show();
    QSignalSpy taps(card, &QAbstractButton::clicked);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(taps.count(), 0);
    card->setTappable(true);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(taps.count(), 1);
    card->setFocus();
    // Return counts as a tap too, so a tappable card can be used without a mouse.
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(taps.count(), 2);

    card->setBackground(QColor(Qt::red));
    EXPECT_EQ(card->shownBackground(), QColor(Qt::red)) << "reduced motion: no colour transition";
    card->setShadow(true);
    EXPECT_NE(card->graphicsEffect(), nullptr);
    card->setShadow(false);
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    auto* section = new SectionCard(QStringLiteral("Recent"), new QWidget, &window);
    EXPECT_TRUE(section->hasShadow());
    EXPECT_DOUBLE_EQ(section->radius(), 18);
    EXPECT_EQ(section->title(), u"Recent");
    setAnimationsDisabled(std::nullopt);
}

TEST(Surfaces, CardColourChangesTakeTwoHundredMilliseconds)
{
    // Motion is forced on, or the card would jump to black at once on a system that asks for
    // reduced motion and the next check would fail.
    setAnimationsDisabled(false);
    QWidget window;
    auto* card = new SurfaceCard(nullptr, &window);
    window.show();
    drainEvents();
    card->setBackground(QColor(Qt::black));
    EXPECT_NE(card->shownBackground(), QColor(Qt::black)) << "starts from the old colour";
    // The colour moves only while events are processed, so the test runs them until black is
    // reached exactly and not just nearly.
    EXPECT_TRUE(spinUntil([&] { return card->shownBackground() == QColor(Qt::black); }));
    setAnimationsDisabled(std::nullopt);
}

TEST(Controls, PillTakesTapsOnlyWhenEnabled)
{
    QWidget window;
    window.show();
    auto* pill = new PillButton(QStringLiteral("Continue"), &window);
    pill->setTrailingIcon(0xE049);
    pill->setShadow(true);
    pill->setEnabled(false);
    // No layout sizes the pill, so it takes its hint. The clicks below give no position and land
    // in its centre, which therefore has to be inside a real area.
    pill->resize(pill->sizeHint());
    QSignalSpy pillTaps(pill, &QAbstractButton::clicked);
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(pillTaps.count(), 0) << "without an action the control is disabled";
    pill->setEnabled(true);
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(pillTaps.count(), 1);
    EXPECT_EQ(pill->sizeHint().height(), 48);
}

// A switch row is a button, so a label inside it draws with the button-text colour unless told
// otherwise, and the app's window does not hand that colour down (dark text on the dark sheet).
// The title must draw in the theme's text colour.
TEST(PushedPageBar, ALongTitleBesideItsButtonsEndsInAnEllipsisNotMidWord)
{
    QWidget window;
    installAppTheme(&window, lightAppTheme());
    auto* bar = new PushedPageBar([] {}, &window);
    for (int i = 0; i < 5; ++i)
        bar->addButton(appBarButton(glyphText(icons::play), QString(), bar));
    bar->restyle(QStringLiteral("Map: lecture of Wednesday about cellular respiration"), QStringLiteral("en"));
    window.show();
    for (const int width : {400, 1440}) {
        SCOPED_TRACE(width);
        bar->setGeometry(0, 0, width, bar->sizeHint().height());
        drainEvents();
        FitLineText* title = bar->title();
        // Children are listed in the order they were created, so index 0 is the button the bar
        // already had and index 1 is the first of the five added here.
        const QToolButton* firstButton = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).at(1);
        EXPECT_LE(title->geometry().right(), firstButton->geometry().left()) << "the title stops before the buttons";
        EXPECT_EQ(title->isElided(), width == 400) << "cut only where it cannot fit, and then with an ellipsis";
        // The accessible name stays the full title when the drawn one is cut, so a screen reader
        // still reads all of it.
        EXPECT_EQ(title->accessibleName(), title->text());
    }
}

TEST(OptionSwitchRowLookTest, TheTitleDrawsInTheThemesTextColourNotTheButtonsOne)
{
    QWidget window;
    installAppTheme(&window, darkAppTheme());
    window.resize(400, 100);
    // The empty second text leaves the row with the title as its single label, which the assertion
    // below confirms before the first label is taken for the title.
    auto* row = new OptionSwitchRow(QStringLiteral("Bold"), QString(), false, {}, &window);
    row->setGeometry(0, 0, 400, 60);
    window.show();

    const QList<QLabel*> labels = row->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    QLabel* title = labels.first();
    // The button-text colour is made black on purpose. If the title drew in that role it would be
    // dark on dark, and no pixel could come near the brightness asked for.
    QPalette colours = title->palette();
    colours.setColor(QPalette::ButtonText, Qt::black); // what the toolkit's default gives
    title->setPalette(colours);
    window.setAutoFillBackground(true); // the dark surface of the sheet
    // Cut down to the title's own area, so that a light part elsewhere in the row, such as the
    // switch, can't satisfy the check.
    const QImage image = window.grab(QRect(title->mapTo(&window, QPoint()), title->size())).toImage();
    // The single brightest pixel is enough: the surface is dark, so a grey value above 180 of 255
    // can only come from light letters.
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    EXPECT_GT(lightest, 180);
}
