// Stroke capture on a page controller: what a stroke keeps of its samples, the shape snap, and
// that a finished stroke is exactly one undoable edit while a cancelled one leaves no trace.

#include "app/ink/canvas/stroke_capture.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using namespace std::chrono_literals;
using testing::FakeInkPageStore;

// A stroke as the page would already hold it, built complete and shared as const. Callers choose
// just the id and z-index; the rest is fixed filler.
StrokePtr storedStroke(const QString& id, qint64 z)
{
    InkStroke s;
    s.id = id;
    s.pageId = "page";
    s.zIndex = z;
    s.baseWidth = 2;
    s.points = InkPoints{{300, 300, 0.5, 0}, {310, 320, 0.5, 4}};
    return std::make_shared<const InkStroke>(s);
}

class StrokeCaptureTest : public ::testing::Test {
protected:
    // Gives the controller an empty loaded page before the test body runs. Tests that need
    // existing strokes call setLoadedContent() again with their own.
    void SetUp() override { controller.setLoadedContent({}, {}, {}); }
    // Runs before the fixture's members are destroyed, so saves started by the test finish while
    // the controller and the store still exist.
    void TearDown() override { brivane::testing::await(controller.waitForSaves()); }

    // The store and settings are declared before the controller because its initialiser uses both,
    // and members are initialised in declaration order.
    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    InkCanvasController controller{"page", store, settings, {}, {}};
};

TEST_F(StrokeCaptureTest, SamplesBecomeOneUndoableStroke)
{
    int overlay = 0;
    int page = 0;
    controller.overlayNotifier().addListener([&] { ++overlay; });
    controller.addListener([&] { ++page; });
    // Times are absolute and the stroke keeps them relative to this pen-down: 1'007'900 -
    // 1'000'000 = 7'900 us, stored as 7 ms, and the last sample becomes 16 ms.
    beginStroke(controller, settings, {10, 10}, 1'000'000us, 0.2);
    appendStrokePoint(controller, {20, 10}, 1'007'900us, 0.4);
    appendStrokePoint(controller, {30, 10}, 1'016'000us, 0.6);
    // Pen-down counts as a sample too: one notification from beginStroke() and one from each of
    // the two appended points.
    EXPECT_EQ(overlay, 3);
    EXPECT_EQ(page, 0) << "samples repaint only the live layer";
    finishActiveStroke(controller);
    ASSERT_EQ(controller.strokes().size(), 1u);
    const InkStroke& s = *controller.strokes()[0];
    ASSERT_EQ(s.points.size(), 3);
    EXPECT_EQ(s.points[1], (InkPoint{20, 10, 0.4, 7})) << "times are truncated to whole milliseconds";
    EXPECT_EQ(s.points[2].timeMs, 16);
    EXPECT_EQ(s.tool, InkTool::pen);
    EXPECT_EQ(s.colorArgb, settings.penColor);
    EXPECT_EQ(s.baseWidth, settings.penWidth);
    EXPECT_EQ(s.zIndex, 1);
    EXPECT_FALSE(s.id.isEmpty());
    EXPECT_EQ(s.pageId, "page");
    EXPECT_EQ(controller.undoStack().size(), 1u);
    EXPECT_FALSE(controller.live.points.has_value());
    // Finishing tells the page's listeners once, however many samples the stroke holds.
    EXPECT_EQ(page, 1);
}

TEST_F(StrokeCaptureTest, NearDuplicateAndEarlySamples)
{
    beginStroke(controller, settings, {0, 0}, 5'000us, 0.5);
    // The distance is measured on both axes together: sqrt(0.005² + 0.005²) is about 0.007, so the
    // point is under the limit.
    appendStrokePoint(controller, {0.005, 0.005}, 6'000us, 0.5); // closer than 0.01: dropped
    appendStrokePoint(controller, {0, 0.01}, 7'000us, 0.5);      // exactly 0.01 away: kept
    appendStrokePoint(controller, {1, 0}, 4'000us, 0.5);         // stamped before pen-down
    // The three are pen-down, the point exactly at the limit and the early one. An odd timestamp
    // does not cost a sample its place.
    ASSERT_EQ(controller.live.points->size(), 3u);
    EXPECT_EQ((*controller.live.points)[1].timeMs, 2);
    // 4'000 - 5'000 us would be -1 ms; the time is held at 0 instead of going negative.
    EXPECT_EQ((*controller.live.points)[2].timeMs, 0);
    cancelActiveStroke(controller);
}

TEST_F(StrokeCaptureTest, ATapIsAOnePointStroke)
{
    beginStroke(controller, settings, {40, 50}, 0us, 0.5);
    finishActiveStroke(controller);
    ASSERT_EQ(controller.strokes().size(), 1u);
    EXPECT_EQ(controller.strokes()[0]->points.size(), 1);
}

// The pen type and line style are set to non-default values first, so the fountain and solid
// results show that the settings were ignored rather than merely left at their defaults.
TEST_F(StrokeCaptureTest, HighlighterIgnoresThePenStyle)
{
    settings.tool = InkTool::highlighter;
    settings.penType = InkPenType::marker;
    settings.lineStyle = InkLineStyle::dotted;
    beginStroke(controller, settings, {10, 10}, 0us, 0.5);
    appendStrokePoint(controller, {50, 10}, 1000us, 0.5);
    finishActiveStroke(controller);
    const InkStroke& s = *controller.strokes()[0];
    EXPECT_EQ(s.tool, InkTool::highlighter);
    EXPECT_EQ(s.penType, InkPenType::fountain);
    EXPECT_EQ(s.lineStyle, InkLineStyle::solid);
    EXPECT_EQ(s.colorArgb, settings.highlighterColor);
    EXPECT_EQ(s.baseWidth, settings.highlighterWidth);
}

TEST_F(StrokeCaptureTest, CancelLeavesNoTrace)
{
    beginStroke(controller, settings, {10, 10}, 0us, 0.5);
    appendStrokePoint(controller, {50, 10}, 1000us, 0.5);
    cancelActiveStroke(controller);
    // Finishing after a cancel must be harmless: it adds neither a stroke nor an undo entry.
    finishActiveStroke(controller); // nothing left to finish
    EXPECT_TRUE(controller.strokes().empty());
    EXPECT_TRUE(controller.undoStack().empty());
}

TEST_F(StrokeCaptureTest, ZIndexFollowsTheTopmostStroke)
{
    EXPECT_EQ(nextZIndex(controller), 1);
    // The highest z-index sits in the middle of the list on purpose. Going by the last entry would
    // give 3 and by the count 4; only the maximum plus one gives 8.
    controller.setLoadedContent({storedStroke("a", 1), storedStroke("c", 7), storedStroke("b", 2)}, {}, {});
    EXPECT_EQ(nextZIndex(controller), 8);
}

TEST_F(StrokeCaptureTest, AnAudioLinkIsTakenAtPenDown)
{
    int asked = 0;
    // The audio source is a constructor argument, so the fixture's controller cannot be used here.
    // The callback holds a reference to the counter, which is declared first and so outlives the
    // controller.
    InkCanvasController linked("page", store, settings, {}, {}, [&asked]() -> std::optional<StrokeAudioLink> {
        ++asked;
        return StrokeAudioLink{"rec", std::chrono::microseconds(4'000'000)};
    });
    linked.setLoadedContent({}, {}, {});
    beginStroke(linked, settings, {10, 10}, 0us, 0.5);
    appendStrokePoint(linked, {40, 40}, 1000us, 0.5);
    finishActiveStroke(linked);
    // One call for the whole stroke: neither the second sample nor finishing asks again.
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(linked.strokes()[0]->audioLink.has_value());
    EXPECT_EQ(linked.strokes()[0]->audioLink->recordingId, "rec");
    // TearDown() waits for the fixture's controller alone, so this local one has to be awaited
    // before it goes out of scope.
    brivane::testing::await(linked.waitForSaves());
}

TEST_F(StrokeCaptureTest, SnapReplacesThePointsOnce)
{
    beginStroke(controller, settings, {20, 100}, 0us, 0.2);
    // A nearly straight line: x runs from 30 to 220 while y alternates between 100.3 and 99.7,
    // enough wobble to be hand-drawn and still be judged a line. The last sample falls at 200'000
    // us.
    for (int i = 1; i <= 20; ++i)
        appendStrokePoint(controller, {20.0 + 10 * i, 100 + (i % 2 ? 0.3 : -0.3)},
                          std::chrono::microseconds(i * 10'000), i == 20 ? 0.8 : 0.5);
    // The mean must be taken before the snap, which replaces the live points. Here it is (0.2 + 19
    // × 0.5 + 0.8) / 21 = 0.5.
    double pressureSum = 0;
    for (const InkPoint& p : *controller.live.points)
        pressureSum += p.pressure;
    const double meanPressure = pressureSum / double(controller.live.points->size());
    ASSERT_TRUE(snapActiveStroke(controller, 1.0));
    ASSERT_EQ(controller.live.snappedKind, InkShapeKind::line);
    // A copy, so that it can still be compared with the live points after the later calls, and its
    // size used once the stroke is finished.
    const std::vector<InkPoint> snapped = *controller.live.points;
    ASSERT_GE(snapped.size(), 2u);
    EXPECT_EQ(snapped.front().timeMs, 0);
    EXPECT_EQ(snapped.back().timeMs, 200) << "times spread up to the last drawn sample";
    for (const InkPoint& p : snapped)
        EXPECT_DOUBLE_EQ(p.pressure, meanPressure);
    EXPECT_FALSE(snapActiveStroke(controller, 1.0)) << "a stroke snaps once";
    appendStrokePoint(controller, {400, 300}, 300'000us, 0.5);
    EXPECT_EQ(*controller.live.points, snapped) << "samples after a snap are ignored";
    finishActiveStroke(controller);
    EXPECT_EQ(controller.strokes()[0]->points.size(), qsizetype(snapped.size()));
    EXPECT_FALSE(controller.live.snappedKind.has_value());
}

TEST_F(StrokeCaptureTest, NothingToSnap)
{
    // Two refusals are covered: no stroke at all, and a stroke too short to recognise. The second
    // must leave the live points as drawn.
    EXPECT_FALSE(snapActiveStroke(controller, 1.0)) << "no live stroke";
    beginStroke(controller, settings, {20, 100}, 0us, 0.5);
    appendStrokePoint(controller, {21, 101}, 1000us, 0.5); // far too small to judge
    EXPECT_FALSE(snapActiveStroke(controller, 1.0));
    EXPECT_EQ(controller.live.points->size(), 2u);
    EXPECT_FALSE(controller.live.snappedKind.has_value());
    cancelActiveStroke(controller);
}

TEST_F(StrokeCaptureTest, BeginningAStrokeClearsTheSelection)
{
    controller.setLoadedContent({storedStroke("a", 1)}, {}, {});
    controller.setSelection(controller.strokes(), {}, {});
    beginStroke(controller, settings, {10, 10}, 0us, 0.5);
    // Checked straight after pen-down, so it is beginning the stroke, not finishing it, that
    // clears the selection.
    EXPECT_FALSE(controller.selection().has_value());
    cancelActiveStroke(controller);
}

} // namespace
} // namespace brivane
