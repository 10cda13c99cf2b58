// The ink toolbar: which controls show for each input setup, what a tool tap does (options or
// toast), the swatches of the current tool, undo and redo of the page, and the fit control.

#include "app/ink/toolbar/ink_toolbar.h"

#include "app/ink/toolbar/tests/toolbar_fixture.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "app/ui/theme/app_fonts.h"

#include <QTimer>

namespace brivane {
namespace {

using namespace brivane::testing;

// A test starts in the pen setup with no toolbar yet, so it can prepare the settings and the
// window size before it calls makeToolbar. The settings, the window and the page controller come
// from the base fixture.
class InkToolbarTest : public ToolbarFixture {
protected:
    InkViewport viewport;
    InkToolbar* toolbar = nullptr;

    void SetUp() override
    {
        ToolbarFixture::SetUp();
        settings.applyInputSetup(InputSetup::pen);
    }
    void TearDown() override
    {
        // Sheets are closed while the toolbar and the settings they work on still exist. Deleting
        // a null toolbar does nothing, so a test may end without having made one.
        closeSheets();
        delete toolbar; // before the viewport it listens to
        ToolbarFixture::TearDown();
    }
    InkToolbar* makeToolbar()
    {
        toolbar = new InkToolbar(&settings, &window);
        toolbar->setViewport(&viewport);
        // The geometry is set by hand and no layout keeps it up to date, so a test that resizes
        // the window later has to resize the toolbar as well.
        toolbar->setGeometry(0, 0, window.width(), toolbar->sizeHint().height());
        toolbar->show();
        return toolbar;
    }
    bool toastShown() const { return toolbar->toast() && toolbar->toast()->isVisible(); }
    // The tool row as text: tools by caption, icon buttons by tooltip, swatches as "swatch".
    QStringList rowNames() const
    {
        QStringList names;
        for (QWidget* control : toolbar->toolRowControls()) {
            if (dynamic_cast<ToolbarSwatch*>(control))
                names << "swatch";
            else if (auto* tool = dynamic_cast<ToolButton*>(control))
                names << tool->text();
            else
                names << control->toolTip();
        }
        // All swatches collapse into one entry at the place of the first, so the expected lists do
        // not depend on how many colours a tool has.
        names.removeDuplicates();
        return names;
    }
    // An edit that adds one stroke without points, which is enough to give the page's history a
    // step to undo.
    InkEdit strokeEdit(const QString& id)
    {
        InkStroke stroke;
        stroke.id = id;
        stroke.pageId = "page";
        InkEdit edit;
        edit.strokesAdded.push_back(std::make_shared<const InkStroke>(stroke));
        return edit;
    }
};

TEST_F(InkToolbarTest, PenSetupOrdersTheToolsAndNamesThemWithTheirLetters)
{
    makeToolbar();
    // The font button and the finger switch exist but are hidden in this setup, and
    // toolRowControls leaves hidden controls out. The pen button's caption names the pen type,
    // while its tooltip names the tool and its key.
    EXPECT_EQ(rowNames(),
              (QStringList{"Fountain pen", "Highlighter", "Eraser", "Lasso", "Move", "Text", "Ruler", "Tool options",
                           "swatch", "More colors"}));
    EXPECT_EQ(toolbar->toolButton(InkTool::pen)->toolTip(), "Pen (P)");
    EXPECT_EQ(toolbar->toolButton(InkTool::text)->toolTip(), "Text (T)");
    EXPECT_EQ(toolbar->toolButton(InkTool::hand)->toolTip(), "Move (M)");
    EXPECT_EQ(toolbar->rulerButton()->toolTip(), "Ruler");
    EXPECT_TRUE(toolbar->toolButton(InkTool::pen)->isSelected());
    EXPECT_TRUE(toolbar->fingerDrawingButton()->isHidden());
    EXPECT_TRUE(toolbar->fontButton()->isHidden());
    // The pen's caption follows its type.
    settings.changeToolSettings([](InkToolSettings& s) { s.penType = InkPenType::marker; });
    // Checked without running the event loop, so the toolbar has to take over the change while the
    // settings are still notifying.
    EXPECT_EQ(toolbar->toolButton(InkTool::pen)->text(), "Marker");
}

TEST_F(InkToolbarTest, KeyboardSetupPutsTextFirstWithoutPenRulerOrFingerButton)
{
    // Replaces the pen setup made in SetUp and makes text the current tool, which is why the font
    // button is expected to show further down.
    settings.applyInputSetup(InputSetup::keyboard);
    makeToolbar();
    EXPECT_EQ(settings.tool, InkTool::text);
    // A hidden tool is reported as null, whereas rulerButton() returns its button in either state
    // and has to be asked whether it is hidden.
    EXPECT_EQ(toolbar->toolButton(InkTool::pen), nullptr);
    EXPECT_TRUE(toolbar->rulerButton()->isHidden());
    const QStringList names = rowNames();
    EXPECT_EQ(names.mid(0, 5), (QStringList{"Text", "Highlighter", "Eraser", "Lasso", "Move"}));
    EXPECT_FALSE(names.contains("Fountain pen"));
    EXPECT_FALSE(names.contains("Ruler"));
    EXPECT_FALSE(names.contains("Write with your fingers"));
    // The text tool is current, so its font button shows, named in its own font.
    ASSERT_FALSE(toolbar->fontButton()->isHidden());
    EXPECT_EQ(toolbar->fontButton()->label(), "Simple");
    EXPECT_EQ(toolbar->fontButton()->toolTip(), "Font");
}

TEST_F(InkToolbarTest, TouchSetupOffersFingerDrawingAndNamesWhatATapWillDo)
{
    settings.applyInputSetup(InputSetup::touch);
    makeToolbar();
    ToolbarIconButton* finger = toolbar->fingerDrawingButton();
    ASSERT_FALSE(finger->isHidden());
    EXPECT_EQ(finger->toolTip(), "Write with your fingers");
    EXPECT_FALSE(finger->isSelected());
    finger->click();
    EXPECT_TRUE(settings.fingerDrawing);
    // The tooltip names the next action, not the present state: finger drawing is on now, so
    // another tap would go back to the pen alone.
    EXPECT_EQ(finger->toolTip(), "Write with the pen only");
    EXPECT_TRUE(finger->isSelected());
}

TEST_F(InkToolbarTest, TappingTheCurrentToolOpensItsOptionsWithoutAToast)
{
    makeToolbar();
    // The pen is already current after SetUp, so this click leaves the tool as it is and goes to
    // the options.
    toolbar->toolButton(InkTool::pen)->click();
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_FALSE(toastShown());
    auto* sheet = openSheetContent<ToolOptionsSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->shownTool(), InkTool::pen);
}

TEST_F(InkToolbarTest, ANewToolIsAnnouncedUnderTheToolbarForAWhile)
{
    makeToolbar();
    toolbar->toolButton(InkTool::eraser)->click();
    EXPECT_EQ(settings.tool, InkTool::eraser);
    EXPECT_EQ(settings.previousTool, InkTool::pen);
    EXPECT_TRUE(openSheets().isEmpty());
    ASSERT_TRUE(toastShown());
    EXPECT_EQ(toolbar->toast()->title(), QString::fromUtf8("Eraser · Only where it touches"));
    EXPECT_TRUE(toolbar->toast()->showsHint());
    EXPECT_EQ(toolbar->toast()->hintText(), "Tap again for options");
    EXPECT_EQ(toolbar->toastTimer()->interval(), 1800);
    // Below the toolbar box: its left edge, 64 px under its bottom-left corner, its width.
    const QRectF card = toolbar->cardRect();
    // The toast is placed in window coordinates, so the card's corner has to be carried over from
    // the toolbar's own before the two can be compared.
    const QPoint corner = toolbar->mapTo(&window, card.bottomLeft().toPoint());
    EXPECT_EQ(toolbar->toast()->geometry().topLeft(), corner + QPoint(0, 64));
    EXPECT_EQ(toolbar->toast()->width(), int(card.width()));
    // The toast lies over the page, and a press on that spot must still reach what is beneath it.
    EXPECT_TRUE(toolbar->toast()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A second change while the first toast is still up has to replace its text.
    toolbar->toolButton(InkTool::text)->click();
    EXPECT_EQ(toolbar->toast()->title(), QString::fromUtf8("Text · Simple"));
    EXPECT_TRUE(toolbar->toolButton(InkTool::text)->isSelected());
    EXPECT_FALSE(toolbar->toolButton(InkTool::eraser)->isSelected());
    ASSERT_TRUE(toastShown());
    // Fires the timer by hand instead of waiting 1.8 s; the cast is needed because the toolbar
    // gives out a const timer.
    ASSERT_TRUE(fireTimer(*const_cast<QTimer*>(toolbar->toastTimer()))); // its time is up
    EXPECT_FALSE(toastShown());
    EXPECT_EQ(toolbar->toast()->title(), QString::fromUtf8("Text · Simple")); // kept after hiding
}

TEST_F(InkToolbarTest, TheRulerExplainsItselfWhenSwitchedOnOnly)
{
    makeToolbar();
    toolbar->rulerButton()->click();
    EXPECT_TRUE(settings.rulerVisible);
    EXPECT_TRUE(toolbar->rulerButton()->isSelected());
    ASSERT_TRUE(toastShown());
    EXPECT_EQ(toolbar->toast()->title(),
              "Move it with one finger, rotate it with two. Draw along the edge for a straight line.");
    EXPECT_FALSE(toolbar->toast()->showsHint());
    EXPECT_EQ(toolbar->toastTimer()->interval(), 3500);

    // The ruler stays on, because the flag lives in the settings, which outlast the toolbar. The
    // new toolbar has shown no toast so far, so one seen after toggleRuler could come only from
    // switching off.
    delete toolbar;
    makeToolbar();
    toolbar->toggleRuler();
    EXPECT_FALSE(settings.rulerVisible);
    EXPECT_FALSE(toastShown());
}

TEST_F(InkToolbarTest, ACustomHighlighterColourAddsASeventhSwatch)
{
    // A chosen colour goes to the current tool, so the highlighter has to be made current first.
    settings.setCurrentTool(InkTool::highlighter);
    settings.chooseSwatchColor(0xFF345678);
    makeToolbar();
    const QList<ToolbarSwatch*>& swatches = toolbar->swatches();
    ASSERT_EQ(swatches.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(swatches[i]->accessibleName(), QStringLiteral("Color %1").arg(i + 1));
    // The highlighter keeps the red, green and blue of the chosen colour, but its alpha goes from
    // FF to 80.
    EXPECT_EQ(swatches[6]->color(), 0x80345678);
    EXPECT_TRUE(swatches[6]->isSelected());
    // Guards against a preset showing as chosen beside the custom colour.
    EXPECT_EQ(std::count_if(swatches.begin(), swatches.end(), [](auto* s) { return s->isSelected(); }), 1);
    // Back at the pen: its ten presets, no custom pen colour yet.
    settings.setCurrentTool(InkTool::pen);
    EXPECT_EQ(toolbar->swatches().size(), 10);
}

TEST_F(InkToolbarTest, WithTheEraserNoSwatchIsChosenAndATapGoesBackToThePen)
{
    settings.setCurrentTool(InkTool::eraser);
    makeToolbar();
    // A copy, because the tap below can make the toolbar refill its own list; after the tap the
    // list is fetched anew.
    const QList<ToolbarSwatch*> swatches = toolbar->swatches();
    ASSERT_EQ(swatches.size(), 10);
    for (ToolbarSwatch* swatch : swatches)
        EXPECT_FALSE(swatch->isSelected()) << swatch->accessibleName().toStdString();
    swatches[2]->click();
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_EQ(settings.penColor, 0xFF1E4FD8);
    // The tapped colour is a preset, so it becomes the pen colour without being stored as a custom
    // one, and the count below stays at ten.
    EXPECT_EQ(settings.customPenColor, std::nullopt);
    drainEvents();
    ASSERT_EQ(toolbar->swatches().size(), 10);
    EXPECT_TRUE(toolbar->swatches()[2]->isSelected());
    EXPECT_TRUE(toolbar->toolButton(InkTool::pen)->isSelected());
}

TEST_F(InkToolbarTest, TheFitControlActsOnlyWhileZoomedIn)
{
    makeToolbar();
    ToolbarIconButton* fit = toolbar->fitButton();
    EXPECT_EQ(fit->toolTip(), "Fit page");
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_EQ(fit->label(), "100%");

    viewport.setViewSize(QSizeF(600, 800));
    viewport.zoom = 2.5;
    // zoom is a plain field and setting it tells nobody, so the toolbar learns of the new value
    // through this call.
    viewport.notifyListeners();
    EXPECT_TRUE(fit->isEnabled());
    EXPECT_EQ(fit->label(), "250%");
    fit->click();
    EXPECT_EQ(viewport.zoom, 1.0);
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_EQ(fit->label(), "100%");

    // With a zoom that is not a number the control stays usable, so the page can still be fitted
    // back. A zoom of 1.234 is 123.4 percent and loses its fraction.
    EXPECT_TRUE(fitPageEnabled(std::nan("")));
    EXPECT_FALSE(fitPageEnabled(0.5));
    EXPECT_EQ(zoomPercentText(1.234), "123%");
}

TEST_F(InkToolbarTest, ANarrowWindowShowsCompactButtonsAndAnIconOnlyFitControl)
{
    // Narrowed below the 600 px limit before the toolbar exists, so the compact state has to be
    // right from the start and not just after a resize.
    window.resize(500, 800);
    makeToolbar();
    drainEvents();
    EXPECT_TRUE(toolbar->isCompact());
    EXPECT_TRUE(toolbar->toolButton(InkTool::pen)->isCompact());
    EXPECT_EQ(toolbar->fitButton()->label(), "");
    EXPECT_EQ(toolbar->fitButton()->toolTip(), "Fit page");
    window.resize(900, 800);
    toolbar->resize(900, toolbar->height());
    EXPECT_FALSE(toolbar->isCompact());
    EXPECT_EQ(toolbar->fitButton()->label(), "100%");
}

// At 400 px the tool row holds little more than the tools and scrolls (with no bar to show it)
// to reach the rest; the colour must stay in reach through the palette button.
TEST_F(InkToolbarTest, ACompactToolbarKeepsThePaletteButtonInSight)
{
    // Whether a button fits depends on the widths of text and icons, so the bundled fonts are
    // registered before anything is measured.
    registerBundledFonts();
    window.resize(400, 800);
    for (InputSetup setup : {InputSetup::pen, InputSetup::keyboard}) {
        // Makes a failure inside the loop tell which setup it belongs to.
        SCOPED_TRACE(int(setup));
        settings.applyInputSetup(setup);
        makeToolbar();
        drainEvents();
        ASSERT_TRUE(toolbar->isCompact());
        ToolbarIconButton* palette = toolbar->moreColorsButton();
        EXPECT_TRUE(palette->isVisible());
        EXPECT_EQ(palette->toolTip(), "More colors");
        // An empty result means that the button is not cut off at the sides.
        EXPECT_EQ(cutOffSideways(palette, &window), "");
        palette->click();
        EXPECT_NE(openSheetContent<ColorPaletteSheet>(), nullptr);
        closeSheets();
        delete toolbar;
        // A failed ASSERT leaves the test early and TearDown then deletes toolbar, so a pointer
        // kept here could be deleted twice.
        toolbar = nullptr;
    }

    // A wider window puts it back at the end of the row, after the swatches; narrow again, it
    // stays in sight.
    makeToolbar();
    window.resize(900, 800);
    toolbar->resize(900, toolbar->height());
    ASSERT_FALSE(toolbar->isCompact());
    // The swatches count as one name, so the last two entries are enough to show that the palette
    // button follows them.
    EXPECT_EQ(rowNames().mid(rowNames().size() - 2), (QStringList{"swatch", "More colors"}));
    window.resize(400, 800);
    toolbar->resize(400, toolbar->height());
    drainEvents();
    ASSERT_TRUE(toolbar->isCompact());
    EXPECT_TRUE(toolbar->moreColorsButton()->isVisible());
    EXPECT_EQ(cutOffSideways(toolbar->moreColorsButton(), &window), "");
}

TEST_F(InkToolbarTest, UndoAndRedoFollowThePagesHistory)
{
    makeToolbar();
    ToolbarIconButton* undo = toolbar->undoRedo()->undoButton();
    ToolbarIconButton* redo = toolbar->undoRedo()->redoButton();
    EXPECT_EQ(undo->toolTip(), "Undo (Ctrl+Z)");
    EXPECT_EQ(redo->toolTip(), "Redo (Ctrl+Shift+Z)");
    // No page loaded.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // A page that already has history can be undone at once.
    controller.setLoadedContent({}, {}, {});
    // Recorded before the controller is attached, so setController has to read the existing
    // history itself; no later change will announce it.
    controller.recordInkEdit(strokeEdit("s1"));
    toolbar->setController(&controller);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->click();
    EXPECT_TRUE(controller.strokes().empty());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    redo->click();
    EXPECT_EQ(controller.strokes().size(), 1u);
    EXPECT_TRUE(undo->isEnabled());

    toolbar->setController(nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // No longer listening: the page's changes leave the buttons alone.
    controller.undoInkEdit();
    // The undo just made gives the controller a step to redo, so a toolbar that was still
    // listening would have enabled this button.
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(InkToolbarTest, OptionAndPaletteButtonsOpenTheirSheets)
{
    makeToolbar();
    toolbar->optionsButton()->click();
    EXPECT_NE(openSheetContent<ToolOptionsSheet>(), nullptr);
    closeSheets();
    toolbar->moreColorsButton()->click();
    auto* palette = openSheetContent<ColorPaletteSheet>();
    ASSERT_NE(palette, nullptr);
    // The pen is current after SetUp, so the palette opens for the pen's colour.
    EXPECT_EQ(palette->title(), "Pen color");
}

// The swatch rules are free functions over the settings, so they are checked without a window or a
// toolbar. New settings start with ten pen presets and the pen colour 0xFF1F1F1F.
TEST(ToolbarSwatchRulesTest, ListsAndSelection)
{
    InkToolSettings settings;
    EXPECT_EQ(toolbarSwatchColors(settings).size(), 10u);
    EXPECT_TRUE(toolbarSwatchSelected(settings, 0xFF1F1F1F));
    settings.setCurrentTool(InkTool::lasso); // any tool but the highlighter shows the pen colour
    EXPECT_TRUE(toolbarSwatchSelected(settings, 0xFF1F1F1F));
    settings.setCurrentTool(InkTool::highlighter);
    EXPECT_EQ(toolbarSwatchColors(settings).front(), 0x80FFFF00);
    EXPECT_TRUE(toolbarSwatchSelected(settings, 0x80FFFF00));
    // Still the pen's colour, but with the highlighter current the selection is compared with the
    // highlighter's colour instead.
    EXPECT_FALSE(toolbarSwatchSelected(settings, 0xFF1F1F1F));
}

} // namespace
} // namespace brivane
