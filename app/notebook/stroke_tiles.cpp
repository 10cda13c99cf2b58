/*
 * Measures where each stroke can leave paint, keeps those areas beside the stroke list, and paints
 * from the pair. An area is found by the stroke's index in the list, so both must keep the same
 * length and order. Snapshots are built first, borrowing areas from an earlier one where they can;
 * the tile painter then sets up the page-to-pixel mapping and leaves the skipping and drawing to
 * the stroke loop.
 */
#include "app/notebook/stroke_tiles.h"

#include "app/notebook/stroke_painter.h"

#include <unordered_map>

namespace brivane {

QRectF paintedStrokeArea(const InkStroke& stroke, const QRectF& bounds)
{
    if (stroke.tool != InkTool::pen || stroke.penType != InkPenType::marker || stroke.lineStyle != InkLineStyle::solid)
        return bounds;
    // Comes on top of the half width already in strokeBounds: a marker 4 points wide gets 2 + 6 =
    // 8 points around its samples.
    const double spike = 1.5 * stroke.baseWidth;
    return bounds.adjusted(-spike, -spike, spike, spike);
}

QRectF paintedStrokeArea(const InkStroke& stroke)
{
    return paintedStrokeArea(stroke, strokeBounds(stroke));
}

StrokeSnapshotPtr snapshotOf(StrokeList strokes, const StrokeSnapshot* reuse)
{
    auto snapshot = std::make_shared<StrokeSnapshot>();
    snapshot->strokes = strokes ? std::move(strokes) : std::make_shared<const std::vector<StrokePtr>>();
    const std::vector<StrokePtr>& list = *snapshot->strokes;
    snapshot->areas.reserve(list.size());
    // Edits mostly append or take a few strokes out: the common start is taken as it is, and
    // only a list that differs before its end is looked up stroke by stroke.
    size_t same = 0;
    if (reuse) {
        const std::vector<StrokePtr>& before = *reuse->strokes;
        while (same < list.size() && same < before.size() && list[same] == before[same])
            snapshot->areas.push_back(reuse->areas[same++]);
    }
    if (same == list.size())
        return snapshot;
    std::unordered_map<const InkStroke*, size_t> known;
    if (reuse && same < reuse->strokes->size()) {
        known.reserve(reuse->strokes->size() - same);
        for (size_t i = same; i < reuse->strokes->size(); ++i)
            known.emplace((*reuse->strokes)[i].get(), i);
    }
    for (size_t i = same; i < list.size(); ++i) {
        // Without `reuse` the map is empty, so nothing is found and `reuse` is not dereferenced.
        const auto found = known.find(list[i].get());
        snapshot->areas.push_back(found != known.end() ? reuse->areas[found->second] : paintedStrokeArea(*list[i]));
    }
    return snapshot;
}

StrokeSnapshotPtr snapshotOf(const std::vector<StrokePtr>& strokes)
{
    return snapshotOf(std::make_shared<const std::vector<StrokePtr>>(strokes));
}

bool paintSnapshotStrokes(QPainter& painter, const StrokeSnapshot& strokes, const QRectF& reach, size_t first,
                          const std::function<bool()>& cancelled)
{
    const std::vector<StrokePtr>& list = *strokes.strokes;
    for (size_t i = first; i < list.size(); ++i) {
        // Asked before the area test, so a run of skipped strokes can be stopped too.
        if (cancelled && cancelled())
            return false;
        if (strokes.areas[i].intersects(reach))
            paintStroke(painter, *list[i]);
    }
    return true;
}

bool paintStrokeTile(QImage& image, const StrokeSnapshot& strokes, QPointF origin, double scale, const QRect& pixels,
                     const std::function<bool()>& cancelled)
{
    // The tile in page points, a pixel wider on each side for antialiased edges.
    const QRectF tile(origin + QPointF(pixels.left() - 1, pixels.top() - 1) / scale,
                      QSizeF(pixels.width() + 2, pixels.height() + 2) / scale);
    QPainter painter(&image);
    // QPainter applies the last call first: page origin off, then scale, then the tile's corner
    // off. With origin x 10, scale 2 and pixels.left() 256, page x 138 becomes 128, 256 and
    // finally 0.
    painter.translate(-QPointF(pixels.topLeft()));
    painter.scale(scale, scale);
    painter.translate(-origin);
    return paintSnapshotStrokes(painter, strokes, tile, 0, cancelled);
}

} // namespace brivane
