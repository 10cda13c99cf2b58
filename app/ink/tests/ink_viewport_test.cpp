// The viewport's fit, pan clamping and restore, and the per-notebook view state: its JSON, its
// reading rules and its write 600 ms after the view stops changing.

#include "app/ink/ink_viewport.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::fireTimer;

TEST(InkViewport, FitScale)
{
    InkViewport viewport;
    // The page is 595 by 842 points and keeps 8 pixels free on each side, so 611 by 858 gives (611
    // - 16) / 595 = 1 and (858 - 16) / 842 = 1.
    viewport.viewSize = QSizeF(611, 858);
    EXPECT_DOUBLE_EQ(viewport.pageFitScale(), 1.0);
    // The two margins use up all 16 pixels of the width. The expected 1 pins a fallback where the
    // plain formula would give a scale of 0.
    viewport.viewSize = QSizeF(16, 500);
    EXPECT_DOUBLE_EQ(viewport.pageFitScale(), 1.0);
    // The width alone would allow (1206 - 16) / 595 = 2, but the smaller of the two ratios wins.
    viewport.viewSize = QSizeF(1206, 858);
    EXPECT_DOUBLE_EQ(viewport.pageFitScale(), 1.0); // the height decides
    viewport.zoom = 2;
    EXPECT_EQ(viewport.pageToView(QPointF(10, 20)), QPointF(20, 40));
    // A pan and a page turn offset together check that viewToPage takes off all that pageToView
    // adds, in the reverse order.
    viewport.pan = QPointF(5, 6);
    viewport.pageTurnOffset = 4;
    EXPECT_EQ(viewport.viewToPage(viewport.pageToView(QPointF(30, 40))), QPointF(30, 40));
}

TEST(InkViewport, PanIsCentredOrKeptWithinEightPixelsOfTheEdges)
{
    InkViewport viewport;
    viewport.viewSize = QSizeF(1000, 858); // fit 1: the page is 595 wide, 842 high
    // The page is narrower than the pane, so the requested x of 300 is ignored for the centred
    // 202.5. In height the lower limit 858 - 842 - 8 equals the upper limit 8, so each requested y
    // ends at 8.
    const QPointF clamped = viewport.clampPanOffset(QPointF(300, 100));
    EXPECT_DOUBLE_EQ(clamped.x(), (1000 - 595) / 2.0);
    EXPECT_DOUBLE_EQ(clamped.y(), 8);
    EXPECT_DOUBLE_EQ(viewport.clampPanOffset(QPointF(0, -100)).y(), 858 - 842 - 8);

    // Zoomed until the page is 2000 pixels wide in an 800-pixel pane.
    viewport.viewSize = QSizeF(800, 858);
    // Dividing by the fit scale makes the drawn width 2000 whatever the fit is, so this has to
    // come after the new view size is set.
    viewport.zoom = 2000 / (595 * viewport.pageFitScale());
    // The right edge may come in no further than 8 pixels from the pane's side: 800 - 2000 - 8 =
    // -1208.
    EXPECT_NEAR(viewport.clampPanOffset(QPointF(-5000, 0)).x(), -1208, 1e-9);
    EXPECT_NEAR(viewport.clampPanOffset(QPointF(500, 0)).x(), 8, 1e-9);
}

TEST(InkViewport, ARestoreWaitsForTheViewSizeAndClampsTheZoom)
{
    InkViewport viewport;
    int notified = 0;
    viewport.addListener([&] { ++notified; });
    // With no view size there is no fit scale to place the centre with, so the request is held and
    // listeners hear nothing yet. The zoom 12 is above the limit of 10 on purpose.
    viewport.restoreView(QPointF(297.5, 421), 12);
    EXPECT_TRUE(viewport.pendingRestore);
    EXPECT_EQ(notified, 0);
    // The held restore is applied by setViewSize, which a plain assignment to viewSize, as in the
    // tests above, would not do. The new size and the restore together make a single notification.
    viewport.setViewSize(QSizeF(611, 858));
    EXPECT_FALSE(viewport.pendingRestore);
    EXPECT_EQ(viewport.zoom, 10);
    EXPECT_EQ(notified, 1);
    // The page's centre is at the pane's centre.
    const QPointF centre = viewport.viewCentreOnPage();
    EXPECT_NEAR(centre.x(), 297.5, 1e-9);
    EXPECT_NEAR(centre.y(), 421, 1e-9);
}

TEST(InkViewport, JumpingToAnEdgeShowsTheTopOrTheBottom)
{
    InkViewport viewport;
    viewport.viewSize = QSizeF(611, 858);
    viewport.zoom = 3;
    // An offset left over from a page turn would shift the page away from the edge, so the jump
    // has to clear it.
    viewport.pageTurnOffset = 40;
    viewport.jumpToPageEdge(true);
    EXPECT_EQ(viewport.pan.y(), 8);
    EXPECT_EQ(viewport.pageTurnOffset, 0);
    viewport.jumpToPageEdge(false);
    // At zoom 3 the page is 2526 pixels high, so its bottom rests 8 pixels above the pane's at 858
    // - 2526 - 8 = -1676.
    EXPECT_NEAR(viewport.pan.y(), 858 - 842 * 3 - 8, 1e-9);
}

TEST(NotebookViewState, JsonAndReading)
{
    EXPECT_EQ(viewStateKey("nb1"), "notebook.view.nb1");
    EXPECT_EQ(viewStateToJson({3, 1.5, QPointF(297.5, 421)}), R"({"page":3,"zoom":1.5,"x":297.5,"y":421})");
    // Reading leaves the zoom of 12 as it is; the limit of 10 is applied later, by restoreView.
    EXPECT_EQ(parseViewState(R"({"page":3,"zoom":12,"x":297.5,"y":421})"),
              (NotebookViewState{3, 12, QPointF(297.5, 421)}));
    // The page is the one required value: if it is not a whole number, the entire state is
    // dropped.
    EXPECT_EQ(parseViewState(R"({"page":"3"})"), std::nullopt);
    EXPECT_EQ(parseViewState(R"({"page":2.5})"), std::nullopt);
    EXPECT_EQ(parseViewState("[1]"), std::nullopt);
    EXPECT_EQ(parseViewState("garbage"), std::nullopt);
    // A missing or unusable zoom becomes 1. The centre needs both coordinates, so an x alone
    // counts as no centre.
    EXPECT_EQ(parseViewState(R"({"page":2})"), (NotebookViewState{2, 1, std::nullopt}));
    EXPECT_EQ(parseViewState(R"({"page":2,"zoom":"big","x":1})"), (NotebookViewState{2, 1, std::nullopt}));
}

TEST(NotebookViewState, ReopeningRestoresPageZoomAndCentre)
{
    QMap<QString, QString> prefs;
    QStringList writes;
    // The writer holds references to prefs and writes, so both are declared outside the inner
    // scope and outlive the saver that calls it.
    auto writer = [&](QString key, QString value) {
        writes << key;
        prefs.insert(key, value);
    };
    {
        // The quiet time never runs out by itself here: the test ends it.
        InkViewport viewport;
        viewport.setViewSize(QSizeF(611, 858));
        ViewStateSaver saver("nb", viewport, writer, 60'000);
        QTimer& quiet = saver.saveTimer();
        saver.setCurrentPage(1);
        EXPECT_TRUE(testing::restartsTimer(quiet, [&] { saver.setCurrentPage(2); }))
            << "each change starts the quiet time again";
        viewport.zoom = 4;
        // At zoom 4 the page is 2380 by 3368 pixels, which allows x from -1777 to 8 and y from
        // -2518 to 8, so this pan passes through unchanged.
        viewport.pan = viewport.clampPanOffset(QPointF(-500, -900));
        saver.setCurrentPage(3);
        EXPECT_TRUE(writes.isEmpty());
        ASSERT_TRUE(fireTimer(quiet));
        EXPECT_EQ(writes.size(), 1); // one write after the last change
        testing::drainEvents();
        EXPECT_FALSE(quiet.isActive());
    }
    EXPECT_EQ(writes.size(), 1) << "nothing was left to write when it closed";
    const std::optional<NotebookViewState> state = parseViewState(prefs.value("notebook.view.nb"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->page, 3);
    EXPECT_EQ(state->zoom, 4);
    InkViewport reopened;
    // This is the order of a real reopen: the state arrives before the pane has a size and waits
    // for setViewSize.
    reopened.restoreView(state->centre, state->zoom);
    reopened.setViewSize(QSizeF(611, 858));
    EXPECT_NEAR(reopened.viewCentreOnPage().x(), state->centre->x(), 1e-9);
    EXPECT_NEAR(reopened.viewCentreOnPage().y(), state->centre->y(), 1e-9);
}

TEST(NotebookViewState, NothingIsWrittenBeforeTheFirstPageOrTheViewSize)
{
    int writes = 0;
    InkViewport viewport;
    {
        ViewStateSaver saver(
            "nb", viewport, [&](QString, QString) { ++writes; }, 60'000);
        // No page has been set yet, so there is nothing to save a view for.
        saver.scheduleViewStateSave();
        fireTimer(saver.saveTimer()); // ends the quiet time, if one began
        saver.setCurrentPage(0);      // the view size is still unknown
        fireTimer(saver.saveTimer());
    }
    // The count is checked after the saver is destroyed, so a write made on closing would show up
    // too.
    EXPECT_EQ(writes, 0);
}

} // namespace
} // namespace brivane
