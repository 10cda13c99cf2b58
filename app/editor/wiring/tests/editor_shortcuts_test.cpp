// The editor's keys on a page controller: which keys are handled when, what they change, and
// that a key the editor does not take is left to the focused field.

#include "app/editor/wiring/editor_shortcuts.h"

#include "app/editor/wiring/page_turn.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/tools/tests/tool_fixture.h"

#include <QApplication>
#include <QLineEdit>

namespace brivane {
namespace {

using namespace brivane::testing;

// Feeds key events straight to handleEditorKey. The context's callbacks read the fixture's members
// when they are called, so a test can take away the controller or swap the viewport midway without
// building a new context.
class EditorShortcutsTest : public ToolFixture {
protected:
    InkViewport viewport;
    // When false, both the controller callback and the text input check get a null controller.
    bool hasController = true;
    int page = 0;
    // Three pages make 2 the last index that the page keys can reach.
    int pageCount = 3;
    EditorKeyContext context{&settings, [this] { return hasController ? &controller : nullptr; },
                             [this] { return &viewport; },
                             [this](int delta) { page = stepPageTarget(page, delta, pageCount); },
                             [this] { return editorTextInputActive(hasController ? &controller : nullptr); }};
    StrokePtr first = makeStroke("a", 1, line({100, 100}, {200, 200}, 4));

    void SetUp() override
    {
        // The zoom keys change nothing on a viewport without a size, so it needs one before any
        // test zooms.
        viewport.setViewSize(QSizeF(611, 858));
        load({first});
    }
    // Returns the handler's own answer: true means the key was taken, false that it is left to the
    // focused widget.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {},
               bool autoRepeat = false)
    {
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        return handleEditorKey(context, event);
    }
    // Goes through recordInkEdit and so leaves an undo entry, unlike the stroke loaded in SetUp.
    // Its z index of 2 puts it above "a".
    void addStroke(const QString& id)
    {
        InkEdit edit;
        edit.strokesAdded = {makeStroke(id, 2, line({300, 300}, {350, 320}, 3))};
        controller.recordInkEdit(edit);
    }
    void selectFirst() { controller.setSelection({first}, {}, {}); }
};

// Each step starts from what the one before left, so the strokes swing between "a" alone and "a"
// with "b".
TEST_F(EditorShortcutsTest, CommandZAndYUndoAndRedo)
{
    addStroke("b");
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"a"});
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(idsOf(controller.strokes()), (QStringList{"a", "b"}));
    EXPECT_TRUE(press(Qt::Key_Z, Qt::MetaModifier)); // Meta counts as the command key too
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"a"});
    EXPECT_TRUE(press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(idsOf(controller.strokes()), (QStringList{"a", "b"}));
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier, {}, true)); // a repeat acts like a press
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"a"});

    // The last undo left "b" ready to be redone, so a release treated as a press would bring it
    // back and show up here.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(handleEditorKey(context, release));
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"a"});
    EXPECT_FALSE(press(Qt::Key_Q, Qt::ControlModifier));
}

TEST_F(EditorShortcutsTest, WhileTextIsTypedTheFieldGetsTheEditingKeys)
{
    // The extra stroke and the selection give undo, duplicate, Escape and Delete something to act
    // on; without them an unchanged page would prove little.
    addStroke("b");
    selectFirst();
    controller.beginTextEdit(*makeTextBox("t", 10, 10, 100), std::nullopt);
    // Taken after the text edit has begun, so that opening it does not count as a change.
    const PageSnapshot before = snapshot();
    // Single modifiers are wrapped in Qt::KeyboardModifiers because the pairs in one braced list
    // must share a type; the combined one already has it.
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Z, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
          std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_D, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}, std::pair{Qt::Key_Delete, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Space, Qt::KeyboardModifiers()}, std::pair{Qt::Key_PageDown, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(key, modifiers));
    }
    // Letters are left to the field as well, or typing an "h" would switch to the highlighter.
    EXPECT_FALSE(press(Qt::Key_H, Qt::NoModifier, "h"));
    EXPECT_EQ(snapshot(), before);
    // The one entry is the stroke added above: nothing was undone, duplicated or deleted.
    EXPECT_EQ(controller.undoStack().size(), 1u);
    EXPECT_TRUE(controller.selection());
    EXPECT_EQ(settings.tool, InkTool::pen);
    EXPECT_EQ(page, 0);
    // Zooming is no text command: it still works.
    EXPECT_TRUE(press(Qt::Key_Equal, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(viewport.zoom, 1.25);
}

TEST_F(EditorShortcutsTest, AFocusedTextFieldCountsAsTextInput)
{
    // Here no text edit is open on the controller, so the focused widget alone decides whether
    // text is being typed.
    QWidget window;
    window.resize(300, 200);
    auto* field = new QLineEdit(&window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    // Focus may arrive only after some turns of the event loop, hence the wait. Starting with a
    // plain widget shows that having focus is not enough to count as text input.
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == other; }));
    EXPECT_FALSE(editorTextInputActive(nullptr));
    field->setFocus();
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == field; }));
    EXPECT_TRUE(editorTextInputActive(nullptr));
    addStroke("b");
    EXPECT_FALSE(press(Qt::Key_Z, Qt::ControlModifier));
    // Both strokes are still there: the undo key was left to the line edit.
    EXPECT_EQ(controller.strokes().size(), 2u);
}

TEST_F(EditorShortcutsTest, CommandDDuplicatesOnlyASelection)
{
    // With nothing selected the key is not taken and no undo entry appears.
    EXPECT_FALSE(press(Qt::Key_D, Qt::ControlModifier));
    EXPECT_TRUE(controller.undoStack().empty());
    selectFirst();
    EXPECT_TRUE(press(Qt::Key_D, Qt::ControlModifier));
    ASSERT_EQ(controller.strokes().size(), 2u);
    const InkStroke& copy = *controller.strokes().back();
    // The copy lies 16 points right and 16 down, so that it does not cover its original.
    EXPECT_EQ(copy.points[0].x, first->points[0].x + 16);
    EXPECT_EQ(copy.points[0].y, first->points[0].y + 16);
    EXPECT_FALSE(copy.audioLink);
    ASSERT_TRUE(controller.selection());
    // The selection moves to the copy, which can then be dragged or deleted without touching the
    // original.
    EXPECT_EQ(controller.selection()->strokeIds, QSet<QString>{copy.id});
}

TEST_F(EditorShortcutsTest, CommandDKeepsTheCopiesOnTheViewportsPage)
{
    viewport.setPageSize(QSizeF(400, 600));
    // The stroke's bounds reach 1.5 points beyond its points (half the pen's painted width).
    struct Case {
        const char* name;
        double rightGap;
        double dx;
    } cases[] = {{"on the right edge", 0, 0}, {"10 points from it", 10, 10}, {"far from it", 100, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Places the stroke so that its painted edge, not its last point, leaves the wanted gap.
        // For a gap of 10 the last point is at 388.5 and the ink ends at 390, so the copy moves 10
        // instead of 16. For a gap of 100 the full 16 fits.
        const double right = 400 - c.rightGap - 1.5;
        StrokePtr stroke = makeStroke("edge", 1, line({right - 50, 100}, {right, 150}, 3));
        load({stroke});
        controller.setSelection({stroke}, {}, {});
        ASSERT_TRUE(press(Qt::Key_D, Qt::ControlModifier));
        const InkStroke& copy = *controller.strokes().back();
        EXPECT_NEAR(copy.points[0].x - stroke->points[0].x, c.dx, 1e-9);
        // The page is 600 high and the stroke ends near 150, so the downward shift is never cut
        // short.
        EXPECT_NEAR(copy.points[0].y - stroke->points[0].y, 16, 1e-9);
    }
}

TEST_F(EditorShortcutsTest, ToolLettersFollowThePenInput)
{
    // The pen comes last because the settings start on it: as the first case it would pass even if
    // the key did nothing. The "E" row checks that an upper-case text works too.
    struct Case {
        int key;
        const char* text;
        InkTool tool;
    } cases[] = {{Qt::Key_H, "h", InkTool::highlighter}, {Qt::Key_E, "E", InkTool::eraser},
                 {Qt::Key_L, "l", InkTool::lasso},       {Qt::Key_T, "t", InkTool::text},
                 {Qt::Key_M, "m", InkTool::hand},        {Qt::Key_P, "p", InkTool::pen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(press(c.key, Qt::NoModifier, QString::fromLatin1(c.text)));
        EXPECT_EQ(settings.tool, c.tool);
    }
    // Letters and digits without a tool are not taken, so they can still reach the focused widget.
    EXPECT_FALSE(press(Qt::Key_X, Qt::NoModifier, "x"));
    EXPECT_FALSE(press(Qt::Key_1, Qt::NoModifier, "1"));

    settings.applyInputSetup(InputSetup::keyboard); // the pen gives way to the text tool
    ASSERT_EQ(settings.tool, InkTool::text);
    // Without pen input the P key is refused rather than taken silently, while the highlighter
    // below stays available.
    EXPECT_FALSE(press(Qt::Key_P, Qt::NoModifier, "p"));
    EXPECT_EQ(settings.tool, InkTool::text);
    EXPECT_TRUE(press(Qt::Key_H, Qt::NoModifier, "h"));
    EXPECT_EQ(settings.tool, InkTool::highlighter);
}

TEST_F(EditorShortcutsTest, EscapeAndDeleteActOnlyOnASelection)
{
    // Without a selection these keys must be passed on and leave neither a changed page nor an
    // undo entry.
    const PageSnapshot before = snapshot();
    for (int key : {Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(key));
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(controller.undoStack().empty());

    selectFirst();
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(controller.selection());
    // Escape drops the selection but not the strokes in it.
    EXPECT_EQ(snapshot(), before);

    selectFirst();
    EXPECT_TRUE(press(Qt::Key_Backspace));
    EXPECT_FALSE(controller.selection());
    EXPECT_TRUE(controller.strokes().empty());
    // The deletion is recorded as one edit, so a single undo can bring the stroke back.
    EXPECT_EQ(controller.undoStack().size(), 1u);
}

TEST_F(EditorShortcutsTest, PageKeysStepClampedAndSpaceIsTaken)
{
    // Stepping back from page 0 is clamped, yet the key still counts as handled.
    EXPECT_TRUE(press(Qt::Key_PageUp));
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(press(Qt::Key_PageDown));
    EXPECT_TRUE(press(Qt::Key_PageDown));
    EXPECT_EQ(page, 2);
    EXPECT_TRUE(press(Qt::Key_PageDown)); // the last page: nothing changes
    EXPECT_EQ(page, 2);
    EXPECT_TRUE(press(Qt::Key_PageUp));
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, " "));

    // Calling an empty std::function throws, so the handler has to test the slot before it steps.
    context.stepPage = {}; // an empty step slot: still taken
    EXPECT_TRUE(press(Qt::Key_PageDown));
    EXPECT_EQ(page, 1);
}

TEST_F(EditorShortcutsTest, WithoutALoadedPageKeysChangeNothingButAreTaken)
{
    // Undo, redo and Space are taken even without a page. Duplicate, Escape and Delete depend on a
    // selection, which cannot exist here, so they are passed on.
    hasController = false;
    for (auto [key, modifiers] : {std::pair{Qt::Key_Z, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                  std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                  std::pair{Qt::Key_Space, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(press(key, modifiers));
    }
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_D, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()}, std::pair{Qt::Key_Delete, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(key, modifiers));
    }
    // Tool letters change the shared settings and need no page.
    EXPECT_TRUE(press(Qt::Key_L, Qt::NoModifier, "l"));
    EXPECT_EQ(settings.tool, InkTool::lasso);

    // The zoom keys must cope with a null viewport too, and still count as taken.
    context.currentViewport = [] { return static_cast<InkViewport*>(nullptr); };
    EXPECT_TRUE(press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_TRUE(press(Qt::Key_0, Qt::ControlModifier));
}

TEST_F(EditorShortcutsTest, ZoomKeysZoomAboutTheCentreInOneInteraction)
{
    // Keeps the interacting flag as it stood at each notification, which shows the order of the
    // steps within one key press.
    std::vector<bool> interacting;
    viewport.addListener([&] { interacting.push_back(viewport.interacting); });
    // The page point in the middle of the view has to stay put while the zoom changes around it.
    const QPointF centre = viewport.viewCentreOnPage();
    EXPECT_TRUE(press(Qt::Key_Equal, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(viewport.zoom, 1.25);
    EXPECT_NEAR(viewport.viewCentreOnPage().x(), centre.x(), 1e-9);
    EXPECT_NEAR(viewport.viewCentreOnPage().y(), centre.y(), 1e-9);
    // At least three notifications are expected: the interaction begins, the view changes, the
    // interaction ends. The first must see the flag set and the last must see it cleared.
    ASSERT_GE(interacting.size(), 3u);
    EXPECT_TRUE(interacting.front());
    EXPECT_FALSE(interacting.back());
    EXPECT_FALSE(viewport.interacting);

    EXPECT_TRUE(press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier));
    // Each step multiplies or divides by 1.25: 1.25 × 1.25 is 1.5625, and zooming out once returns
    // to 1.25.
    EXPECT_NEAR(viewport.zoom, 1.5625, 1e-12);
    EXPECT_TRUE(press(Qt::Key_Minus, Qt::ControlModifier));
    EXPECT_NEAR(viewport.zoom, 1.25, 1e-12);
    EXPECT_TRUE(press(Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_EQ(viewport.zoom, 1);

    InkViewport unsized; // not laid out yet: the zoom keys are taken and change nothing
    int notified = 0;
    unsized.addListener([&] { ++notified; });
    context.currentViewport = [&] { return &unsized; };
    EXPECT_TRUE(press(Qt::Key_Equal, Qt::ControlModifier));
    EXPECT_EQ(unsized.zoom, 1);
    EXPECT_EQ(notified, 0);
}

TEST(ToolSwitchTest, EraserSwitchReturnsToTheToolBefore)
{
    InkToolSettings settings;
    // The settings start on the pen, so the first switch remembers it and the second goes back to
    // it.
    switchToEraser(settings);
    EXPECT_EQ(settings.tool, InkTool::eraser);
    EXPECT_EQ(settings.previousTool, InkTool::pen);
    switchToEraser(settings);
    EXPECT_EQ(settings.tool, InkTool::pen);

    // A second round from the highlighter shows that the return follows the remembered tool and is
    // not fixed to the pen.
    settings.setCurrentTool(InkTool::highlighter);
    switchToEraser(settings);
    switchToEraser(settings);
    EXPECT_EQ(settings.tool, InkTool::highlighter);

    InkToolSettings fresh; // on the eraser with no tool before it: the pen
    // Assigning the field directly bypasses setCurrentTool, so no previous tool is recorded.
    fresh.tool = InkTool::eraser;
    switchToEraser(fresh);
    EXPECT_EQ(fresh.tool, InkTool::pen);

    InkToolSettings keyboard; // the pen cannot be chosen: back to the text tool instead
    keyboard.setCurrentTool(InkTool::eraser);
    // The pen is the remembered tool here, but the keyboard setup rules it out before the switch
    // back.
    keyboard.applyInputSetup(InputSetup::keyboard);
    switchToEraser(keyboard);
    EXPECT_EQ(keyboard.tool, InkTool::text);
}

TEST(ToolSwitchTest, PreviousToolAlternatesBetweenTwoTools)
{
    InkToolSettings settings;
    switchToPreviousTool(settings); // nothing before: nothing happens
    EXPECT_EQ(settings.tool, InkTool::pen);
    settings.setCurrentTool(InkTool::lasso);
    std::vector<InkTool> seen;
    for (int i = 0; i < 3; ++i) {
        switchToPreviousTool(settings);
        seen.push_back(settings.tool);
    }
    // Each switch records the tool it leaves, so repeated calls swing between the same two tools
    // instead of walking further back.
    EXPECT_EQ(seen, (std::vector<InkTool>{InkTool::pen, InkTool::lasso, InkTool::pen}));
}

} // namespace
} // namespace brivane
