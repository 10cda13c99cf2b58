// The page controller: edits, undo and redo, their saves in edit order (also when a save is
// slow or fails), text editing, photos and the selection.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::FakeInkPageStore;

// Each test changes an InkCanvasController directly or through the shared InkToolSettings, then
// checks what the canvas shows. That state is current as soon as the call returns, while the saves
// behind it run later against a fake page store. A test therefore awaits waitForSaves() before it
// reads the store's log, where "page:+a -a" means stroke a was added and its old value removed in
// one save. The fixture counts successful saves and collects error texts through the controller's
// callbacks. Small builders supply strokes, edits and text boxes, all on the page "page" that the
// controller is opened for.
StrokePtr stroke(const QString& id, qint64 z = 0,
                 std::initializer_list<InkPoint> points = {{10, 10, 0.5, 0}, {20, 30, 0.5, 5}})
{
    InkStroke s;
    s.id = id;
    s.pageId = "page";
    s.zIndex = z;
    s.baseWidth = 4;
    s.colorArgb = 0xFF000000;
    s.points = InkPoints(points);
    return std::make_shared<const InkStroke>(s);
}

// Fills in the added side alone, so undoing such an edit takes the stroke away again and the store
// logs it as "-id".
InkEdit adding(StrokePtr s)
{
    InkEdit edit;
    edit.strokesAdded.push_back(std::move(s));
    return edit;
}

// Font, size, weight and colour keep the defaults of PageTextBox. A test that cares about the
// style sets it on the returned box.
PageTextBox textBox(const QString& id, const QString& body)
{
    PageTextBox box;
    box.id = id;
    box.pageId = "page";
    box.x = 50;
    box.y = 60;
    box.width = 200;
    box.body = body;
    return box;
}

// Keeps the order in which the controller holds the strokes, so a comparison with a list checks
// the stacking order as well as the content.
QStringList strokeIds(const InkCanvasController& controller)
{
    QStringList ids;
    for (const auto& s : controller.strokes())
        ids << s->id;
    return ids;
}

// The leading :: is needed: inside brivane the plain name testing finds brivane::testing, which
// holds the project's own helpers, not GoogleTest. Members are built from top to bottom and
// destroyed in reverse, so the controller comes last: the store, settings and counters it uses
// exist before it and outlive it.
class ControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    int saved = 0;
    QStringList errors;
    int nextId = 0;
    // The callbacks capture the fixture, which is why the counters stand above this member.
    // Generated ids run id-1, id-2 and so on, which keeps them unique and repeatable within a
    // test.
    InkCanvasController controller{"page",
                                   store,
                                   settings,
                                   [this] { ++saved; },
                                   [this](std::exception_ptr error) {
                                       // An exception_ptr gives no access to its message, so the
                                       // error has to be thrown again and caught to read what().
                                       try {
                                           std::rethrow_exception(error);
                                       } catch (const std::exception& e) {
                                           errors << e.what();
                                       }
                                   },
                                   {},
                                   [this] { return QStringLiteral("id-%1").arg(++nextId); }};

    // Runs the controller's pending saves to their end. Without it a test would read the store's
    // log while saves are still outstanding.
    void waitForSaves() { brivane::testing::await(controller.waitForSaves()); }
};

TEST_F(ControllerTest, EditsUndoAndRedoAreSavedInEditOrderWhenTheFirstSaveIsSlow)
{
    // Delays the very first save, counted from 0. If saves ran side by side, the four later ones
    // could overtake it and the log would come out in another order.
    store->slowCall = 0;
    controller.recordInkEdit(adding(stroke("a")));
    controller.recordInkEdit(adding(stroke("b")));
    controller.undoInkEdit();
    controller.redoInkEdit();
    controller.undoInkEdit();
    // The screen shows every edit at once, long before the saves have run.
    EXPECT_EQ(strokeIds(controller), QStringList{"a"});
    // From here on the store is checked: five finished saves in the order of the calls, with no
    // more than one running at a time.
    waitForSaves();
    EXPECT_EQ(store->finished, (QStringList{"page:+a", "page:+b", "page:-b", "page:+b", "page:-b"}));
    EXPECT_EQ(store->maxRunning, 1);
    // Undo and redo are saves of their own: two recorded edits, two undos and one redo make five.
    EXPECT_EQ(saved, 5);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ControllerTest, UndoAndRedoMoveEditsBetweenStacksAndANewEditDropsRedo)
{
    const StrokePtr a = stroke("a");
    controller.recordInkEdit(adding(a));
    controller.undoInkEdit();
    EXPECT_TRUE(controller.strokes().empty());
    // An assertion that stops the test, because the lines below rely on there being something to
    // redo and then index the stroke list.
    ASSERT_EQ(controller.redoStack().size(), 1u);
    controller.redoInkEdit();
    ASSERT_EQ(controller.strokes().size(), 1u);
    // Compares pointers, so a redo that put back an equal copy would fail here.
    EXPECT_EQ(controller.strokes()[0], a); // the same stroke under the same id
    controller.undoInkEdit();
    // Stroke a has just been undone and waits on the redo stack. Recording b must drop it, or a
    // redo could bring back an edit from an abandoned branch.
    controller.recordInkEdit(adding(stroke("b")));
    EXPECT_TRUE(controller.redoStack().empty());
    controller.undoInkEdit();
    controller.undoInkEdit(); // empty stack: nothing
    EXPECT_TRUE(controller.strokes().empty());
    waitForSaves();
}

TEST_F(ControllerTest, AnEditAppliedLiveTellsTheListenersThatUndoIsPossible)
{
    // The eraser changes the page while it moves and hands the whole gesture over at the end:
    // the undo button learns of it only through that last notification.
    int notified = 0;
    controller.addListener([&] { ++notified; });
    // Unlike recordInkEdit, this call is meant for changes the canvas already shows, yet it must
    // still notify once and leave one undo step for the whole gesture.
    controller.pushAppliedEdit(adding(stroke("a")));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(controller.undoStack().size(), 1u);
    waitForSaves();
}

TEST_F(ControllerTest, AFailedSaveIsReportedKeptAndWrittenBeforeLaterEdits)
{
    // A moved stroke: the old value removed, the new one added under the same id.
    const StrokePtr before = stroke("a");
    // Loading puts content on the canvas without saving it. The log checks below depend on this:
    // it is still empty after the failed save.
    controller.setLoadedContent({before}, {}, {});
    InkEdit move;
    // The same id stands on both sides of the edit. The new value has to survive, so the removal
    // must not take out the stroke that was just added.
    move.strokesRemoved.push_back(before);
    move.strokesAdded.push_back(stroke("a", 0, {{40, 40, 0.5, 0}, {50, 60, 0.5, 5}}));
    // One failure is enough for the first attempt at the move. The next attempt, made ahead of
    // stroke b, gets through.
    store->failuresLeft = 1;
    controller.recordInkEdit(move);
    waitForSaves();
    EXPECT_EQ(errors, QStringList{"disk full"});
    EXPECT_TRUE(store->finished.isEmpty());
    EXPECT_EQ(controller.failedSaveCount(), 1);
    EXPECT_EQ(controller.strokes()[0]->points[0].x, 40); // the canvas keeps the change

    // A new edit also triggers another attempt at the kept one. The move has to reach the store
    // first, since later edits may build on it.
    controller.recordInkEdit(adding(stroke("b")));
    waitForSaves();
    EXPECT_EQ(store->finished, (QStringList{"page:+a -a", "page:+b"}));
    EXPECT_EQ(controller.failedSaveCount(), 0);
    // Still the one error from the first attempt: the successful second attempt adds none.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ControllerTest, RetryFailedSavesWritesTheKeptEdit)
{
    // Covers the first save and the first retry. Both report an error, which makes two, and the
    // second retry then succeeds.
    store->failuresLeft = 2;
    controller.recordInkEdit(adding(stroke("a")));
    waitForSaves();
    controller.retryFailedSaves();
    waitForSaves();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(store->finished.isEmpty());
    controller.retryFailedSaves();
    waitForSaves();
    EXPECT_EQ(store->finished, QStringList{"page:+a"});
}

TEST_F(ControllerTest, StrokesStaySortedAndBoundsAreCachedPerStrokeObject)
{
    const StrokePtr high = stroke("high", 5);
    const StrokePtr low = stroke("low", 1);
    controller.setCanvasStrokes({high, low});
    // Given as z 5 then z 1, the strokes come back in ascending z, lowest first.
    EXPECT_EQ(strokeIds(controller), (QStringList{"low", "high"}));
    // The points span (10, 10) to (20, 30), and a pen stroke of width 4 adds 3 on every side,
    // giving (7, 7) to (23, 33).
    EXPECT_EQ(controller.boundsOf(low), QRectF(QPointF(7, 7), QPointF(23, 33)));
    // Another object under the same id is measured again, not served from the cache.
    const StrokePtr moved = stroke("low", 1, {{100, 100, 0.5, 0}});
    // Asked before the new object is on the canvas, while the old "low" with its cached bounds
    // still is. A cache keyed by id would return the old rectangle.
    EXPECT_EQ(controller.boundsOf(moved), strokeBounds(*moved));
    controller.setCanvasStrokes({high, moved});
    EXPECT_EQ(controller.boundsOf(moved), QRectF(QPointF(97, 97), QPointF(103, 103)));
}

TEST_F(ControllerTest, AnEditRemovingAMissingIdRemovesNothing)
{
    controller.recordInkEdit(adding(stroke("a")));
    InkEdit edit;
    // The canvas holds no stroke "ghost", so the removal has no match. Stroke a must stay,
    // although it is the one stroke there.
    edit.strokesRemoved.push_back(stroke("ghost"));
    controller.recordInkEdit(edit);
    EXPECT_EQ(strokeIds(controller), QStringList{"a"});
    waitForSaves();
}

// The ratio is width divided by height. The expected rectangle is in page coordinates, for a page
// of 595 by 842.
struct PhotoCase {
    double ratio;
    QRectF expected;
};

TEST_F(ControllerTest, PhotosAreCentredAndSizedByAspectRatio)
{
    // A photo takes 60 % of the page width, 0.6 * 595 = 357, and ratio 2 makes it 178.5 high with
    // its top at (842 - 178.5) / 2 = 331.75. Ratio 0.25 would need a height of 1428, so the height
    // stops at half the page, 421, and the width shrinks to 105.25. NaN and negative ratios count
    // as 1, which gives a square.
    const std::vector<PhotoCase> cases{
        {2, QRectF(119, 331.75, 357, 178.5)},
        {0.25, QRectF((595 - 105.25) / 2, (842 - 421) / 2.0, 105.25, 421)},
        {std::nan(""), QRectF(119, 242.5, 357, 357)},
        {-3, QRectF(119, 242.5, 357, 357)},
    };
    for (const PhotoCase& c : cases) {
        controller.addImageElement("asset", QSizeF(595, 842), c.ratio);
        // The newest photo gets the highest z, so it is the last one in the list.
        const ImagePtr image = controller.images().back();
        EXPECT_EQ(image->rect(), c.expected) << c.ratio;
    }
    // Adding a photo switches to the lasso and selects it, ready to be moved. After four photos
    // the selection holds just the newest.
    EXPECT_EQ(settings.tool, InkTool::lasso);
    ASSERT_TRUE(controller.selection());
    EXPECT_EQ(controller.selection()->imageIds, QSet<QString>{controller.images().back()->id});
    EXPECT_EQ(controller.selection()->bounds, controller.images().back()->rect());
    EXPECT_EQ(controller.images().front()->zIndex, 1);
    EXPECT_EQ(controller.images().back()->zIndex, 4);
    waitForSaves();
    EXPECT_EQ(store->finished.size(), 4);
}

TEST_F(ControllerTest, NextImageZFollowsTheLastImage)
{
    EXPECT_EQ(controller.nextImageZ(), 1);
    auto image = [](const char* id, qint64 z) {
        return std::make_shared<const PageImageElement>(PageImageElement{id, "page", "asset", 0, 0, 10, 10, z});
    };
    // Handed over out of order on purpose: taking the last element as given would yield 1 + 1 = 2,
    // while the topmost image calls for 4 + 1 = 5.
    controller.setLoadedContent({}, {}, {image("b", 4), image("a", 1)});
    EXPECT_EQ(controller.nextImageZ(), 5);
}

TEST_F(ControllerTest, TypingIntoANewBoxAndLeavingItBlankRecordsNothing)
{
    settings.setCurrentTool(InkTool::text);
    // The second argument is the box as it was before editing, and nullopt marks a new one. A body
    // of spaces and line breaks counts as blank.
    controller.beginTextEdit(textBox("t", "   \n"), std::nullopt);
    controller.commitPendingTextEdit();
    EXPECT_TRUE(controller.undoStack().empty());
    EXPECT_FALSE(controller.editedTextBox());
}

TEST_F(ControllerTest, BlankingAnExistingBoxRemovesItAndUndoBringsItBack)
{
    const auto stored = std::make_shared<const PageTextBox>(textBox("t", "hello"));
    controller.setLoadedContent({}, {stored}, {});
    settings.setCurrentTool(InkTool::text);
    // With an earlier value given, an empty body means deletion. The edit keeps that earlier
    // value, which is how undo can restore "hello".
    controller.beginTextEdit(textBox("t", ""), *stored);
    controller.commitPendingTextEdit();
    EXPECT_TRUE(controller.textBoxes().empty());
    controller.undoInkEdit();
    ASSERT_EQ(controller.textBoxes().size(), 1u);
    EXPECT_EQ(controller.textBoxes()[0]->body, "hello");
    waitForSaves();
    EXPECT_EQ(store->finished, (QStringList{"page:-t", "page:+t"}));
}

TEST_F(ControllerTest, TextStyleChangesWhileTypingAreOneStepWhenTheToolChanges)
{
    settings.setCurrentTool(InkTool::text);
    controller.beginTextEdit(textBox("t", "notes"), std::nullopt);
    // The box being typed takes the new size at once, but no undo step arises yet. Otherwise each
    // style change would have to be undone separately.
    settings.changeToolSettings([](InkToolSettings& s) { s.textSize = 30; });
    ASSERT_TRUE(controller.editedTextBox());
    EXPECT_EQ(controller.editedTextBox()->fontSize, 30);
    EXPECT_TRUE(controller.undoStack().empty());
    // Leaving the text tool commits the box, so the typing and the restyling end up in a single
    // step.
    settings.setCurrentTool(InkTool::pen);
    ASSERT_EQ(controller.undoStack().size(), 1u);
    ASSERT_EQ(controller.textBoxes().size(), 1u);
    EXPECT_EQ(controller.textBoxes()[0]->fontSize, 30);
    waitForSaves();
}

TEST_F(ControllerTest, OnlyAChangeOfTheTextStyleRestylesTheBoxBeingTyped)
{
    settings.setCurrentTool(InkTool::text);
    PageTextBox large = textBox("t", "notes");
    large.fontSize = 200; // scaled beyond the tool's limit of 72
    controller.beginTextEdit(large, std::nullopt);
    // The ruler is a tool setting too, but not part of the text style. Restyling on any settings
    // change would shrink the box from 200 to the tool's size here.
    settings.setRulerVisible(true);
    ASSERT_TRUE(controller.editedTextBox());
    EXPECT_EQ(controller.editedTextBox()->fontSize, 200);
    // Flips the flag instead of setting it, so that it is a real change whatever the default. The
    // whole style is then applied, so the size follows the tool as well.
    settings.changeToolSettings([](InkToolSettings& s) { s.textBold = !s.textBold; });
    EXPECT_EQ(controller.editedTextBox()->bold, settings.textBold);
    EXPECT_EQ(controller.editedTextBox()->fontSize, settings.textSize);
    controller.commitPendingTextEdit();
    waitForSaves();
}

TEST_F(ControllerTest, AnUnchangedExistingBoxRecordsNothing)
{
    const auto stored = std::make_shared<const PageTextBox>(textBox("t", "same"));
    controller.setLoadedContent({}, {stored}, {});
    // The edited box equals its earlier value, so there is no edit to take and no empty undo step.
    controller.beginTextEdit(*stored, *stored);
    EXPECT_FALSE(controller.takePendingTextEdit());
}

TEST_F(ControllerTest, LeavingTheLassoClearsTheSelection)
{
    settings.setCurrentTool(InkTool::lasso);
    const StrokePtr a = stroke("a");
    controller.setCanvasStrokes({a});
    int selectionChanges = 0;
    controller.selectionNotifier().addListener([&] { ++selectionChanges; });
    controller.setSelection({a}, {}, {});
    EXPECT_EQ(controller.selection()->bounds, QRectF(QPointF(7, 7), QPointF(23, 33)));
    settings.setCurrentTool(InkTool::pen);
    EXPECT_FALSE(controller.selection());
    // One notification for setting the selection and one for clearing it when the tool changes.
    EXPECT_EQ(selectionChanges, 2);
}

TEST_F(ControllerTest, TheLiveStrokeIsAStrokeOfThisPageWithoutAnId)
{
    // With no points yet there is no live stroke, so the result is empty and not a stroke without
    // points.
    EXPECT_FALSE(controller.liveStrokeOf());
    controller.live.points = std::vector<InkPoint>{{1, 2, 0.5, 0}, {3, 4, 0.5, 9}};
    controller.live.tool = InkTool::highlighter;
    controller.live.width = 14;
    controller.live.colorArgb = 0x80FFFF00;
    const std::optional<InkStroke> live = controller.liveStrokeOf();
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->id.isEmpty());
    EXPECT_EQ(live->pageId, "page");
    EXPECT_EQ(live->zIndex, 0);
    EXPECT_EQ(live->tool, InkTool::highlighter);
    EXPECT_EQ(live->points.size(), 2);
    // A highlighter of width 14 reaches 7 beyond its points: 1 - 7 = -6 on the left and 4 + 7 = 11
    // at the bottom.
    EXPECT_EQ(strokeBounds(*live), QRectF(QPointF(-6, -5), QPointF(10, 11)));
}

TEST_F(ControllerTest, DisposalSavesTheTypedBoxWithoutAnUndoStep)
{
    settings.setCurrentTool(InkTool::text);
    controller.beginTextEdit(textBox("t", "last words"), std::nullopt);
    // Text still being typed has to reach the store at disposal. The save is only queued here, and
    // waitForSaves() still works afterwards to see it through.
    controller.dispose();
    EXPECT_TRUE(controller.undoStack().empty());
    controller.setLoadedContent({stroke("late")}, {}, {}); // a load finishing after disposal
    EXPECT_TRUE(controller.strokes().empty());
    waitForSaves();
    EXPECT_EQ(store->finished, QStringList{"page:+t"});
}

} // namespace
} // namespace brivane
