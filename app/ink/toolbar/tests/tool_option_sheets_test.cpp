// The tool option sheets: the square-root slider scale and its rounding, what each tool's
// options show and write, and the 80-colour palette's numbering and selection.

#include "app/ink/toolbar/tool_option_sheets.h"

#include "app/ink/toolbar/sheet_support.h"
#include "app/ink/toolbar/tests/toolbar_fixture.h"
#include "app/ink/toolbar/tool_names.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"

#include "platform/widgets/chips.h"
#include "platform/widgets/segmented_buttons.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <cmath>

namespace brivane {
namespace {

using namespace brivane::testing;

// The two functions are inverses apart from rounding. A position p stands for min + p² · (max -
// min), which gives small values more of the track. The result is then rounded to halves below 10
// and to whole numbers from 10 on.
TEST(OptionSliderScaleTest, PositionsValuesAndTheirText)
{
    // Position of a value: the square root of its share of the range, clamped.
    EXPECT_DOUBLE_EQ(sliderPositionForValue(0.5, 0.5, 30), 0);
    EXPECT_DOUBLE_EQ(sliderPositionForValue(30, 0.5, 30), 1);
    // 2.5 lies 2 above the lower end of a range 29.5 wide, so its position is the root of 0.068,
    // about 0.26: a twelfth of the way up the range already takes a quarter of the track.
    EXPECT_NEAR(sliderPositionForValue(2.5, 0.5, 30), std::sqrt(2 / 29.5), 1e-12);
    EXPECT_DOUBLE_EQ(sliderPositionForValue(-5, 0.5, 30), 0);
    EXPECT_DOUBLE_EQ(sliderPositionForValue(500, 0.5, 30), 1);

    // Unclamped and written out here, so that rows can name the exact value to be rounded without
    // going through the function tested above.
    const auto positionOf = [](double value, double min, double max) { return std::sqrt((value - min) / (max - min)); };
    const struct {
        const char* name;
        double position, min, max;
        double value;
        const char* text;
    } cases[] = {
        {"left end", 0, 0.5, 30, 0.5, "0.5"},
        {"right end", 1, 0.5, 30, 30, "30"},
        {"middle of the pen width", 0.5, 0.5, 30, 8, "8.0"},
        {"9.8 rounds up to a whole 10", positionOf(9.8, 0.5, 30), 0.5, 30, 10, "10"},
        {"3.3 rounds to the half", positionOf(3.3, 0.5, 30), 0.5, 30, 3.5, "3.5"},
        {"from 10 on to whole numbers", positionOf(14.4, 4, 80), 4, 80, 14, "14"},
        {"halves above 10 go up", positionOf(12.5, 4, 80), 4, 80, 13, "13"},
        {"highlighter left end", 0, 4, 80, 4, "4.0"},
        {"eraser right end", 1, 2, 100, 100, "100"},
        {"text size left end", 0, 8, 72, 8, "8.0"},
        {"beyond the track", 1.5, 8, 72, 72, "72"},
    };
    // Middle of the pen width: 0.5 + 0.25 · 29.5 = 7.875, which rounds to 8 and is written "8.0".
    // The text is made from the rounded value, so 9.8 becomes 10 first and then appears without a
    // decimal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double value = valueForSliderPosition(c.position, c.min, c.max);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(formatOptionValue(value, QLocale(QStringLiteral("en"))), c.text);
    }
    // In the student's language: a decimal comma in German and Italian.
    EXPECT_EQ(formatOptionValue(8, QLocale(QStringLiteral("de"))), u"8,0");
    EXPECT_EQ(formatOptionValue(2.5, QLocale(QStringLiteral("it"))), u"2,5");
    EXPECT_EQ(formatOptionValue(14, QLocale(QStringLiteral("de"))), u"14");
    // A narrow range near its lower end still never leaves it after rounding.
    EXPECT_DOUBLE_EQ(valueForSliderPosition(0.01, 0.6, 0.9), 0.6);
}

// Opens the option sheet over a screen widget of its own instead of over the window, so that a
// test can delete the screen while the window and the settings live on.
class ToolOptionsSheetTest : public ToolbarFixture {
protected:
    QWidget* screen = nullptr;

    void SetUp() override
    {
        ToolbarFixture::SetUp();
        // The window is the parent and deletes the screen with itself, unless a test has deleted
        // it earlier.
        screen = new QWidget(&window);
        screen->resize(900, 800);
        screen->show();
    }
    // Sheets are closed before the base class takes down what they were opened on.
    void TearDown() override
    {
        closeSheets();
        ToolbarFixture::TearDown();
    }
    // The content is looked up among the open sheets after the call, so the result can be null and
    // callers assert on it before use. The tool has to be selected beforehand if the sheet should
    // start with another one than the current tool.
    ToolOptionsSheet* openOptions()
    {
        showToolOptionsSheet(screen, &settings);
        return openSheetContent<ToolOptionsSheet>();
    }
    // Searches the whole tree below the body, not just its direct rows. The list is a snapshot:
    // after a change that swaps rows it has to be fetched again.
    template <class T>
    QList<T*> inBody(ToolOptionsSheet* sheet) const
    {
        return sheet->body()->findChildren<T*>();
    }
    // The body's rows, top to bottom.
    static QList<QWidget*> rows(ToolOptionsSheet* sheet)
    {
        QList<QWidget*> widgets;
        QLayout* layout = sheet->body()->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget())
                widgets << widget;
        return widgets;
    }
    // Null stands for no slider as well as for several, so a test that gets a pointer has also
    // proved that the sheet holds exactly one.
    static OptionValueSlider* onlySlider(ToolOptionsSheet* sheet)
    {
        const QList<OptionValueSlider*> sliders = sheet->body()->findChildren<OptionValueSlider*>();
        return sliders.size() == 1 ? sliders.first() : nullptr;
    }
};

TEST_F(ToolOptionsSheetTest, LassoAndHandOnlyExplainThemselves)
{
    const struct {
        InkTool tool;
        const char* header;
        const char* hintStart;
    } cases[] = {{InkTool::lasso, "Lasso", "Draw a loop around what you want to pick up."},
                 {InkTool::hand, "Move", "Drag the page with a finger, the pen, or the mouse"}};
    // The tool is set before each opening and the sheet is closed at the end of each round, so a
    // row checks a freshly built sheet. Exactly two rows are expected: an extra option for either
    // tool would fail the size check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        settings.setCurrentTool(c.tool);
        ToolOptionsSheet* sheet = openOptions();
        ASSERT_NE(sheet, nullptr);
        const QList<QWidget*> widgets = rows(sheet);
        ASSERT_EQ(widgets.size(), 2);
        auto* header = dynamic_cast<OptionHeader*>(widgets[0]);
        auto* hint = dynamic_cast<OptionHint*>(widgets[1]);
        // The casts give null when a row has another type than expected. The test stops here then,
        // before either pointer is used.
        ASSERT_TRUE(header && hint);
        EXPECT_EQ(header->text(), c.header);
        EXPECT_TRUE(hint->text().startsWith(c.hintStart)) << hint->text().toStdString();
        closeSheets();
    }
}

TEST_F(ToolOptionsSheetTest, PenOptionsShowAndWriteEveryPenField)
{
    // No tool is chosen first: the settings start out on the pen, which the header check confirms.
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(dynamic_cast<OptionHeader*>(rows(sheet)[0])->text(), "Pen");
    EXPECT_EQ(inBody<StrokePreviewBox>(sheet).size(), 1);
    const QList<SegmentedButtons*> choices = inBody<SegmentedButtons>(sheet);
    ASSERT_EQ(choices.size(), 2);
    // Comparing an index with the enum's number ties the segments to the member order. Segment 2,
    // pressed below, therefore has to be the marker.
    EXPECT_EQ(choices[0]->currentIndex(), int(InkPenType::fountain));

    // Choosing a segment writes the field, and the sheet shows the new value.
    const QRect marker = choices[0]->segmentRect(2);
    // The segments are parts of one widget without buttons of their own, so the click is built
    // from a press and a release at the segment's centre. Sending them directly handles both
    // before the next line, and the setting can be checked at once.
    QMouseEvent press(QEvent::MouseButtonPress, marker.center(), choices[0]->mapToGlobal(marker.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, marker.center(), choices[0]->mapToGlobal(marker.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(choices[0], &press);
    QCoreApplication::sendEvent(choices[0], &release);
    EXPECT_EQ(settings.penType, InkPenType::marker);
    // Changes the field from outside the sheet. The control fetched earlier has to show it, so the
    // pen sheet must update its existing controls here and not replace them.
    settings.changeToolSettings([](InkToolSettings& s) { s.lineStyle = InkLineStyle::dotted; });
    EXPECT_EQ(choices[1]->currentIndex(), int(InkLineStyle::dotted));

    OptionValueSlider* width = onlySlider(sheet);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->caption(), "Thickness: 2.5");
    // moveTo takes a place on the track from 0 to 1, not a value. The two ends give the limits of
    // the pen width, 30 and 0.5, and the caption follows each move.
    width->moveTo(1);
    EXPECT_EQ(settings.penWidth, 30);
    EXPECT_EQ(width->caption(), "Thickness: 30");
    width->moveTo(0);
    EXPECT_EQ(settings.penWidth, 0.5);
    EXPECT_EQ(width->caption(), "Thickness: 0.5");
    // Assistive technology hears the value, not the track position.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(width->slider());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), "0.5");

    const QList<OptionSwitchRow*> switches = inBody<OptionSwitchRow>(sheet);
    ASSERT_EQ(switches.size(), 2);
    EXPECT_EQ(switches[0]->title(), "Fix shapes by holding still");
    EXPECT_EQ(switches[1]->title(), "Scribble to erase");
    // Both switches start on, so one click turns each off. The row's own state is checked besides
    // the setting, because a row could write the field and still fail to redraw itself.
    switches[1]->click();
    EXPECT_FALSE(settings.scribbleErase);
    EXPECT_FALSE(switches[1]->isOn());
    switches[0]->click();
    EXPECT_FALSE(settings.shapeRecognition);
}

// The sheet listens to the settings it writes. If it answered its own write by putting the thumb
// at the rounded value's place, a short step would be taken back each time and the arrow keys
// would get stuck.
TEST_F(ToolOptionsSheetTest, SmallSliderStepsAreNotUndoneByRounding)
{
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    OptionValueSlider* width = onlySlider(sheet);
    ASSERT_NE(width, nullptr);
    // One arrow step from 2.5 still rounds to 2.5; the thumb must stay, so the next one counts.
    for (int i = 0; i < 3; ++i)
        width->slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(settings.penWidth, 3.0);
    EXPECT_EQ(width->caption(), "Thickness: 3.0");
    // A change from elsewhere moves the thumb to the value's place.
    settings.changeToolSettings([](InkToolSettings& s) { s.penWidth = 30; });
    EXPECT_EQ(width->slider()->value(), width->slider()->maximum());
    EXPECT_EQ(width->caption(), "Thickness: 30");
}

TEST_F(ToolOptionsSheetTest, HighlighterHasOnlyItsWidthAndTheShapeSwitch)
{
    settings.setCurrentTool(InkTool::highlighter);
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(dynamic_cast<OptionHeader*>(rows(sheet)[0])->text(), "Highlighter");
    // Checks what must be absent as well: the pen's type and line style choices, and its second
    // switch for scribbling.
    EXPECT_TRUE(inBody<SegmentedButtons>(sheet).isEmpty());
    ASSERT_EQ(inBody<OptionSwitchRow>(sheet).size(), 1);
    EXPECT_EQ(inBody<OptionSwitchRow>(sheet)[0]->title(), "Fix shapes by holding still");
    OptionValueSlider* width = onlySlider(sheet);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->caption(), "Thickness: 14");
    // The highlighter has its own range of 4 to 80 and its own field, so the ends differ from
    // those of the pen although the caption uses the same word.
    width->moveTo(0);
    EXPECT_EQ(settings.highlighterWidth, 4);
    width->moveTo(1);
    EXPECT_EQ(settings.highlighterWidth, 80);
}

TEST_F(ToolOptionsSheetTest, EraserLassoModeShowsTheHintInsteadOfTheSize)
{
    settings.setCurrentTool(InkTool::eraser);
    // Mode and radius are set before the sheet opens. The radius of 20 is not visible in lasso
    // mode, but must still be there when the size slider appears later.
    settings.changeToolSettings([](InkToolSettings& s) {
        s.eraserMode = InkEraserMode::lasso;
        s.eraserRadius = 20;
    });
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(onlySlider(sheet), nullptr);
    ASSERT_EQ(inBody<OptionHint>(sheet).size(), 1);
    EXPECT_EQ(inBody<OptionHint>(sheet)[0]->text(), "Draw a loop: whatever is inside disappears.");
    // value(0) gives null for an empty list, where an index would be out of range, so a missing
    // group ends in a failed assertion and not in a crash.
    ChipGroup* modes = inBody<ChipGroup>(sheet).value(0);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->count(), 3);
    EXPECT_EQ(modes->chip(0)->text(), "Only where it touches");
    EXPECT_EQ(modes->currentIndex(), 2);

    // Leaving lasso mode swaps the hint for the slider within the click itself. That is why the
    // slider is looked up only now, and why the hint must already be out of the body: a row merely
    // waiting for deletion would still be found.
    modes->chip(0)->click();
    EXPECT_EQ(settings.eraserMode, InkEraserMode::partial);
    OptionValueSlider* size = onlySlider(sheet);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->caption(), "Size: 20"); // the stored radius
    EXPECT_TRUE(inBody<OptionHint>(sheet).isEmpty());
    size->moveTo(0);
    EXPECT_EQ(settings.eraserRadius, 2);
    size->moveTo(1);
    EXPECT_EQ(settings.eraserRadius, 100);
}

TEST_F(ToolOptionsSheetTest, TextOptionsPreviewLargeSizesAtForty)
{
    settings.setCurrentTool(InkTool::text);
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    // The preview is fetched once and used after each size change, so it has to be updated in
    // place while the slider moves.
    TextPreviewBox* preview = inBody<TextPreviewBox>(sheet).value(0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->sample(), "Study notes 123");
    EXPECT_EQ(preview->shownSize(), 18);
    OptionValueSlider* size = onlySlider(sheet);
    ASSERT_NE(size, nullptr);
    // The setting takes the full 72 while the preview stops at 40. The limit belongs to the
    // drawing alone and must not find its way back into the stored size. Below it, the preview
    // shows the true size, as 18 and 8 do.
    size->moveTo(1);
    EXPECT_EQ(settings.textSize, 72);
    EXPECT_EQ(preview->shownSize(), 40);
    size->moveTo(0);
    EXPECT_EQ(settings.textSize, 8);
    EXPECT_EQ(preview->shownSize(), 8);

    // The six fonts in member order; a tap picks one.
    QStringList fonts;
    QAbstractButton* book = nullptr;
    for (QAbstractButton* button : inBody<QAbstractButton>(sheet)) {
        // The search for buttons also finds the switch row for bold and buttons without text. Both
        // are left out, so that the list holds just the font names.
        if (dynamic_cast<OptionSwitchRow*>(button) || button->text().isEmpty())
            continue;
        fonts << button->text();
        if (button->text() == "Book")
            book = button;
    }
    EXPECT_EQ(fonts, (QStringList{"Simple", "Book", "Handwritten", "Print", "Typewriter", "Heading"}));
    ASSERT_NE(book, nullptr);
    // "Book" is the second entry and writes the serif member. The same button is asked afterwards
    // whether it is checked, so picking a font must not rebuild the row of fonts.
    book->click();
    EXPECT_EQ(settings.textFont, InkTextFont::serif);
    EXPECT_TRUE(book->isChecked());
    ASSERT_EQ(inBody<OptionSwitchRow>(sheet).size(), 1);
    inBody<OptionSwitchRow>(sheet)[0]->click();
    EXPECT_TRUE(settings.textBold);
}

TEST_F(ToolOptionsSheetTest, AnOpenSheetFollowsAToolChangeAndGoesWithItsScreen)
{
    ToolOptionsSheet* sheet = openOptions();
    ASSERT_NE(sheet, nullptr);
    // The content object stays the same and replaces its rows, so the header is read again through
    // rows() and not kept from before.
    settings.setCurrentTool(InkTool::eraser); // a keyboard shortcut while the sheet is open
    EXPECT_EQ(sheet->shownTool(), InkTool::eraser);
    EXPECT_EQ(dynamic_cast<OptionHeader*>(rows(sheet)[0])->text(), "Eraser");
    EXPECT_TRUE(sheet->isVisible());

    // A QPointer turns null when its object is destroyed, which shows the deletion without
    // touching freed memory. The plain pointer may still be used for the visibility check below,
    // as the sheet is just hidden at that point.
    QPointer<ToolOptionsSheet> guard(sheet);
    delete screen;
    // The window drops a deleted child by itself, but this field would keep pointing to freed
    // memory.
    screen = nullptr;
    EXPECT_FALSE(sheet->isVisible()); // hidden at once, deleted on the next turn
    // No event loop runs in the test, so the pending deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // A connection left behind from the sheet to the settings would now call into a destroyed
    // object.
    settings.setCurrentTool(InkTool::lasso); // nobody left listening
    EXPECT_TRUE(openSheets().isEmpty());
}

// A phone-sized window in the app's fonts and theme, in each of the app's languages: the sheets
// must lay out within its width, as wide word-wrapped rows once pushed the option sheet past
// the right edge and under its own scroll bar.
class NarrowWindowSheetTest : public ToolbarFixture {
protected:
    // Runs once for the whole suite, before its first test. The fonts have to be there before
    // widths are measured, since the widths of the texts depend on them.
    static void SetUpTestSuite() { registerBundledFonts(); }
    void SetUp() override
    {
        ToolbarFixture::SetUp();
        installAppTheme(&window, lightAppTheme());
        window.resize(400, 800);
        settings.applyInputSetup(InputSetup::pen);
    }
    void TearDown() override
    {
        closeSheets();
        ToolbarFixture::TearDown();
    }
    static constexpr const char* kLanguages[] = {"en", "de", "es", "fr", "it", "pl", "pt", "ro"};
    // Every scroll bar of the sheet moved to its end, as far as the student can scroll; again
    // while a layout still settling widens a range after the move.
    static void scrollToTheEnd(QWidget* sheet)
    {
        // A round that moves no bar ends the loop. A bar whose maximum grew after its move no
        // longer stands at the end and is moved again in the next round. Ten rounds are the limit,
        // so a range that keeps growing cannot hang the test.
        for (int round = 0; round < 10; ++round) {
            bool moved = false;
            for (QScrollBar* bar : sheet->findChildren<QScrollBar*>()) {
                if (bar->value() != bar->maximum()) {
                    bar->setValue(bar->maximum());
                    moved = true;
                }
            }
            drainEvents();
            if (!moved)
                break;
        }
    }
};

TEST_F(NarrowWindowSheetTest, EveryOptionSheetStaysWithinTheWindowAlsoScrolledToItsEnd)
{
    for (const char* language : kLanguages) {
        // The texts go in before the sheet is opened, and before the trace below, which reads the
        // tool's name from the window in the language just installed.
        installAppTexts(&window, lookupAppTexts(QString::fromLatin1(language)));
        for (InkTool tool : {InkTool::pen, InkTool::highlighter, InkTool::eraser, InkTool::text}) {
            SCOPED_TRACE(std::string(language) + " " + inkToolName(appTextsOf(&window), tool).toStdString());
            settings.setCurrentTool(tool);
            showToolOptionsSheet(&window, &settings);
            auto* options = openSheetContent<ToolOptionsSheet>();
            ASSERT_NE(options, nullptr);
            // The content lies inside this sheet. The checks for cut-off parts and the scrolling
            // use the outer one, so its frame and scroll bars are covered too.
            ModalBottomSheet* sheet = openSheets().last();
            // Lets pending layout work finish; sizes read earlier could be those from before the
            // texts were wrapped.
            drainEvents();
            EXPECT_EQ(cutOffSideways(sheet, &window), "");

            // The samples and the switch rows take the whole width of the column.
            auto* scroll = options->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            // Measured from the viewport and not from the window, because a scroll bar that takes
            // up room makes the viewport narrower. The padding counts twice, for left and right.
            const int column = scroll->viewport()->width() - 2 * kToolSheetPadding;
            for (QWidget* row : options->body()->findChildren<QWidget*>()) {
                if (dynamic_cast<StrokePreviewBox*>(row) || dynamic_cast<TextPreviewBox*>(row) ||
                    dynamic_cast<OptionSwitchRow*>(row)) {
                    EXPECT_EQ(row->width(), column) << row->metaObject()->className();
                }
            }
            // Narrower rows wrap their texts into more lines, and every line shows.
            for (QLabel* label : options->body()->findChildren<QLabel*>()) {
                if (label->wordWrap()) {
                    // heightForWidth gives the height the wrapped text needs at the label's actual
                    // width. A smaller label would cut off its last lines.
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
                }
            }
            QScrollBar* vertical = scroll->verticalScrollBar();
            if (tool == InkTool::pen) {
                EXPECT_GT(vertical->maximum(), 0); // the longest column scrolls at this height
            }
            if (tool == InkTool::highlighter) {
                EXPECT_FALSE(vertical->isVisible()); // a column that fits keeps the full width
            }

            // Sideways bars are moved as well, so a column wider than its viewport would shift now
            // and show up in the second check, even if the first one passed.
            scrollToTheEnd(sheet);
            EXPECT_EQ(vertical->value(), vertical->maximum());
            EXPECT_EQ(cutOffSideways(sheet, &window), "");
            closeSheets();
        }
    }
}

TEST_F(NarrowWindowSheetTest, ThePaletteGridScrollsSidewaysInsideTheSheet)
{
    settings.setCurrentTool(InkTool::highlighter);
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        installAppTexts(&window, lookupAppTexts(QString::fromLatin1(language)));
        showColorPaletteSheet(&window, &settings);
        auto* palette = openSheetContent<ColorPaletteSheet>();
        ASSERT_NE(palette, nullptr);
        ModalBottomSheet* sheet = openSheets().last();
        drainEvents();
        EXPECT_EQ(cutOffSideways(sheet, &window), "");

        // The grid has a scroll area of its own, so the sheet can stay within the window although
        // a row of swatches is wider than it.
        auto* grid = palette->findChild<QScrollArea*>();
        ASSERT_NE(grid, nullptr);
        // Both rectangles are taken at each look: the sheet may still be sliding in.
        const auto inView = [&](const PaletteSwatch* swatch) {
            const QRect view(grid->viewport()->mapTo(&window, QPoint()), grid->viewport()->size());
            return view.contains(QRect(swatch->mapTo(&window, QPoint()), swatch->size()));
        };
        const QList<PaletteSwatch*>& swatches = palette->swatches();
        EXPECT_TRUE(inView(swatches[0]));
        EXPECT_FALSE(inView(swatches[kPaletteColumns - 1])); // the end of the first row: past the edge
        scrollToTheEnd(sheet);
        EXPECT_TRUE(inView(swatches[kPaletteColumns - 1]));
        EXPECT_EQ(cutOffSideways(sheet, &window), "");
        closeSheets();
    }
}

// Four rows of 18 and a last one of 8 make 80. A number is row · 18 + column + 1, so row 3, column
// 17 gives 54 + 17 + 1 = 72, and the short row starts at 73.
TEST(ColorPaletteTableTest, NumbersRunRowByRow)
{
    const auto& colors = colorPaletteColors();
    EXPECT_EQ(colors.size(), 80u);
    // Each colour must be opaque, with 0xFF in the top eight bits. In a signed 64-bit number these
    // bits do not touch the sign, so the shift gives 0xFF and not a negative number.
    for (qint64 color : colors)
        EXPECT_EQ(color >> 24, 0xFF) << std::hex << color;
    EXPECT_EQ(paletteRowLength(0), 18);
    EXPECT_EQ(paletteRowLength(4), 8);
    EXPECT_EQ(paletteSwatchNumber(0, 0), 1);
    EXPECT_EQ(paletteSwatchNumber(0, 17), 18);
    EXPECT_EQ(paletteSwatchNumber(3, 17), 72);
    EXPECT_EQ(paletteSwatchNumber(4, 0), 73);
    EXPECT_EQ(paletteSwatchNumber(4, 7), 80);
    EXPECT_EQ(paletteColor(1, 0), 0xFFF44336);  // red 500
    EXPECT_EQ(paletteColor(1, 12), 0xFFFFEB3B); // yellow 500
    EXPECT_EQ(paletteColor(4, 0), 0xFF000000);
    EXPECT_EQ(paletteColor(4, 7), 0xFFE0E0E0);
    // Selection ignores the alpha part: 0x80 against 0xFF still matches, while a difference of one
    // in blue does not.
    EXPECT_TRUE(paletteColorSelected(0xFFFFEB3B, 0x80FFEB3B));
    EXPECT_FALSE(paletteColorSelected(0xFFFFEB3B, 0xFFFFEB3C));
}

class ColorPaletteSheetTest : public ToolbarFixture {
protected:
    void TearDown() override
    {
        closeSheets();
        ToolbarFixture::TearDown();
    }
    ColorPaletteSheet* openPalette()
    {
        showColorPaletteSheet(&window, &settings);
        return openSheetContent<ColorPaletteSheet>();
    }
    // Collects the names of all marked swatches and not just the first, so the tests also notice a
    // second mark or a missing one.
    static QStringList selectedLabels(ColorPaletteSheet* sheet)
    {
        QStringList labels;
        for (PaletteSwatch* swatch : sheet->swatches())
            if (swatch->isSelected())
                labels << swatch->accessibleName();
        return labels;
    }
};

TEST_F(ColorPaletteSheetTest, TheHalfTransparentHighlighterMarksItsOpaqueSwatch)
{
    settings.setCurrentTool(InkTool::highlighter);
    settings.highlighterColor = 0x80FFEB3B;
    ColorPaletteSheet* sheet = openPalette();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Highlighter color");
    ASSERT_EQ(sheet->swatches().size(), 80);
    EXPECT_EQ(sheet->swatches()[0]->accessibleName(), "Color 1");
    EXPECT_EQ(sheet->swatches()[79]->accessibleName(), "Color 80");
    // The yellow lies in row 1, column 12, which makes 18 + 12 + 1 = 31. Its alpha of 0x80 does
    // not stop the opaque swatch from being marked.
    EXPECT_EQ(selectedLabels(sheet), QStringList{"Color 31"});

    // The tap takes over the swatch's red, green and blue, but the stored colour has the alpha
    // 0x80 again, so the highlighter stays half transparent. The sheet closes with this click, so
    // its pointer is not used afterwards.
    sheet->swatches()[0]->click(); // red 300
    EXPECT_EQ(settings.highlighterColor, 0x80E57373);
    EXPECT_EQ(settings.tool, InkTool::highlighter);
    EXPECT_TRUE(openSheets().isEmpty()); // one tap closes it
}

TEST_F(ColorPaletteSheetTest, TheTextToolEditsThePenColour)
{
    settings.setCurrentTool(InkTool::text);
    ColorPaletteSheet* sheet = openPalette();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Pen color");
    EXPECT_TRUE(selectedLabels(sheet).isEmpty()); // the default pen colour is no palette colour
    // The list counts from 0, so index 72 is number 73, the first swatch of the short last row.
    sheet->swatches()[72]->click();               // black
    EXPECT_EQ(settings.penColor, 0xFF000000);
    // The choice lands in two fields, the current pen colour and the custom one. The tool stays on
    // text, so picking a colour for the pen does not switch to it.
    EXPECT_EQ(settings.customPenColor, 0xFF000000);
    EXPECT_EQ(settings.tool, InkTool::text);
}

} // namespace
} // namespace brivane
