// Snapshots of a page's strokes: measured once, shared rather than copied, and reused after an
// edit only for the very stroke objects they measured; painting from one skips what lies
// outside the painted part.

#include "app/notebook/stroke_painter.h"
#include "app/notebook/stroke_tiles.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace brivane {
namespace {

// A straight stroke of two points with equal pressure. Each call makes a new object, so two
// strokes with one id still differ by pointer.
StrokePtr line(QString id, QPointF from, QPointF to, InkPenType pen = InkPenType::ballpoint)
{
    InkStroke s;
    s.id = std::move(id);
    s.tool = InkTool::pen;
    s.penType = pen;
    s.lineStyle = InkLineStyle::solid;
    s.baseWidth = 4;
    s.colorArgb = 0xFF000000;
    const std::vector<InkPoint> points{{from.x(), from.y(), 0.5, 0}, {to.x(), to.y(), 0.5, 8}};
    s.points = InkPoints(std::span<const InkPoint>(points));
    return std::make_shared<const InkStroke>(std::move(s));
}

StrokeList listOf(std::vector<StrokePtr> strokes)
{
    return std::make_shared<const std::vector<StrokePtr>>(std::move(strokes));
}

TEST(StrokeSnapshotTest, AnEditReusesTheAreasOfTheStrokesItKept)
{
    const StrokePtr a = line("a", {10, 10}, {50, 10}), b = line("b", {10, 40}, {50, 40}),
                    c = line("c", {10, 70}, {50, 70}), d = line("d", {10, 100}, {50, 100});
    const StrokePtr movedC = line("c", {200, 70}, {250, 70}); // the same id, another object
    const StrokePtr e = line("e", {10, 130}, {50, 130});
    // Areas nobody would measure, so that a reused one is told from a measured one.
    const StrokeSnapshot before{listOf({a, b, c, d}),
                                {QRectF(1, 1, 1, 1), QRectF(2, 2, 2, 2), QRectF(3, 3, 3, 3), QRectF(4, 4, 4, 4)}};
    // The area expected for a stroke: the made-up one if this very object was in the earlier
    // snapshot, otherwise a fresh measurement. It compares pointers, so movedC does not inherit
    // the area of c.
    auto reused = [&](const StrokePtr& s) {
        for (size_t i = 0; i < before.strokes->size(); ++i)
            if ((*before.strokes)[i] == s)
                return before.areas[i];
        return paintedStrokeArea(*s);
    };
    struct Case {
        const char* name;
        std::vector<StrokePtr> after;
    };
    // Removal and reordering shift the indexes, so matching old and new strokes by position alone
    // would hand out the wrong areas.
    for (const Case& edit : {Case{"unchanged", {a, b, c, d}}, Case{"appended", {a, b, c, d, e}},
                             Case{"removed in the middle", {a, c, d}}, Case{"replaced", {a, b, movedC, d}},
                             Case{"reordered", {d, a, b}}, Case{"all new", {e, movedC}}, Case{"emptied", {}}}) {
        SCOPED_TRACE(edit.name);
        const StrokeList list = listOf(edit.after);
        const StrokeSnapshotPtr snapshot = snapshotOf(list, &before);
        // Compares the two shared pointers, not the strokes they hold, so a copy with equal
        // content would fail.
        EXPECT_EQ(snapshot->strokes, list) << "the list is shared, not copied";
        ASSERT_EQ(snapshot->areas.size(), edit.after.size());
        for (size_t i = 0; i < edit.after.size(); ++i)
            EXPECT_EQ(snapshot->areas[i], reused(edit.after[i])) << edit.after[i]->id.toStdString();
    }
}

TEST(StrokeSnapshotTest, AreasCoverWhereAStrokeCanPaint)
{
    const StrokePtr ballpoint = line("b", {10, 10}, {50, 10});
    const StrokePtr marker = line("m", {10, 10}, {50, 10}, InkPenType::marker);
    const StrokeSnapshotPtr snapshot = snapshotOf(std::vector<StrokePtr>{ballpoint, marker});
    // For the ballpoint the painted area is just the stroke's bounds; the marker needs a wider
    // one.
    EXPECT_EQ(snapshot->areas[0], strokeBounds(*ballpoint));
    EXPECT_TRUE(snapshot->areas[1].contains(strokeBounds(*marker).adjusted(-5.9, -5.9, 5.9, 5.9)))
        << "the marker's square caps reach past its bounds";
    // A null list is valid input and gives a snapshot without areas.
    EXPECT_TRUE(snapshotOf(StrokeList())->areas.empty());
}

// Black where a stroke was painted, in a 100 x 100 image of the page's top-left corner.
int blackPixels(const std::function<void(QPainter&)>& paint)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        paint(painter);
    }
    int count = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(StrokeSnapshotTest, PaintingDrawsOnlyTheStrokesThatReachThePart)
{
    // The strokes are 60 apart and 4 wide, so they share no pixel and their separate counts add up
    // to the count of both.
    const StrokePtr top = line("top", {10, 20}, {90, 20}), bottom = line("bottom", {10, 80}, {90, 80});
    const StrokeSnapshotPtr snapshot = snapshotOf(std::vector<StrokePtr>{top, bottom});
    auto only = [&](const StrokePtr& s) { return blackPixels([&](QPainter& painter) { paintStroke(painter, *s); }); };
    const int all = blackPixels([&](QPainter& p) { paintSnapshotStrokes(p, *snapshot, QRectF(0, 0, 100, 100)); });
    EXPECT_EQ(all, only(top) + only(bottom));
    // The part ends at y = 40, far above the bottom stroke at 80, so only the top one is drawn.
    EXPECT_EQ(blackPixels([&](QPainter& p) { paintSnapshotStrokes(p, *snapshot, QRectF(0, 0, 100, 40)); }), only(top));
    // The last argument is the index of the first stroke to paint; 1 skips the top stroke although
    // it lies in the part.
    EXPECT_EQ(blackPixels([&](QPainter& p) { paintSnapshotStrokes(p, *snapshot, QRectF(0, 0, 100, 100), 1); }),
              only(bottom))
        << "from the given index on";
    // Starts as true so that the false checked below can only come from the call.
    bool finished = true;
    EXPECT_EQ(blackPixels([&](QPainter& p) {
                  // The callback asks to stop from its first call on, so not even the first stroke
                  // may leave a pixel.
                  finished = paintSnapshotStrokes(p, *snapshot, QRectF(0, 0, 100, 100), 0, [] { return true; });
              }),
              0);
    EXPECT_FALSE(finished) << "a cancelled painting says so";
}

} // namespace
} // namespace brivane
