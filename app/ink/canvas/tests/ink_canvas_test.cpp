// The canvas widget end to end: Qt's tablet, mouse, touch and wheel events go in; strokes in the
// database, the undo history and the view come out. The page is saved through the real page
// store into a real database, so a stroke is only "recorded" once its row is there. Inside a
// themed window, grabs of the window show where ink and text are drawn.

#include "app/core/tests/database_fixture.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/ink/canvas/text_box_editor.h"
#include "app/ink/canvas/viewport_navigation.h"
#include "app/ink/ink_page_painting.h"
#include "app/ink/playback_binding.h"
#include "app/ink/toolbar/ink_toolbar.h"
#include "app/ink/tools/selection_action_bar.h"
#include "app/notebook/ink_page_store.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"
#include "app/ui/theme/app_theme.h"
#include "platform/channels/messenger.h"
#include "platform/channels/method_channel.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTabletEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brivane::testing {
namespace {

// Events carry a pointer to their device, so it is a static that outlives them, and every pen
// event in a run comes from the same device.
const QPointingDevice* penDevice()
{
    static const QPointingDevice device(QStringLiteral("test pen"), 4242, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

// Differs from the pen in its id and in the pointer type Eraser. The type is what makes a press
// erase while the pen tool is still selected.
const QPointingDevice* eraserDevice()
{
    static const QPointingDevice device(QStringLiteral("test pen eraser"), 4243, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Eraser,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &device;
}

// Created on first use and shared by later touches, so the sequences of one gesture belong to one
// screen. Non-const because QTest::touchEvent takes it that way.
QPointingDevice* touchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// Joins a real controller, page store and database to a canvas and sends it made-up input events.
// The helpers take canvas coordinates; with the view as first fitted, a page coordinate is the
// canvas coordinate minus 8, so a press at 100 is stored as 92.
class InkCanvasTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        addNotebookWithPages();
        // The last callback turns a failed background save into a test failure, even in tests that
        // never look at the database.
        controller = std::make_unique<InkCanvasController>(
            "p1", std::make_shared<SqlInkPageStore>(db), settings, [] {},
            [](std::exception_ptr) { ADD_FAILURE() << "a save failed"; });
        // Even an empty page has to be loaded, because the canvas ignores presses until its
        // controller has content.
        controller->setLoadedContent({}, {}, {});
        makeCanvas(false);
    }
    // The order matters: the canvas holds a raw pointer to the controller and goes first, pending
    // saves then finish while controller and database still exist, and the base fixture comes
    // last.
    void TearDown() override
    {
        canvas.reset();
        await(controller->waitForSaves());
        controller.reset();
        DatabaseTest::TearDown();
    }
    // Also rebuilds the canvas in mid-test. The old one is destroyed first, so two canvases never
    // share the viewport, while controller, settings and strokes carry over.
    void makeCanvas(bool readOnly)
    {
        canvas.reset();
        InkCanvasInputs inputs;
        inputs.controller = controller.get();
        inputs.settings = &settings;
        inputs.viewport = &viewport;
        inputs.page = InkCanvasPage{"p1", PageBackground::ruled, {595, 842}};
        inputs.readOnly = readOnly;
        inputs.tabletPen = tabletPen;
        canvas = std::make_unique<InkCanvas>(std::move(inputs));
        canvas->resize(611, 858); // fit scale 1: page point p is at view point p + (8, 8)
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    }

    // Moves name no changed button, as Qt does, while buttons tells what is held: a release passes
    // NoButton there, and a move with NoButton is a hover.
    void tablet(QEvent::Type type, QPointF at, double pressure, qint64 ms, Qt::MouseButtons buttons = Qt::LeftButton,
                const QPointingDevice* device = penDevice())
    {
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent event(type, device, at, canvas->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                           buttons);
        // Sample times come from this stamp: a press at 1000 and a move at 1010 are stored as 0
        // and 10 ms.
        event.setTimestamp(quint64(ms));
        // Delivered directly, not queued, so the canvas has handled the event when the helper
        // returns.
        QApplication::sendEvent(canvas.get(), &event);
    }
    // The first sample is the press and the others are moves 10 ms apart: three samples from 1000
    // arrive at 1000, 1010 and 1020. The release at 1030 repeats the last position, so three
    // samples make three stored points.
    void penStroke(std::initializer_list<std::pair<QPointF, double>> samples, qint64 ms = 1000,
                   const QPointingDevice* device = penDevice())
    {
        auto it = samples.begin();
        tablet(QEvent::TabletPress, it->first, it->second, ms, Qt::LeftButton, device);
        QPointF last = it->first;
        for (++it; it != samples.end(); ++it) {
            ms += 10;
            tablet(QEvent::TabletMove, it->first, it->second, ms, Qt::LeftButton, device);
            last = it->first;
        }
        tablet(QEvent::TabletRelease, last, 0, ms + 10, Qt::NoButton, device);
    }
    // The mouse twin of tablet(), without pressure. Qt would send these as real mouse events, so
    // whether one draws depends on the tool, the set-up and the host's pen report.
    void mouse(QEvent::Type type, QPointF at, qint64 ms, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        event.setTimestamp(quint64(ms));
        QApplication::sendEvent(canvas.get(), &event);
    }
    // Visits the given points exactly, for loops and drags whose corners matter, and releases at
    // the last one.
    void mousePath(std::initializer_list<QPointF> path)
    {
        qint64 ms = 7000;
        auto it = path.begin();
        mouse(QEvent::MouseButtonPress, *it, ms);
        QPointF last = *it;
        for (++it; it != path.end(); ++it)
            mouse(QEvent::MouseMove, last = *it, ms += 10);
        mouse(QEvent::MouseButtonRelease, last, ms + 10, Qt::NoButton);
    }
    // Splits the way into equal moves, because a single jump would not resemble a drag that passes
    // a dead zone on its way. From (300, 400) to (200, 350), eight steps are (-12.5, -6.25) each.
    void mouseDrag(QPointF from, QPointF to, int steps = 8)
    {
        qint64 ms = 5000;
        mouse(QEvent::MouseButtonPress, from, ms);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (double(i) / steps), ms += 10);
        mouse(QEvent::MouseButtonRelease, to, ms + 10, Qt::NoButton);
    }
    // A touch sequence is sent when its temporary dies at the end of the statement, so each line
    // is one event. Multiplying by i before dividing keeps the rounding from adding up, and the
    // last move lands exactly on the target.
    void fingerDrag(QPoint from, QPoint to, int steps = 8)
    {
        QTest::touchEvent(canvas.get(), touchScreen()).press(0, from);
        for (int i = 1; i <= steps; ++i)
            QTest::touchEvent(canvas.get(), touchScreen()).move(0, from + (to - from) * i / steps);
        QTest::touchEvent(canvas.get(), touchScreen()).release(0, to);
    }
    // The fingers stand 40 pixels apart, land together in one event and lift together in the next.
    // Nothing moves in between, which keeps this a tap and not a pinch.
    void fingerTap(int fingers)
    {
        // Each sequence is sent when the temporary ends.
        auto pressAll = [fingers](QTest::QTouchEventSequence&& sequence) {
            for (int i = 0; i < fingers; ++i)
                sequence.press(i, QPoint(200 + 40 * i, 300));
        };
        auto releaseAll = [fingers](QTest::QTouchEventSequence&& sequence) {
            for (int i = 0; i < fingers; ++i)
                sequence.release(i, QPoint(200 + 40 * i, 300));
        };
        pressAll(QTest::touchEvent(canvas.get(), touchScreen()));
        releaseAll(QTest::touchEvent(canvas.get(), touchScreen()));
    }
    // Gives an angle but no pixel distance, as a plain mouse wheel does. Qt counts in eighths of a
    // degree, so 120 is one notch of 15 degrees.
    void wheel(QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(canvas.get(), &event);
    }
    // Saving runs in the background, so counting the rows without waiting could miss the latest
    // stroke.
    qint64 storedStrokes()
    {
        await(controller->waitForSaves());
        return count("strokes");
    }

    // Declared ahead of the controller and the canvas, which refer to these objects, so that they
    // are destroyed after them.
    InkToolSettings settings;
    InkViewport viewport;
    // Shared with the canvas: a test sets the pen state here and the canvas reads it at the next
    // press.
    std::shared_ptr<TabletPenState> tabletPen = std::make_shared<TabletPenState>();
    std::unique_ptr<InkCanvasController> controller;
    std::unique_ptr<InkCanvas> canvas;
};

TEST_F(InkCanvasTest, AStylusDragIsOneStrokeRowWithItsPressures)
{
    penStroke({{{100, 100}, 0.25}, {{150, 120}, 0.5}, {{200, 140}, 0.75}});
    EXPECT_EQ(controller->undoStack().size(), 1u);
    ASSERT_EQ(storedStrokes(), 1);
    const SqlRows rows = query("SELECT points, tool, page_id, z_index FROM strokes");
    const QByteArray blob = rows.at(0, 0).toBytes();
    // 16 bytes for each point and 5 besides, so three points make 53.
    EXPECT_EQ(blob.size(), 16 * 3 + 5);
    const InkPoints points = decodeInkPoints(blob);
    ASSERT_EQ(points.size(), 3);
    // Exact comparison works because the coordinates and the pressures 0.25, 0.5 and 0.75 have
    // exact binary forms, so storing them loses nothing.
    EXPECT_EQ(points[0], (InkPoint{92, 92, 0.25, 0}));
    EXPECT_EQ(points[1], (InkPoint{142, 112, 0.5, 10}));
    EXPECT_EQ(points[2], (InkPoint{192, 132, 0.75, 20}));
    EXPECT_EQ(rows.at(0, 1).toText(), "pen");
    EXPECT_EQ(rows.at(0, 2).toText(), "p1");
    // The page was empty, so nextZIndex gave 1.
    EXPECT_EQ(rows.at(0, 3).toInteger(), 1);
    EXPECT_FALSE(canvas->activeAction().has_value());
}

TEST_F(InkCanvasTest, MouseDragPansWithThePenSetUpAndDrawsWithTheKeyboardSetUp)
{
    settings.applyInputSetup(InputSetup::pen);
    // At zoom 1 the whole page fits and there is nothing to pan, so the test zooms in first.
    zoomAt(viewport, QPointF(300, 400), 2);
    const QPointF pan = viewport.pan;
    mouseDrag({300, 400}, {200, 350});
    // The drag covers 100 by 50 pixels. Asking for 60 and 20 leaves room for the part that passes
    // before a pan sets in.
    EXPECT_LT(viewport.pan.x(), pan.x() - 60) << "the page followed the mouse";
    EXPECT_LT(viewport.pan.y(), pan.y() - 20);
    EXPECT_FALSE(viewport.interacting);
    EXPECT_TRUE(controller->undoStack().empty());

    // The tool and the set-up are as before; this report alone turns the same mouse drag from a
    // pan into a stroke.
    tabletPen->setDown(true); // the host saw the pen make this press
    mouseDrag({300, 400}, {200, 350});
    tabletPen->setDown(false);
    EXPECT_EQ(controller->strokes().size(), 1u);

    settings.applyInputSetup(InputSetup::keyboard); // without pen input the pen gives way to text
    // The set-up has just changed the current tool, so a drawing tool is chosen again before the
    // drag.
    settings.setCurrentTool(InkTool::highlighter);
    mouseDrag({300, 400}, {200, 350});
    ASSERT_EQ(controller->strokes().size(), 2u);
    // A mouse has no pressure of its own, so each point gets the middle value.
    for (const InkPoint& p : controller->strokes()[1]->points)
        EXPECT_EQ(p.pressure, 0.5);
    EXPECT_EQ(storedStrokes(), 2);
}

TEST_F(InkCanvasTest, FingersPanUnlessFingerDrawingIsOn)
{
    settings.applyInputSetup(InputSetup::touch);
    zoomAt(viewport, QPointF(300, 400), 2);
    const QPointF pan = viewport.pan;
    // Moves the finger by (-80, -70); as with the mouse, the check asks for about half to allow
    // for the start of the pan.
    fingerDrag({300, 400}, {220, 330});
    EXPECT_LT(viewport.pan.x(), pan.x() - 40);
    EXPECT_TRUE(controller->strokes().empty());

    settings.fingerDrawing = true;
    const QPointF before = viewport.pan;
    fingerDrag({300, 400}, {220, 330});
    // Exactly equal: while the finger draws, the view must not move at all.
    EXPECT_EQ(viewport.pan, before);
    ASSERT_EQ(controller->strokes().size(), 1u);
    EXPECT_EQ(storedStrokes(), 1);

    // fingerDrawing was left on, so a count that stays at 1 shows that the set-up overrules the
    // setting.
    settings.applyInputSetup(InputSetup::pen); // finger drawing needs the touch set-up
    fingerDrag({300, 400}, {220, 330});
    EXPECT_EQ(controller->strokes().size(), 1u);
}

TEST_F(InkCanvasTest, ControlWheelZoomsAboutTheCursorWithinLimits)
{
    const QPointF cursor(200, 300);
    const QPointF under = viewport.viewToPage(cursor);
    wheel(cursor, QPoint(0, 120), Qt::ControlModifier);
    // One notch counts as 60 pixels and 200 pixels scale by e, so the zoom becomes e to the 0.3,
    // about 1.35. The point under the cursor stays where it was.
    EXPECT_NEAR(viewport.zoom, std::exp(60.0 / 200), 1e-9);
    EXPECT_NEAR(viewport.pageToView(under).x(), cursor.x(), 1e-6);
    EXPECT_NEAR(viewport.pageToView(under).y(), cursor.y(), 1e-6);
    EXPECT_TRUE(viewport.interacting);
    // A wheel has no release event, so a timer ends the interaction; the loop runs until it has.
    EXPECT_TRUE(spinUntil([&] { return !viewport.interacting; })) << "200 ms after the last wheel step";
    // Far more notches than the limit needs: about eight reach zoom 10. The 60 notches down then
    // run well past zoom 1.
    for (int i = 0; i < 40; ++i)
        wheel(cursor, QPoint(0, 120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(viewport.zoom, 10);
    for (int i = 0; i < 60; ++i)
        wheel(cursor, QPoint(0, -120), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(viewport.zoom, 1);

    // At zoom 3 there is room on both axes, so the 60-pixel steps below are not cut short by the
    // pan limits.
    zoomAt(viewport, cursor, 3);
    QPointF pan = viewport.pan;
    wheel(cursor, QPoint(0, -120), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(viewport.pan.y(), pan.y() - 60) << "a notch down scrolls the page up";
    pan = viewport.pan;
    wheel(cursor, QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(viewport.pan.x(), pan.x() - 60) << "with Shift the vertical wheel pans sideways";
    EXPECT_DOUBLE_EQ(viewport.pan.y(), pan.y());
}

TEST_F(InkCanvasTest, TwoFingerTapUndoesAndThreeFingerTapRedoes)
{
    penStroke({{{100, 100}, 0.5}, {{200, 200}, 0.5}});
    ASSERT_EQ(storedStrokes(), 1);
    // The undo has to reach the database as well as the list, so the row count is checked after
    // the undo and after the redo.
    fingerTap(2);
    EXPECT_TRUE(controller->strokes().empty());
    EXPECT_EQ(controller->redoStack().size(), 1u);
    EXPECT_EQ(storedStrokes(), 0);
    fingerTap(3);
    EXPECT_EQ(controller->strokes().size(), 1u);
    EXPECT_EQ(storedStrokes(), 1);
    // Nothing is left to redo, but a four-finger tap read as a two-finger one would still undo the
    // stroke and show up here.
    fingerTap(4);
    EXPECT_EQ(controller->strokes().size(), 1u) << "four fingers do nothing";
}

TEST_F(InkCanvasTest, TapsNeitherUndoNorDrawOnAReadOnlyPage)
{
    penStroke({{{100, 100}, 0.5}, {{200, 200}, 0.5}});
    // The stroke comes from the editable canvas. The read-only one gets the same controller, so
    // its undo history is full and a tap would have something to undo.
    makeCanvas(true);
    EXPECT_FALSE(canvas->editable());
    fingerTap(2);
    EXPECT_EQ(controller->strokes().size(), 1u);
    zoomAt(viewport, QPointF(300, 400), 2);
    const QPointF pan = viewport.pan;
    // The pen moves 20, 50 and 100 pixels from its start, enough to get a pan going once the press
    // is treated as navigation.
    penStroke({{{300, 400}, 0.5}, {{280, 400}, 0.5}, {{250, 400}, 0.5}, {{200, 400}, 0.5}});
    EXPECT_EQ(controller->strokes().size(), 1u);
    EXPECT_LT(viewport.pan.x(), pan.x()) << "the pen moves the view instead";
}

TEST_F(InkCanvasTest, TheTextToolPlacesABoxAndTypingRecordsOneEdit)
{
    settings.setCurrentTool(InkTool::text);
    mouse(QEvent::MouseButtonPress, {208, 308}, 100);
    // Released 10 pixels from the press, which still counts as a tap. The box goes to the release
    // point: 218 - 8 = 210, not the 200 under the press.
    mouse(QEvent::MouseButtonRelease, {218, 308}, 150, Qt::NoButton);
    ASSERT_TRUE(controller->editedTextBox());
    EXPECT_DOUBLE_EQ(controller->editedTextBox()->x, 210);
    TextBoxEditor* editor = canvas->textEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The y is read from the box, since a new box is shifted up from the tap by part of its font
    // size. toPoint rounds as widget positions are whole pixels.
    EXPECT_EQ(editor->field()->geometry().translated(editor->pos()).topLeft(),
              viewport.pageToView({210, controller->editedTextBox()->y}).toPoint());
    QTest::keyClicks(editor->field(), "Hello");
    EXPECT_TRUE(controller->undoStack().empty()) << "typing records nothing yet";
    // Leaving the box: a text-tool tap elsewhere finishes it.
    mouse(QEvent::MouseButtonPress, {400, 700}, 300);
    mouse(QEvent::MouseButtonRelease, {400, 700}, 320, Qt::NoButton);
    EXPECT_FALSE(controller->editedTextBox());
    EXPECT_EQ(controller->undoStack().size(), 1u);
    await(controller->waitForSaves());
    EXPECT_EQ(scalar("SELECT body FROM page_texts").toText(), "Hello");
    // The commit happens at once, but the editor widget goes away later, from the event loop.
    EXPECT_TRUE(spinUntil([&] { return canvas->textEditor() == nullptr; }));
}

// 21 pixels between press and release are too many and 20 are still a tap, so the limit itself is
// included.
TEST_F(InkCanvasTest, ATextPressThatMovesTooFarPlacesNothing)
{
    settings.setCurrentTool(InkTool::text);
    mouse(QEvent::MouseButtonPress, {200, 300}, 100);
    mouse(QEvent::MouseButtonRelease, {221, 300}, 150, Qt::NoButton);
    EXPECT_FALSE(controller->editedTextBox());
    mouse(QEvent::MouseButtonPress, {200, 300}, 200);
    mouse(QEvent::MouseButtonRelease, {220, 300}, 250, Qt::NoButton);
    EXPECT_TRUE(controller->editedTextBox());
}

TEST_F(InkCanvasTest, DeleteAndMoveInTheEditor)
{
    auto box = std::make_shared<const PageTextBox>(
        PageTextBox{"t1", "p1", 100, 200, 200, "Old", InkTextFont::sans, 18, 0xFF1F1F1F, false});
    controller->setLoadedContent({}, {box}, {});
    settings.setCurrentTool(InkTool::text);
    // The press at view (120, 212) is page point (112, 204), inside the box whose corner is at
    // (100, 200).
    mouse(QEvent::MouseButtonPress, {120, 212}, 100);
    mouse(QEvent::MouseButtonRelease, {120, 212}, 120, Qt::NoButton);
    ASSERT_TRUE(controller->editedTextBox());
    TextBoxEditor* editor = canvas->textEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->toPlainText(), "Old");
    QWidget* handle = editor->moveHandle();
    // Sends straight to the handle, in the handle's own coordinates.
    auto send = [handle](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    // 220 pixels to the left of the press would put the box at 100 - 220 = -120, so this move
    // already meets the edge and the next one pushes on against it.
    send(QEvent::MouseMove, {-200, 20}, Qt::LeftButton);
    send(QEvent::MouseMove, {-400, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {-400, 20}, Qt::NoButton);
    EXPECT_EQ(controller->editedTextBox()->x, 0) << "the handle stops at the page's edge";
    editor->deleteButton()->click();
    EXPECT_TRUE(controller->textBoxes().empty());
    // Moving and deleting belong to one open edit, so there is a single step. It removes the box
    // as it was loaded, which is why undo restores x 100 and not the 0 it was dragged to.
    EXPECT_EQ(controller->undoStack().size(), 1u);
    controller->undoInkEdit();
    ASSERT_EQ(controller->textBoxes().size(), 1u);
    EXPECT_EQ(controller->textBoxes()[0]->x, 100) << "undo brings the box back where it was";
}

// Typing writes a draft after each pause, so a crash loses at most the pause; the drafts and
// the commit that ends typing share one row, and only the commit is an undo step.
TEST_F(InkCanvasTest, APauseInTypingWritesADraftThatTheCommitOverwrites)
{
    settings.setCurrentTool(InkTool::text);
    mouse(QEvent::MouseButtonPress, {208, 308}, 100);
    mouse(QEvent::MouseButtonRelease, {208, 308}, 150, Qt::NoButton);
    TextBoxEditor* editor = canvas->textEditor();
    ASSERT_NE(editor, nullptr);
    QTimer& draft = editor->draftTimer();
    EXPECT_EQ(draft.interval(), TextBoxEditor::kDraftDelayMs);
    QTest::keyClicks(editor->field(), "Hel");
    draft.setInterval(60000); // far from due, so a restart shows
    draft.start();
    EXPECT_TRUE(restartsTimer(draft, [&] { QTest::keyClicks(editor->field(), "l"); })) << "each key starts it over";
    // Runs the timer's work now, so the test doesn't wait for the real pause.
    ASSERT_TRUE(fireTimer(draft));
    await(controller->waitForSaves());
    EXPECT_EQ(scalar("SELECT body FROM page_texts").toText(), "Hell");
    EXPECT_TRUE(controller->undoStack().empty()) << "a draft is no undo step";
    EXPECT_TRUE(controller->editedTextBox()) << "and typing goes on";

    QTest::keyClicks(editor->field(), "o");
    // Leaves a second draft, "Hello", in the row, so the commit by Escape has the same text to
    // write and must still count as a change from before typing.
    ASSERT_TRUE(fireTimer(draft));
    QTest::keyClick(editor->field(), Qt::Key_Escape);
    EXPECT_FALSE(controller->editedTextBox()) << "Escape finishes the box";
    EXPECT_EQ(controller->undoStack().size(), 1u);
    await(controller->waitForSaves());
    EXPECT_EQ(count("page_texts"), 1);
    EXPECT_EQ(scalar("SELECT body FROM page_texts").toText(), "Hello");
    controller->undoInkEdit();
    await(controller->waitForSaves());
    EXPECT_EQ(count("page_texts"), 0) << "undoing the one step removes the box, drafts and all";
}

// A draft the end of typing takes back leaves the database as it was before typing.
TEST_F(InkCanvasTest, ADraftTakenBackByTheEndOfTypingLeavesTheStoredBox)
{
    struct Case {
        const char* name;
        bool stored; // typing into a stored box "Old", else into a new one
        const char* finalText;
        qint64 rows;
        const char* body;
    };
    for (const Case& c :
         {Case{"new box emptied", false, "", 0, nullptr}, Case{"stored box typed back", true, "Old", 1, "Old"}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one database, so the rows of the previous one are cleared first.
        exec("DELETE FROM page_texts");
        PageTextBox box{"t1", "p1", 100, 200, 200, "Old", InkTextFont::sans, 18, 0xFF1F1F1F, false};
        if (c.stored) {
            // Puts the box into the table without the controller, so it is stored already and
            // nothing enters the undo history.
            await(SqlInkPageStore(db).persistPageChanges(
                "p1", InkEdit{{}, {}, {std::make_shared<const PageTextBox>(box)}, {}, {}, {}}));
            controller->setLoadedContent({}, {std::make_shared<const PageTextBox>(box)}, {});
            // The second argument is the box as it was before typing, which the end of typing
            // compares against and goes back to. A new box has none and passes nullopt.
            controller->beginTextEdit(box, box);
        } else {
            controller->setLoadedContent({}, {}, {});
            box.body.clear();
            controller->beginTextEdit(box, std::nullopt);
        }
        ASSERT_TRUE(spinUntil([&] { return canvas->textEditor() != nullptr; }));
        TextBoxEditor* editor = canvas->textEditor();
        // Writes "Draft" or "OldDraft", different from the starting text in both cases, so the
        // draft really changes the table.
        editor->field()->setPlainText(editor->field()->toPlainText() + "Draft");
        ASSERT_TRUE(fireTimer(editor->draftTimer()));
        await(controller->waitForSaves());
        ASSERT_EQ(count("page_texts"), 1);
        // Back to the starting point: empty for the new box, "Old" for the stored one. Ending
        // there must take the draft out of the table and leave no undo step.
        editor->field()->setPlainText(QString::fromUtf8(c.finalText));
        editor->doneButton()->click();
        await(controller->waitForSaves());
        EXPECT_TRUE(controller->undoStack().empty());
        EXPECT_EQ(count("page_texts"), c.rows);
        if (c.body) {
            EXPECT_EQ(scalar("SELECT body FROM page_texts").toText(), QString::fromUtf8(c.body));
        }
        // The next case waits for an editor to appear, and a leftover from this one would satisfy
        // that wait too early.
        ASSERT_TRUE(spinUntil([&] { return canvas->textEditor() == nullptr; }));
    }
}

// Typing ends with a press outside the box and the canvas; the ink toolbar restyles the box
// being typed, so a press there keeps it open.
TEST_F(InkCanvasTest, APressOutsideTheCanvasFinishesTheBoxButOneOnTheToolbarKeepsIt)
{
    QWidget window;
    window.resize(900, 900);
    auto* outside = new QWidget(&window);
    // Starts at x 620, to the right of the 611-pixel canvas, so a click here can't reach the
    // canvas.
    outside->setGeometry(620, 0, 200, 200);
    auto* toolbar = new InkToolbar(&settings, &window);
    toolbar->setGeometry(620, 300, 270, 400);
    canvas->setParent(&window);
    // Locals are destroyed in reverse order, so this runs ahead of the window's destructor, also
    // when an ASSERT returns early. Without it both the window and the unique_ptr would delete the
    // canvas.
    auto release = qScopeGuard([&] { canvas.reset(); }); // before the window deletes it
    window.show();
    // Setting a new parent hides a widget, so the canvas has to be shown again.
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    settings.setCurrentTool(InkTool::text);
    mouse(QEvent::MouseButtonPress, {208, 308}, 100);
    mouse(QEvent::MouseButtonRelease, {208, 308}, 150, Qt::NoButton);
    ASSERT_NE(canvas->textEditor(), nullptr);
    QTest::keyClicks(canvas->textEditor()->field(), "Kept");
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(controller->editedTextBox()) << "the toolbar leaves the box open";
    // A sibling widget receives this click, not the canvas, so the canvas has to notice presses
    // elsewhere in the window to finish the box.
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(controller->editedTextBox());
    EXPECT_EQ(controller->undoStack().size(), 1u);
    await(controller->waitForSaves());
    EXPECT_EQ(scalar("SELECT body FROM page_texts").toText(), "Kept");
}

TEST_F(InkCanvasTest, ASecondFingerDropsTheStrokeAndAPenPressDropsAFingersStroke)
{
    settings.applyInputSetup(InputSetup::touch);
    settings.fingerDrawing = true;
    QTest::touchEvent(canvas.get(), touchScreen()).press(0, {200, 300});
    QTest::touchEvent(canvas.get(), touchScreen()).move(0, {260, 320});
    EXPECT_EQ(canvas->activeAction(), InkPointerAction::draw);
    // The first finger is already drawing when the second lands. The stroke is dropped instead of
    // finished, so the history stays empty.
    QTest::touchEvent(canvas.get(), touchScreen()).move(0, {262, 320}).press(1, {400, 300});
    EXPECT_FALSE(canvas->activeAction().has_value());
    QTest::touchEvent(canvas.get(), touchScreen()).release(0, {262, 320}).release(1, {400, 300});
    EXPECT_TRUE(controller->strokes().empty());
    EXPECT_TRUE(controller->undoStack().empty()) << "within 300 ms and unmoved: a two-finger tap, nothing to undo";

    QTest::touchEvent(canvas.get(), touchScreen()).press(0, {200, 300});
    QTest::touchEvent(canvas.get(), touchScreen()).move(0, {260, 320});
    // The finger is still down with a stroke in progress. The pen press cancels it and takes over,
    // and the finger's later events must not start another.
    penStroke({{{100, 500}, 0.5}, {{150, 520}, 0.5}});
    QTest::touchEvent(canvas.get(), touchScreen()).move(0, {300, 330}); // the resting hand draws nothing
    QTest::touchEvent(canvas.get(), touchScreen()).release(0, {300, 330});
    ASSERT_EQ(controller->strokes().size(), 1u);
    // 100 - 8: the pen went down at x 100, while the finger's stroke would start at 192.
    EXPECT_EQ(controller->strokes()[0]->points[0].x, 92) << "the pen's stroke";
}

TEST_F(InkCanvasTest, APenHeldStillSnapsItsStroke)
{
    tablet(QEvent::TabletPress, {100, 100}, 0.5, 1000);
    for (int i = 1; i <= 20; ++i)
        tablet(QEvent::TabletMove, QPointF(100 + 10 * i, 100 + (i % 2 ? 0.3 : -0.3)), 0.5, 1000 + 10 * i);
    // No further samples arrive while the loop spins, so the pen counts as resting and the hold
    // timer runs out.
    ASSERT_TRUE(spinUntil([&] { return controller->live.snappedKind.has_value(); }));
    EXPECT_EQ(controller->live.snappedKind, InkShapeKind::line);
    const std::vector<InkPoint> snapped = *controller->live.points;
    tablet(QEvent::TabletMove, {250, 180}, 0.5, 1300); // after the snap the pen only lifts
    tablet(QEvent::TabletRelease, {250, 180}, 0, 1400, Qt::NoButton);
    ASSERT_EQ(controller->strokes().size(), 1u);
    // The whole list must match: the late move to (250, 180) adds nothing, because
    // appendStrokePoint returns once snappedKind is set.
    EXPECT_EQ(std::vector<InkPoint>(controller->strokes()[0]->points.begin(), controller->strokes()[0]->points.end()),
              snapped);

    settings.shapeRecognition = false;
    tablet(QEvent::TabletPress, {100, 300}, 0.5, 2000);
    for (int i = 1; i <= 20; ++i)
        tablet(QEvent::TabletMove, QPointF(100 + 10 * i, 300), 0.5, 2000 + 10 * i);
    // The pen's rest ends now instead of after half a second, if it began at all.
    auto* hold = canvas->findChild<QTimer*>(QStringLiteral("inkHoldTimer"));
    ASSERT_NE(hold, nullptr);
    // The result is ignored, because with recognition off the timer may not be running. If it is,
    // firing it must not snap.
    fireTimer(*hold);
    drainEvents();
    EXPECT_FALSE(controller->live.snappedKind.has_value());
    tablet(QEvent::TabletRelease, {300, 300}, 0, 3000, Qt::NoButton);
    // One press and 20 moves; the release repeats the last position and adds none.
    EXPECT_EQ(controller->strokes()[1]->points.size(), 21);
}

TEST_F(InkCanvasTest, TheEraserEndErasesInOneUndoableStep)
{
    penStroke({{{100, 300}, 0.5}, {{300, 300}, 0.5}});
    penStroke({{{100, 500}, 0.5}, {{300, 500}, 0.5}});
    ASSERT_EQ(controller->strokes().size(), 2u);
    // In this mode touching a stroke removes all of it, so nothing is left of either line.
    settings.eraserMode = InkEraserMode::stroke;
    // Runs down x 200 from y 250 to 550 and so crosses both lines, at 300 and at 500.
    penStroke({{{200, 250}, 0.5}, {{200, 300}, 0.5}, {{200, 350}, 0.5}, {{200, 450}, 0.5}, {{200, 550}, 0.5}}, 9000,
              eraserDevice());
    EXPECT_TRUE(controller->strokes().empty());
    // Two strokes drawn and one erasing gesture. A step per erased stroke would make four, and the
    // single undo below would bring back just one.
    EXPECT_EQ(controller->undoStack().size(), 3u);
    EXPECT_EQ(storedStrokes(), 0);
    controller->undoInkEdit();
    EXPECT_EQ(controller->strokes().size(), 2u);
}

TEST_F(InkCanvasTest, PressesBeforeTheFirstLoadAreIgnored)
{
    // This controller never gets setLoadedContent, which is what marks a page as loaded.
    auto unloaded = std::make_unique<InkCanvasController>(
        "p2", std::make_shared<SqlInkPageStore>(db), settings, [] {}, [](std::exception_ptr) {});
    InkCanvasInputs inputs = canvas->inputs();
    inputs.controller = unloaded.get();
    inputs.page.id = "p2";
    canvas->setInputs(inputs);
    penStroke({{{100, 100}, 0.5}, {{200, 200}, 0.5}});
    EXPECT_TRUE(unloaded->strokes().empty());
    EXPECT_FALSE(unloaded->live.points.has_value());
    // The canvas keeps a raw pointer and outlives this local controller, so it is given the
    // fixture's one back before the test ends.
    inputs.controller = controller.get();
    canvas->setInputs(inputs);
    await(unloaded->waitForSaves());
}

TEST_F(InkCanvasTest, HoverAndCursorFollowTheTool)
{
    // A move with no button held is the pen hovering. The position is kept in canvas coordinates,
    // without the 8-pixel shift to the page.
    tablet(QEvent::TabletMove, {120, 130}, 0, 100, Qt::NoButton);
    EXPECT_EQ(canvas->hoverPosition(), QPointF(120, 130));
    tablet(QEvent::TabletPress, {120, 130}, 0.5, 110);
    EXPECT_FALSE(canvas->hoverPosition().has_value()) << "a press clears the hover";
    tablet(QEvent::TabletRelease, {120, 130}, 0, 120, Qt::NoButton);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    // No pointer event follows, so the cursor has to react to the change of the settings itself.
    settings.setCurrentTool(InkTool::text);
    EXPECT_EQ(canvas->cursor().shape(), Qt::IBeamCursor);
    settings.setCurrentTool(InkTool::hand);
    EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
    makeCanvas(true);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    tablet(QEvent::TabletMove, {120, 130}, 0, 200, Qt::NoButton);
    EXPECT_FALSE(canvas->hoverPosition().has_value()) << "no tool preview on a read-only page";
}

TEST_F(InkCanvasTest, APenStrokeStartedAtTheRulerEdgeFollowsIt)
{
    settings.setRulerVisible(true);
    // Shown for the first time, the ruler lies level across the page's centre (297.5, 421).
    const double edge = 421 + InkRuler::kHalfWidth; // its lower long edge, in page points
    // The 8 turns page points into canvas pixels. The samples lie 5 and 14 points outside the edge
    // and 9 inside it, and all must end up on it, so the first sample's catch holds for the whole
    // stroke.
    penStroke({{{200, edge + 8 + 5}, 0.5}, {{250, edge + 8 + 14}, 0.6}, {{300, edge + 8 - 9}, 0.7}});
    ASSERT_EQ(controller->strokes().size(), 1u);
    const InkPoints& points = controller->strokes()[0]->points;
    ASSERT_EQ(points.size(), 3);
    for (const InkPoint& p : points)
        EXPECT_NEAR(p.y, edge, 1e-9);
    // The ruler is level, so just y is moved to the edge and x stays 300 - 8.
    EXPECT_NEAR(points[2].x, 292, 1e-9);

    penStroke({{{200, 150}, 0.5}, {{250, 170}, 0.5}}); // far from the ruler: free
    // 170 - 8: the sample is stored where the pen was.
    EXPECT_EQ(controller->strokes()[1]->points[1].y, 162);
}

TEST_F(InkCanvasTest, AFingerMovesTheRulerAndTheWheelTurnsIt)
{
    settings.applyInputSetup(InputSetup::touch);
    settings.fingerDrawing = true; // even so, a finger on the ruler holds the ruler
    settings.setRulerVisible(true);
    canvas->repaint(); // places it
    const QPointF pan = viewport.pan;
    // Starts at page y 422, on the ruler around y 421. Moving by (40, 40) at scale 1 takes the
    // centre from (297.5, 421) to (337.5, 461).
    fingerDrag({300, 430}, {340, 470});
    EXPECT_EQ(settings.ruler().centre, QPointF(337.5, 461));
    EXPECT_TRUE(controller->strokes().empty());
    EXPECT_EQ(viewport.pan, pan);

    wheel({340, 470}, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(settings.ruler().angle, 0) << "one degree is within the snap to level";
    wheel({340, 470}, QPoint(0, -120), Qt::NoModifier);
    // Two notches make two degrees, although the first one showed 0. The turning has to add up
    // apart from the snapped angle, or single notches could not leave the level position.
    EXPECT_NEAR(settings.ruler().angle, 2 * M_PI / 180, 1e-9);
    EXPECT_EQ(viewport.pan, pan) << "the wheel over the ruler does not scroll";
    EXPECT_FALSE(viewport.interacting);
}

TEST_F(InkCanvasTest, ALassoSelectsAndADragMovesTheSelectionInOneStep)
{
    penStroke({{{100, 100}, 0.5}, {{150, 120}, 0.5}, {{200, 140}, 0.5}});
    settings.setCurrentTool(InkTool::lasso);
    // A loop around the whole stroke, which runs from (100, 100) to (200, 140) on the canvas. The
    // last point comes near the first without meeting it.
    mousePath({{80, 80}, {150, 70}, {250, 80}, {260, 150}, {250, 200}, {150, 210}, {80, 200}, {70, 140}, {80, 85}});
    ASSERT_TRUE(controller->selection().has_value());
    EXPECT_EQ(controller->selection()->strokeIds.size(), 1);
    // Pressed inside the selection, so the lasso drags it instead of starting a loop. The way from
    // (150, 120) to (250, 220) adds 100 to both coordinates, 92 to 192.
    mousePath({{150, 120}, {170, 140}, {200, 170}, {250, 220}});
    ASSERT_EQ(controller->strokes().size(), 1u);
    EXPECT_EQ(controller->strokes()[0]->points[0].x, 192);
    EXPECT_EQ(controller->strokes()[0]->points[0].y, 192);
    EXPECT_EQ(controller->undoStack().size(), 2u) << "the whole drag is one edit";
    EXPECT_TRUE(controller->selection().has_value()) << "the selection stays with the moved stroke";

    mousePath({{500, 700}, {505, 702}}); // a loop around nothing lets go
    EXPECT_FALSE(controller->selection().has_value());
}

TEST_F(InkCanvasTest, AMousePressIsJudgedByTheHostsReportOfThatVeryPress)
{
    // The tablet channel as the app installs it: each report sets the pen state the canvas reads.
    MethodChannel(QStringLiteral("varnelode/tablet"))
        .setSyncMethodCallHandler([pen = tabletPen](const MethodCall& call) {
            // Anything other than a bool counts as pen up. The handler holds its own shared
            // pointer, so the state lives as long as the handler can be called.
            pen->setDown(call.arguments.typeId() == QMetaType::Bool && call.arguments.toBool());
            return MethodResult::success();
        });
    settings.applyInputSetup(InputSetup::pen);
    // The platform's side of the messenger, so the report takes the same way through the channel
    // as one from the host.
    const MethodChannel host(Messenger::instance().hostEnd(), QStringLiteral("varnelode/tablet"));
    // The host sends its report as the press enters the window, so the press arrives with the
    // report still queued.
    host.invokeMethod(QStringLiteral("pointerDown"), true, {});
    // No event loop runs between the report and this press, so the canvas has to take in waiting
    // reports before it decides what the press does.
    mouseDrag({300, 400}, {200, 350});
    EXPECT_EQ(controller->strokes().size(), 1u) << "a pen working as a mouse draws from its first press";
    host.invokeMethod(QStringLiteral("pointerDown"), false, {});
    mouseDrag({300, 400}, {200, 350});
    EXPECT_EQ(controller->strokes().size(), 1u) << "and the real mouse after it pans";
}

// The canvas as the editor shows it: inside a window with the app's theme, away from the
// window's corner. What a grab of the window shows must be where the page's ink and text are.
class InkCanvasInWindowTest : public InkCanvasTest {
protected:
    // Not at the origin and different in x and y, so mixing up canvas and window coordinates or
    // the two axes shifts the picture visibly.
    static constexpr QPoint kCorner{40, 120};

    void SetUp() override
    {
        InkCanvasTest::SetUp();
        // The base canvas is a window of its own. placeCanvas builds the one under test later,
        // once the test has prepared the view.
        canvas.reset();
        settings.shapeRecognition = false; // no snap while a test holds the pen still
        window.resize(700, 1000);
        installAppTheme(&window, lightAppTheme());
    }
    void placeCanvas()
    {
        InkCanvasInputs inputs;
        inputs.controller = controller.get();
        inputs.settings = &settings;
        // Uses view and not the fixture's viewport, which the first canvas has already given a
        // size; a stored view must be restorable before that.
        inputs.viewport = &view;
        inputs.page = InkCanvasPage{"p1", PageBackground::blank, {595, 842}};
        canvas = std::make_unique<InkCanvas>(std::move(inputs), &window);
        canvas->setGeometry(QRect(kCorner, QSize(611, 858))); // fit scale 1
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        drainEvents();
    }
    QImage shot() { return window.grab().toImage(); }

    // Page points to window pixels.
    QRect toWindow(const QRectF& page) const
    {
        // Rounds outwards to whole pixels, so a thin line keeps all the pixels it touches.
        return QRectF(view.pageToView(page.topLeft()), view.pageToView(page.bottomRight()))
            .translated(kCorner)
            .toAlignedRect();
    }
    QRect pageInWindow() const
    {
        // Zoomed in, the page reaches past the canvas, so the part outside is cut off.
        return toWindow(QRectF(QPointF(0, 0), view.pageSize)) & QRect(kCorner, QSize(611, 858));
    }
    // Dark, colourless pixels: the page's ink and text (the theme's accent is dark but blue).
    static bool isInk(QColor p)
    {
        // Dark means that the brightest channel is below 110, colourless that the channels differ
        // by less than 30. The ink colour 0x1F1F1F has 31 in all three and passes.
        const int high = std::max({p.red(), p.green(), p.blue()});
        const int low = std::min({p.red(), p.green(), p.blue()});
        return high < 110 && high - low < 30;
    }
    static QRect inkBounds(const QImage& image, const QRect& area)
    {
        // Starts as a null rectangle and stays one when no ink is found, which callers test with
        // isEmpty. Uniting it with the first pixel gives just that pixel.
        QRect bounds;
        const QRect within = area & image.rect();
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x)
                if (isInk(image.pixelColor(x, y)))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }
    // Counts the ink pixels that no allowed rectangle contains, which catches drawing that lands
    // in the wrong place as well as in the right one.
    static int inkOutside(const QImage& image, const std::vector<QRect>& allowed)
    {
        int stray = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isInk(image.pixelColor(x, y)) &&
                    std::none_of(allowed.begin(), allowed.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    ++stray;
        return stray;
    }
    // What a page holds when it is opened again: a stroke and, just below it, a text box.
    void loadStrokeWithTextBelow()
    {
        // Eleven points from x 150 to 350 on the line y 300; the text box starts 10 points lower.
        std::vector<InkPoint> points;
        for (int i = 0; i <= 10; ++i)
            points.push_back(InkPoint{150.0 + 20 * i, 300, 0.5, qint64(10 * i)});
        InkStroke stroke;
        stroke.id = "s1";
        stroke.pageId = "p1";
        stroke.colorArgb = 0xFF1F1F1F;
        stroke.baseWidth = 3;
        stroke.penType = InkPenType::ballpoint;
        stroke.points = InkPoints(std::span<const InkPoint>(points));
        line = std::make_shared<const InkStroke>(std::move(stroke));
        box = std::make_shared<const PageTextBox>(
            PageTextBox{"t1", "p1", 150, 310, 250, "Written below", InkTextFont::sans, 18, 0xFF1F1F1F, false});
        controller->setLoadedContent({line}, {box}, {});
        drainEvents();
    }
    // The stroke and the box show where the page maps them, the box below the stroke, and
    // nothing dark anywhere else.
    void expectStrokeAboveTextBox(const QImage& image, std::vector<QRect> alsoAllowed = {})
    {
        const QRect strokeArea = toWindow(strokeBounds(*line)).adjusted(-3, -3, 3, 3);
        const QRect textArea = toWindow(textBoxRect(*controller, box)).adjusted(-3, -3, 3, 3);
        // Cut off at the top of the text area, so that letters close below the line can't pass for
        // the stroke.
        const QRect ink = inkBounds(image, strokeArea.adjusted(-1, 0, 1, 0) & QRect(0, 0, 700, textArea.top()));
        ASSERT_FALSE(ink.isEmpty()) << "the stroke is missing at " << strokeArea.x() << "," << strokeArea.y();
        // A rectangle without height marks the line the points lie on, and the middle of the drawn
        // ink has to fall on it.
        EXPECT_NEAR(ink.center().y(), toWindow(QRectF(150, 300, 200, 0)).center().y(), 1.5);
        EXPECT_GT(ink.width(), toWindow(QRectF(150, 300, 200, 0)).width() - 2);
        const QRect text = inkBounds(image, textArea);
        ASSERT_FALSE(text.isEmpty()) << "the text box is missing";
        EXPECT_GT(text.top(), ink.bottom()) << "the box was written below the stroke";
        alsoAllowed.push_back(strokeArea);
        alsoAllowed.push_back(textArea);
        EXPECT_EQ(inkOutside(image, alsoAllowed), 0) << "ink drawn away from its place";
    }

    // Parent of the canvas, which the fixture's unique_ptr owns as well. TearDown resets that
    // pointer before the window is destroyed, so the canvas is deleted once.
    QWidget window;
    InkViewport view;
    StrokePtr line;
    TextBoxPtr box;
};

TEST_F(InkCanvasInWindowTest, APageReopenedZoomedShowsInkAndTextWhereTheyWereWrittenAndSoDoesFitPage)
{
    // The page's centre, half of 595 x 842. At zoom 1.25 the page is wider and taller than the
    // canvas, so a wrong pan would shift what shows.
    view.restoreView(QPointF(297.5, 421), 1.25); // the stored view, before the canvas has a size
    placeCanvas();
    loadStrokeWithTextBelow();
    ASSERT_DOUBLE_EQ(view.zoom, 1.25);
    {
        SCOPED_TRACE("reopened at zoom 1.25");
        expectStrokeAboveTextBox(shot());
    }
    resetZoom(view); // "fit page"
    drainEvents();
    {
        SCOPED_TRACE("fit page");
        expectStrokeAboveTextBox(shot());
    }
}

TEST_F(InkCanvasInWindowTest, ALassoAroundAStrokeOfAReopenedZoomedPageSelectsItAndKeepsItShown)
{
    view.restoreView(QPointF(297.5, 421), 1.25);
    placeCanvas();
    loadStrokeWithTextBelow();
    const QImage before = shot();
    settings.setCurrentTool(InkTool::lasso);
    // A loop around the stroke that leaves the box out; canvas coordinates.
    const QPointF a = view.pageToView({130, 280}), b = view.pageToView({370, 306});
    mousePath({a, {b.x(), a.y()}, b, {a.x(), b.y()}, a + QPointF(0, 2)});
    ASSERT_TRUE(controller->selection().has_value()) << "the loop took the stroke";
    EXPECT_EQ(controller->selection()->strokeIds, QSet<QString>{"s1"});
    drainEvents();
    ASSERT_TRUE(canvas->selectionBar()->isVisible());
    // The action bar shows dark marks of its own, so its place in the window is left out of the
    // search for stray ink.
    const QRect bar = canvas->selectionBar()->geometry().translated(kCorner);
    {
        SCOPED_TRACE("after the lasso");
        expectStrokeAboveTextBox(shot(), {bar});
    }
    // What the window repaints after the lasso: only the part the loop and the frame cover.
    const QRect repainted = QRectF(a, b).translated(kCorner).toAlignedRect().adjusted(-30, -30, 30, 30);
    // Starts from the picture before the lasso and draws the repainted part over it, as the screen
    // does. A part painted with the wrong offset would leave the stroke broken or doubled.
    QImage partial = before;
    window.render(&partial, repainted.topLeft(), QRegion(repainted));
    SCOPED_TRACE("the lasso's area repainted");
    expectStrokeAboveTextBox(partial, {bar});
}

struct ViewCase {
    const char* name;
    double zoom;
    QPointF moveToolDrag; // a drag with the Move tool before drawing
};

TEST_F(InkCanvasInWindowTest, TheLiveStrokeAndTheStoredOneCoincideAndTheEraserCutsWhereItPasses)
{
    const ViewCase cases[] = {
        {"fit page", 1, {}},
        {"zoom 1.25", 1.25, {}},
        {"zoom 2, moved with the Move tool", 2, {-120, -200}},
    };
    placeCanvas();
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setLoadedContent({}, {}, {});
        resetZoom(view);
        // The middle of the 611 x 858 canvas, so the page's centre stays in place at each zoom.
        zoomAt(view, QPointF(305.5, 429), c.zoom);
        if (!c.moveToolDrag.isNull()) {
            settings.setCurrentTool(InkTool::hand);
            const QPointF pan = view.pan;
            mouseDrag({300, 500}, QPointF(300, 500) + c.moveToolDrag);
            // The drag values are negative, so this asks for at least 80 percent of the way: for
            // -120, a pan at least 96 pixels further left.
            EXPECT_LT(view.pan.x(), pan.x() + 0.8 * c.moveToolDrag.x()) << "the page followed the drag";
            EXPECT_LT(view.pan.y(), pan.y() + 0.8 * c.moveToolDrag.y());
        }
        settings.setCurrentTool(InkTool::pen);
        drainEvents();

        tablet(QEvent::TabletPress, {200, 400}, 0.5, 1000);
        for (int i = 1; i <= 10; ++i)
            tablet(QEvent::TabletMove, QPointF(200 + 20 * i, 400 + 8 * i), 0.5, 1000 + 10 * i);
        // Taken while the pen is still down, so it shows the live layer; the shot after the
        // release shows the stored stroke.
        const QRect live = inkBounds(shot(), pageInWindow());
        tablet(QEvent::TabletRelease, {400, 480}, 0, 1200, Qt::NoButton);
        ASSERT_EQ(controller->strokes().size(), 1u);
        drainEvents();
        const QImage stored = shot();
        const QRect ink = inkBounds(stored, pageInWindow());
        ASSERT_FALSE(live.isEmpty());
        ASSERT_FALSE(ink.isEmpty()) << "the stored stroke shows";
        EXPECT_NEAR(ink.left(), live.left(), 2);
        EXPECT_NEAR(ink.top(), live.top(), 2);
        EXPECT_NEAR(ink.right(), live.right(), 2);
        EXPECT_NEAR(ink.bottom(), live.bottom(), 2);
        EXPECT_EQ(inkOutside(stored, {live.adjusted(-2, -2, 2, 2)}), 0);

        // The stroke passes x 300 at y 400 + 8 * 5 = 440, and the eraser comes down x 300 across
        // it.
        penStroke({{{300, 380}, 0.5}, {{300, 420}, 0.5}, {{300, 460}, 0.5}, {{300, 500}, 0.5}}, 3000, eraserDevice());
        drainEvents();
        const QImage erased = shot();
        // A strip 9 pixels wide around the eraser's path. The stroke's outer ends must keep their
        // places, as checked below, so the cut takes out just the middle.
        EXPECT_TRUE(inkBounds(erased, QRect(kCorner + QPoint(296, 380), QSize(9, 120))).isEmpty())
            << "cut where the eraser passed";
        const QRect rest = inkBounds(erased, pageInWindow());
        EXPECT_NEAR(rest.left(), ink.left(), 2);
        EXPECT_NEAR(rest.right(), ink.right(), 2);
        EXPECT_EQ(inkOutside(erased, {ink.adjusted(-2, -2, 2, 2)}), 0);
    }
}

TEST_F(InkCanvasInWindowTest, TypedTextShowsInTheEditorWhereThePageThenDrawsIt)
{
    placeCanvas();
    settings.setCurrentTool(InkTool::text);
    mouse(QEvent::MouseButtonPress, {208, 308}, 100);
    mouse(QEvent::MouseButtonRelease, {208, 308}, 150, Qt::NoButton);
    TextBoxEditor* editor = canvas->textEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->field(), "Hello");
    drainEvents();
    const QRect field = editor->field()->geometry().translated(editor->pos() + kCorner);
    // The blinking caret is dark as well and would widen the bounds.
    editor->field()->setCursorWidth(0); // the text alone
    const QRect typed = inkBounds(shot(), field);
    ASSERT_GT(typed.width(), 20) << "the field shows what is typed, in the box's colour";
    editor->doneButton()->click();
    ASSERT_TRUE(spinUntil([&] { return canvas->textEditor() == nullptr; }));
    ASSERT_EQ(controller->textBoxes().size(), 1u);
    // Searches 6 pixels beyond the field, so text that the page draws slightly off is measured
    // whole and not clipped to look right.
    const QRect drawn = inkBounds(shot(), field.adjusted(-6, -6, 6, 6));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_NEAR(drawn.left(), typed.left(), 2);
    EXPECT_NEAR(drawn.top(), typed.top(), 2);
    EXPECT_NEAR(drawn.right(), typed.right(), 2);
    EXPECT_NEAR(drawn.bottom(), typed.bottom(), 2);
}

TEST(PlaybackTaps, ATapOnALinkedStrokePlaysFromTwoSecondsBeforeIt)
{
    using namespace std::chrono_literals;
    // Builds a level stroke 40 points long at y 100, starting at x.
    const auto stroke = [](QString recording, std::chrono::microseconds at, double x) {
        InkStroke s;
        s.baseWidth = 2;
        s.points = InkPoints{{x, 100, 0.5, 0}, {x + 40, 100, 0.5, 4}};
        if (!recording.isEmpty())
            s.audioLink = StrokeAudioLink{recording, at};
        return std::make_shared<const InkStroke>(s);
    };
    // Later strokes lie on top. The last covers the first at x 100, so a tap there takes its 40 s
    // and plays from 38 s, not from the 8 s of the one below.
    const std::vector<StrokePtr> strokes{stroke("r1", 10s, 100), stroke("r1", 1s, 300), stroke("r2", 30s, 500),
                                         stroke(QString(), 0s, 700), stroke("r1", 40s, 100)};
    const struct {
        QPointF at;
        std::optional<std::chrono::microseconds> target;
    } cases[] = {
        {{120, 100}, 38s},          // the topmost of two overlapping linked strokes
        {{320, 104}, 0s},           // linked at 1 s: not before the start
        {{520, 100}, std::nullopt}, // another recording's stroke
        {{720, 100}, std::nullopt}, // not linked
        {{120, 160}, std::nullopt}, // beside every stroke
    };
    // The tap tolerance is 8: (320, 104) is 4 points off its stroke and still hits, (120, 160) is
    // 60 off and misses. For the link at 1 s, going back two seconds gives -1 s, which is raised
    // to 0.
    for (const auto& c : cases)
        EXPECT_EQ(playbackTapTarget(strokes, QStringLiteral("r1"), c.at, 8), c.target) << c.at.x() << "," << c.at.y();
}

} // namespace
} // namespace brivane::testing
