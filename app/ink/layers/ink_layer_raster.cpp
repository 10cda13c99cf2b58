#include "app/ink/layers/ink_layer_raster.h"

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/layers/ink_raster_worker.h"
#include "app/ink/playback_binding.h"
#include "app/notebook/stroke_painter.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace brivane {

namespace {

// Pixels for a length; a product that lands a rounding error above a whole number (4096 /
// side x side) stays that number.
int pixelCeiling(double value)
{
    return int(std::ceil(value - 1e-6));
}

QRectF boundsOf(const StrokeBounds& bounds, const StrokePtr& stroke)
{
    return bounds ? bounds(stroke) : strokeBounds(*stroke);
}

// Makes `area` of an ARGB32 image transparent: a row of zero bytes each.
void clearPixels(QImage& image, const QRect& area)
{
    const QRect rect = area & image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memset(image.scanLine(y) + qsizetype(rect.left()) * 4, 0, size_t(rect.width()) * 4);
}

// The points of the strokes whose painted area meets `rect`, counted until they pass `limit`:
// only which side of it they fall on matters.
qint64 pointsMeeting(const std::vector<StrokePtr>& strokes, const std::vector<QRectF>& areas, const QRectF& rect,
                     qint64 limit)
{
    qint64 points = 0;
    for (size_t i = 0; i < strokes.size() && points <= limit; ++i)
        if (areas[i].intersects(rect))
            points += qint64(strokes[i]->points.size());
    return points;
}

bool startsWith(const std::vector<StrokePtr>& list, const std::vector<StrokePtr>& prefix)
{
    return list.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

// Marks the tiles under each stroke's bounds (a pixel more for antialiasing) from `first` on;
// `area` gives the bounds of the stroke at an index of the raster's list.
void markInkedTiles(InkLayerRaster& raster, size_t first, const std::function<QRectF(size_t)>& area)
{
    const int columns = (raster.image.width() + kInkTileSize - 1) / kInkTileSize;
    const int rows = (raster.image.height() + kInkTileSize - 1) / kInkTileSize;
    raster.inkedTiles.resize(size_t(columns) * size_t(rows), false);
    const QRect image = raster.image.rect();
    for (size_t i = first; i < raster.strokes->size(); ++i) {
        const QRectF b = area(i);
        const QRectF local((b.topLeft() - raster.rect.topLeft()) * raster.scale, b.size() * raster.scale);
        const QRect pixels = local.adjusted(-1, -1, 1, 1).toAlignedRect() & image;
        if (pixels.isEmpty())
            continue;
        for (int row = pixels.top() / kInkTileSize; row <= pixels.bottom() / kInkTileSize; ++row)
            for (int column = pixels.left() / kInkTileSize; column <= pixels.right() / kInkTileSize; ++column)
                raster.inkedTiles[size_t(row) * size_t(columns) + size_t(column)] = true;
    }
    // Runs of marked tiles, row by row: the banded rectangles a region is made of.
    QList<QRect> runs;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            if (!raster.inkedTiles[size_t(row) * size_t(columns) + size_t(column)]) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < columns && raster.inkedTiles[size_t(row) * size_t(columns) + size_t(column)])
                ++column;
            runs.append(QRect(start * kInkTileSize, row * kInkTileSize, (column - start) * kInkTileSize, kInkTileSize) &
                        image);
        }
    }
    raster.inked = QRegion();
    if (!runs.isEmpty())
        raster.inked.setRects(runs.constData(), int(runs.size()));
}

} // namespace

std::optional<QRectF> changedStrokeArea(const std::vector<StrokePtr>& before, const std::vector<StrokePtr>& after,
                                        const StrokeBounds& bounds)
{
    std::unordered_set<const InkStroke*> was, now;
    was.reserve(before.size());
    now.reserve(after.size());
    for (const StrokePtr& stroke : before)
        was.insert(stroke.get());
    for (const StrokePtr& stroke : after)
        now.insert(stroke.get());
    std::optional<QRectF> area;
    auto add = [&](const StrokePtr& stroke) {
        const QRectF rect = boundsOf(bounds, stroke);
        area = area ? area->united(rect) : rect;
    };
    for (const StrokePtr& stroke : after)
        if (!was.contains(stroke.get()))
            add(stroke);
    for (const StrokePtr& stroke : before)
        if (!now.contains(stroke.get()))
            add(stroke);
    return area;
}

std::optional<InkLayerRaster> paintStrokeRaster(std::optional<InkLayerRaster> old, const StrokeList& strokes,
                                                const QRectF& rect, double scale, const StrokeBounds& bounds)
{
    const int width = pixelCeiling(rect.width() * scale);
    const int height = pixelCeiling(rect.height() * scale);
    if (width <= 0 || height <= 0 || !strokes || strokes->empty())
        return std::nullopt; // the old image goes with `old`
    const bool sameGeometry =
        old && old->rect == rect && old->scale == scale && old->strokes && old->image.size() == QSize(width, height);
    if (sameGeometry && old->strokes == strokes)
        return old;

    enum class Mode { appended, dirty, full } mode = Mode::full;
    QRect dirty;
    if (sameGeometry) {
        if (startsWith(*strokes, *old->strokes)) {
            mode = Mode::appended;
        } else {
            const std::optional<QRectF> area = changedStrokeArea(*old->strokes, *strokes, bounds);
            if (!area) {
                old->strokes = strokes;
                return old;
            }
            const QRectF local((area->topLeft() - rect.topLeft()) * scale, area->size() * scale);
            dirty = QRect(QPoint(int(std::floor(local.left())), int(std::floor(local.top()))),
                          QPoint(int(std::ceil(local.right())) - 1, int(std::ceil(local.bottom())) - 1)) &
                QRect(0, 0, width, height);
            if (dirty.isEmpty()) {
                old->strokes = strokes;
                return old;
            }
            mode = qint64(dirty.width()) * dirty.height() > qint64(width) * height / 2 ? Mode::full : Mode::dirty;
        }
    }

    QImage image;
    InkLayerRaster kept; // the old raster's inked tiles, when drawing over it
    size_t first = 0;
    QRectF painted = rect; // the page area whose strokes are painted
    if (mode == Mode::full) {
        old.reset();
        image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else {
        if (mode == Mode::appended)
            first = old->strokes->size();
        else
            painted = QRectF(rect.topLeft() + QPointF(dirty.topLeft()) / scale, QSizeF(dirty.size()) / scale);
        image = std::move(old->image); // drawn over in place; a copy still held elsewhere stays as it was
        kept.inked = std::move(old->inked);
        kept.inkedTiles = std::move(old->inkedTiles);
        old.reset();
    }
    QPainter painter(&image);
    if (mode == Mode::dirty) {
        painter.setClipRect(dirty);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.scale(scale, scale);
    painter.translate(-rect.topLeft());
    for (size_t i = first; i < strokes->size(); ++i) {
        const StrokePtr& stroke = (*strokes)[i];
        if (boundsOf(bounds, stroke).intersects(painted))
            paintStroke(painter, *stroke);
    }
    painter.end();
    InkLayerRaster raster{std::move(image), rect, scale, strokes, {}, {}};
    if (mode == Mode::appended) {
        raster.inked = std::move(kept.inked);
        raster.inkedTiles = std::move(kept.inkedTiles);
    }
    markInkedTiles(raster, first, [&](size_t i) { return boundsOf(bounds, (*raster.strokes)[i]); });
    return raster;
}

InkStroke fadedStroke(const InkStroke& stroke)
{
    InkStroke faded = stroke;
    const quint32 argb = quint32(stroke.colorArgb);
    const quint32 alpha = quint32(std::lround((argb >> 24) * kFadedAlphaFactor));
    faded.colorArgb = qint64((alpha << 24) | (argb & 0x00FFFFFFu));
    return faded;
}

StrokeList InkLayerState::playbackStrokes(const InkCanvasController& controller, const PlaybackBinding* playback)
{
    const std::vector<StrokePtr>& strokes = controller.strokes();
    const bool sameList = lastResult_ && strokes == lastTaken_;
    if (sameList && lastHadPlayback_ == (playback != nullptr) &&
        (!playback || playback->passedCount == lastPassedCount_))
        return lastResult_;
    lastTaken_ = strokes;
    lastHadPlayback_ = playback != nullptr;
    lastPassedCount_ = playback ? playback->passedCount : -1;
    if (!playback) {
        lastResult_ = std::make_shared<const std::vector<StrokePtr>>(strokes);
        return lastResult_;
    }
    std::vector<StrokePtr> result;
    result.reserve(strokes.size());
    for (const StrokePtr& stroke : strokes) {
        const bool ahead = stroke->audioLink && stroke->audioLink->recordingId == playback->recordingId &&
            playback->position < stroke->audioLink->at;
        if (!ahead) {
            result.push_back(stroke);
            continue;
        }
        // One faded copy per stroke, made again only when the stroke itself was replaced.
        auto found = faded_.find(stroke->id);
        if (found == faded_.end() || found->first != stroke)
            found = faded_.insert(stroke->id, {stroke, std::make_shared<const InkStroke>(fadedStroke(*stroke))});
        result.push_back(found->second);
    }
    lastResult_ = std::make_shared<const std::vector<StrokePtr>>(std::move(result));
    return lastResult_;
}

StrokeList InkLayerState::filteredStrokes(const InkCanvasController& controller, const PlaybackBinding* playback)
{
    const StrokeList all = playbackStrokes(controller, playback);
    if (lastFiltered_ && all == lastResultSeen_)
        return lastFiltered_;
    lastResultSeen_ = all;
    auto passes = [this](const StrokePtr& stroke) { return (stroke->tool == InkTool::highlighter) == highlighter_; };
    if (std::all_of(all->begin(), all->end(), passes)) {
        // The common page of one kind of stroke: the list itself, not a copy of it.
        if (!lastFiltered_ || (lastFiltered_ != all && *lastFiltered_ != *all))
            lastFiltered_ = all;
        return lastFiltered_;
    }
    std::vector<StrokePtr> kept;
    std::copy_if(all->begin(), all->end(), std::back_inserter(kept), passes);
    if (!lastFiltered_ || *lastFiltered_ != kept)
        lastFiltered_ = std::make_shared<const std::vector<StrokePtr>>(std::move(kept));
    return lastFiltered_;
}

namespace {

// Render ids are unique in the process, so a tile never lands on another layer's render.
std::atomic<quint64> nextRender{1};

// The pixels of a raster at `origin` and `scale` that a page area touches, a pixel more for
// antialiasing, within `size`.
QRect pixelsOf(const QRectF& area, QPointF origin, double scale, QSize size)
{
    const QRectF local((area.topLeft() - origin) * scale, area.size() * scale);
    return local.adjusted(-1, -1, 1, 1).toAlignedRect() & QRect(QPoint(0, 0), size);
}

void paintAppended(QImage& image, const InkLayerRaster& raster, const StrokeSnapshot& strokes, size_t first,
                   const QRegion& clip)
{
    if (first >= strokes.strokes->size() || clip.isEmpty())
        return;
    const QRectF reach(raster.rect.topLeft() + QPointF(clip.boundingRect().topLeft()) / raster.scale,
                       QSizeF(clip.boundingRect().size()) / raster.scale);
    QPainter painter(&image);
    painter.setClipRegion(clip);
    painter.scale(raster.scale, raster.scale);
    painter.translate(-raster.rect.topLeft());
    paintSnapshotStrokes(painter, strokes, reach, first);
}

qint64 pointCount(const std::vector<StrokePtr>& strokes)
{
    qint64 points = 0;
    for (const StrokePtr& stroke : strokes)
        points += qint64(stroke->points.size());
    return points;
}

// The points of the strokes in `strokes` that `known` has not measured.
qint64 unmeasuredPoints(const std::vector<StrokePtr>& strokes, const StrokeSnapshot* known)
{
    if (!known)
        return pointCount(strokes);
    const std::vector<StrokePtr>& before = *known->strokes;
    size_t same = 0;
    while (same < strokes.size() && same < before.size() && strokes[same] == before[same])
        ++same;
    if (same == strokes.size())
        return 0;
    std::unordered_set<const InkStroke*> measured;
    measured.reserve(before.size() - std::min(same, before.size()));
    for (size_t i = same; i < before.size(); ++i)
        measured.insert(before[i].get());
    qint64 points = 0;
    for (size_t i = same; i < strokes.size(); ++i)
        if (!measured.contains(strokes[i].get()))
            points += qint64(strokes[i]->points.size());
    return points;
}

} // namespace

struct InkLayerState::Pending {
    quint64 render = 0;
    quint64 generation = 0;     // edits since the render started
    InkLayerRaster raster;      // the image the ready tiles are copied into; strokes: the list now
    StrokeSnapshotPtr snapshot; // of raster.strokes; null while the worker measures them
    QRectF visible;             // what the view showed when the render started
    int priority = 0;
    int columns = 0;
    std::vector<QRect> tiles; // row by row
    std::vector<bool> ready;
    std::vector<int> priorities;
    QRegion readyRegion;
    int remaining = 0;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);

    ~Pending() { cancel->store(true); }
};

InkLayerState::InkLayerState(bool highlighter)
    : highlighter_(highlighter)
{
}

InkLayerState::~InkLayerState()
{
    stopMeasuring();
}

void InkLayerState::setWorker(InkRasterWorker* worker, qint64 inlinePoints, qint64 measurePoints)
{
    basePending_.reset();
    zoomedPending_.reset();
    stopMeasuring();
    worker_ = worker;
    inlinePoints_ = inlinePoints;
    measurePoints_ = measurePoints;
}

void InkLayerState::stopMeasuring()
{
    if (measureCancel_)
        measureCancel_->store(true);
    measureCancel_.reset();
    measuring_ = 0;
    measuringList_.reset();
}

StrokeSnapshotPtr InkLayerState::snapshotNow(const StrokeList& strokes)
{
    if (snapshot_ && snapshot_->strokes == strokes)
        return snapshot_;
    if (unmeasuredPoints(*strokes, snapshot_.get()) > measurePoints_)
        return nullptr;
    snapshot_ = snapshotOf(strokes, snapshot_.get());
    return snapshot_;
}

InkPendingRaster InkLayerState::basePending() const
{
    return basePending_ ? InkPendingRaster{&basePending_->raster, basePending_->readyRegion, basePending_->render}
                        : InkPendingRaster{};
}

InkPendingRaster InkLayerState::zoomedPending() const
{
    return zoomedPending_
        ? InkPendingRaster{&zoomedPending_->raster, zoomedPending_->readyRegion, zoomedPending_->render}
        : InkPendingRaster{};
}

void InkLayerState::queueTile(Pending& pending, size_t tile, bool again)
{
    // Tiles an edit sent back go first: the page shows the old raster there meanwhile.
    worker_->queue(InkTileRequest{pending.render, pending.generation, pending.raster.rect.topLeft(),
                                  pending.raster.scale, pending.tiles[tile], pending.snapshot, pending.cancel,
                                  again ? 8 : pending.priorities[tile]});
}

void InkLayerState::startPending(std::unique_ptr<Pending>& slot, const StrokeList& strokes, StrokeSnapshotPtr snapshot,
                                 const QRectF& rect, double scale, const QRectF& visible, int priority)
{
    const QSize size(pixelCeiling(rect.width() * scale), pixelCeiling(rect.height() * scale));
    slot = std::make_unique<Pending>();
    Pending& p = *slot;
    p.render = nextRender++;
    // Left uncleared: each inked tile is replaced whole when it lands, and the others are
    // cleared as they are planned, so a dense page's pixels are written once, not twice.
    p.raster.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    p.raster.rect = rect;
    p.raster.scale = scale;
    p.raster.strokes = strokes;
    p.snapshot = std::move(snapshot);
    p.visible = visible;
    p.priority = priority;
    p.columns = (size.width() + kInkRenderTileSize - 1) / kInkRenderTileSize;
    if (p.snapshot) {
        planTiles(p);
        return;
    }
    // Measured on the worker first; one measuring serves both rasters of the layer.
    if (measuring_ && measuringList_ == strokes)
        return;
    stopMeasuring();
    measuring_ = nextRender++;
    measuringList_ = strokes;
    measureCancel_ = std::make_shared<std::atomic<bool>>(false);
    InkTileRequest request;
    request.render = measuring_;
    request.cancel = measureCancel_;
    request.priority = 9;
    request.measure = strokes;
    request.measureReuse = snapshot_;
    worker_->queue(std::move(request));
}

void InkLayerState::planTiles(Pending& p)
{
    const QRectF rect = p.raster.rect;
    const double scale = p.raster.scale;
    const QSize size = p.raster.image.size();
    const int priority = p.priority;
    const QRectF visible = p.visible;
    const int rows = (size.height() + kInkRenderTileSize - 1) / kInkRenderTileSize;
    std::vector<bool> inked(size_t(p.columns) * size_t(rows), false);
    size_t unmarked = inked.size(); // on a dense page every tile is inked long before the last stroke
    for (auto area = p.snapshot->areas.begin(); area != p.snapshot->areas.end() && unmarked > 0; ++area) {
        const QRect pixels = pixelsOf(*area, rect.topLeft(), scale, size);
        if (pixels.isEmpty())
            continue;
        for (int row = pixels.top() / kInkRenderTileSize; row <= pixels.bottom() / kInkRenderTileSize; ++row)
            for (int column = pixels.left() / kInkRenderTileSize; column <= pixels.right() / kInkRenderTileSize;
                 ++column) {
                std::vector<bool>::reference mark = inked[size_t(row) * size_t(p.columns) + size_t(column)];
                unmarked -= mark ? 0 : 1;
                mark = true;
            }
    }
    const QRect shown = pixelsOf(visible, rect.topLeft(), scale, size);
    const QPointF centre = shown.isEmpty() ? QRectF(QPointF(0, 0), QSizeF(size)).center() : QRectF(shown).center();
    std::vector<size_t> order;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < p.columns; ++column) {
            const QRect tile =
                QRect(column * kInkRenderTileSize, row * kInkRenderTileSize, kInkRenderTileSize, kInkRenderTileSize) &
                QRect(QPoint(0, 0), size);
            const size_t index = p.tiles.size();
            p.tiles.push_back(tile);
            p.priorities.push_back(priority + (tile.intersects(shown) ? 1 : 0));
            // A tile no stroke reaches is done already: transparent.
            p.ready.push_back(!inked[index]);
            if (inked[index]) {
                order.push_back(index);
            } else {
                clearPixels(p.raster.image, tile);
                p.readyRegion += tile;
            }
        }
    }
    // The visible tiles first, each group from the middle of the view outwards.
    auto distance = [&](size_t i) {
        const QPointF d = QRectF(p.tiles[i]).center() - centre;
        return d.x() * d.x() + d.y() * d.y();
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (p.priorities[a] != p.priorities[b])
            return p.priorities[a] > p.priorities[b];
        return distance(a) < distance(b);
    });
    p.remaining = int(order.size());
    for (size_t index : order)
        queueTile(p, index, false);
}

bool InkLayerState::updatePending(Pending& p, const StrokeList& strokes, const StrokeBounds& bounds)
{
    const StrokeList before = p.raster.strokes;
    p.raster.strokes = strokes;
    ++p.generation;
    if (!p.snapshot)
        return true; // still being measured: its tiles are planned from the strokes then
    p.snapshot = snapshotOf(strokes, p.snapshot.get());
    snapshot_ = p.snapshot;
    if (startsWith(*strokes, *before)) {
        // New strokes: drawn here into the tiles already done; the others get them as they land.
        paintAppended(p.raster.image, p.raster, *p.snapshot, before->size(), p.readyRegion);
        return true;
    }
    const std::optional<QRectF> area = changedStrokeArea(*before, *strokes, bounds);
    if (!area)
        return true;
    const QRect dirty = pixelsOf(*area, p.raster.rect.topLeft(), p.raster.scale, p.raster.image.size());
    if (qint64(dirty.width()) * dirty.height() > qint64(p.raster.image.width()) * p.raster.image.height() / 2)
        return false; // most of the page: a new render
    // Removed or replaced strokes: the tiles done under them are painted again from the new list.
    for (size_t i = 0; i < p.tiles.size(); ++i) {
        if (!p.ready[i] || !p.tiles[i].intersects(dirty))
            continue;
        p.ready[i] = false;
        p.readyRegion -= p.tiles[i];
        ++p.remaining;
        queueTile(p, i, true);
    }
    return true;
}

void InkLayerState::finishPending(std::optional<InkLayerRaster>& shown, std::unique_ptr<Pending>& pending)
{
    InkLayerRaster raster = std::move(pending->raster);
    const StrokeSnapshotPtr snapshot = pending->snapshot;
    markInkedTiles(raster, 0, [&](size_t i) { return snapshot->areas[i]; });
    shown = std::move(raster);
    pending.reset();
}

std::optional<InkLayerState::Landed> InkLayerState::takeMeasured(const InkTileResult& result)
{
    if (!measuring_ || result.render != measuring_ || !result.strokes)
        return std::nullopt;
    stopMeasuring();
    snapshot_ = result.strokes;
    Landed landed;
    for (auto [pending, shown] : {std::pair(&basePending_, &base_), std::pair(&zoomedPending_, &zoomed_)}) {
        Pending* p = pending->get();
        if (!p || p->snapshot)
            continue;
        // Edits made meanwhile: only their strokes are measured here.
        p->snapshot = snapshotOf(p->raster.strokes, snapshot_.get());
        snapshot_ = p->snapshot;
        const qint64 points = pointsMeeting(*p->raster.strokes, p->snapshot->areas, p->raster.rect, inlinePoints_);
        if (points <= inlinePoints_) {
            p->raster.image.fill(Qt::transparent);
            paintStrokeTile(p->raster.image, *p->snapshot, p->raster.rect.topLeft(), p->raster.scale,
                            p->raster.image.rect());
        } else {
            planTiles(*p);
        }
        if (points <= inlinePoints_ || p->remaining == 0) {
            landed.area = landed.area.united(p->raster.rect);
            finishPending(*shown, *pending);
            landed.finished = true;
        }
    }
    return landed;
}

std::optional<InkLayerState::Landed> InkLayerState::takeTile(const InkTileResult& tile)
{
    if (tile.pixels.isEmpty())
        return takeMeasured(tile);
    for (auto [pending, shown] : {std::pair(&basePending_, &base_), std::pair(&zoomedPending_, &zoomed_)}) {
        Pending* p = pending->get();
        if (!p || p->render != tile.render)
            continue;
        const size_t index = size_t(tile.pixels.top() / kInkRenderTileSize) * size_t(p->columns) +
            size_t(tile.pixels.left() / kInkRenderTileSize);
        if (index >= p->tiles.size() || p->tiles[index] != tile.pixels || p->ready[index])
            return std::nullopt;
        const bool current = tile.strokes == p->snapshot;
        if (!current && !startsWith(*p->raster.strokes, *tile.strokes->strokes)) {
            // Painted before a stroke in it was removed or replaced: dropped, painted again.
            queueTile(*p, index, true);
            return std::nullopt;
        }
        {
            QPainter painter(&p->raster.image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(tile.pixels.topLeft(), tile.image);
        }
        if (!current) // strokes written while it was painted
            paintAppended(p->raster.image, p->raster, *p->snapshot, tile.strokes->strokes->size(),
                          QRegion(tile.pixels));
        p->ready[index] = true;
        p->readyRegion += tile.pixels;
        const QRectF area(p->raster.rect.topLeft() + QPointF(tile.pixels.topLeft()) / p->raster.scale,
                          QSizeF(tile.pixels.size()) / p->raster.scale);
        if (--p->remaining > 0)
            return Landed{area, false, std::nullopt};
        auto extent = [](const InkLayerRaster& raster) {
            return QRectF(raster.rect.topLeft(), QSizeF(raster.image.size()) / raster.scale);
        };
        const QRectF replaced = *shown ? extent(**shown) : QRectF();
        finishPending(*shown, *pending);
        return Landed{area, true, std::pair(extent(**shown), replaced)};
    }
    return std::nullopt;
}

void InkLayerState::updateSlot(std::optional<InkLayerRaster>& shown, std::unique_ptr<Pending>& pending,
                               const StrokeList& strokes, const QRectF& rect, double scale, const QRectF& visible,
                               int priority, const StrokeBounds& bounds)
{
    const bool empty = !strokes || strokes->empty() || pixelCeiling(rect.width() * scale) <= 0 ||
        pixelCeiling(rect.height() * scale) <= 0;
    if (!worker_ || empty || (shown && shown->rect == rect && shown->scale == scale)) {
        pending.reset();
        shown = paintStrokeRaster(std::move(shown), strokes, rect, scale, bounds);
        return;
    }
    // The raster of the old place or scale stays in step with the strokes until the new one is
    // done, so that no removed stroke shows meanwhile.
    if (shown) {
        const QRectF oldRect = shown->rect;
        const double oldScale = shown->scale;
        shown = paintStrokeRaster(std::move(shown), strokes, oldRect, oldScale, bounds);
    }
    if (pending && pending->raster.rect == rect && pending->raster.scale == scale) {
        if (pending->raster.strokes == strokes || updatePending(*pending, strokes, bounds))
            return;
    }
    StrokeSnapshotPtr snapshot = snapshotNow(strokes);
    // All of them until they are measured.
    const qint64 points =
        snapshot ? pointsMeeting(*strokes, snapshot->areas, rect, inlinePoints_) : pointCount(*strokes);
    if (points <= inlinePoints_) {
        pending.reset();
        shown = paintStrokeRaster(std::nullopt, strokes, rect, scale, bounds);
        return;
    }
    startPending(pending, strokes, std::move(snapshot), rect, scale, visible, priority);
    if (pending->snapshot && pending->remaining == 0)
        finishPending(shown, pending);
}

std::optional<QRectF> InkLayerState::build(const InkCanvasController& controller, const InkViewport& viewport,
                                           const PlaybackBinding* playback, double devicePixelRatio)
{
    const StrokeList strokes = filteredStrokes(controller, playback);
    const QRectF page(QPointF(0, 0), viewport.pageSize);
    const double longest = std::max(page.width(), page.height());
    double baseScale = viewport.pageFitScale() * devicePixelRatio;
    if (longest > 0 && longest * baseScale > kMaxLayerRasterSide)
        baseScale = kMaxLayerRasterSide / longest;
    const StrokeBounds bounds = [&controller](const StrokePtr& stroke) {
        return paintedStrokeArea(*stroke, controller.boundsOf(stroke));
    };

    auto geometry = [](const std::optional<InkLayerRaster>& raster) {
        return raster ? std::pair(raster->rect, raster->scale) : std::pair(QRectF(), 0.0);
    };
    const auto baseBefore = geometry(base_), zoomedBefore = geometry(zoomed_);
    const StrokeList shownBefore = base_ ? base_->strokes : zoomed_ ? zoomed_->strokes : nullptr;

    const QRectF visible = visiblePageArea(viewport);
    // On the worker the sharp raster's tiles go first (all of them visible), then the page's.
    const double current = viewport.viewScale() * devicePixelRatio;
    if (current < kZoomedRasterFactor * baseScale) {
        zoomed_.reset();
        zoomedPending_.reset();
    } else if (!viewport.interacting) {
        updateSlot(zoomed_, zoomedPending_, strokes, visible, current, visible, 2, bounds);
    } else if (zoomedPending_ || zoomed_) {
        // While the view moves the sharp part stays where it was; only its strokes follow.
        const InkLayerRaster& place = zoomedPending_ ? zoomedPending_->raster : *zoomed_;
        const QRectF rect = place.rect;
        const double scale = place.scale;
        updateSlot(zoomed_, zoomedPending_, strokes, rect, scale, visible, 2, bounds);
    }
    updateSlot(base_, basePending_, strokes, page, baseScale, visible, 0, bounds);

    // A raster drawn at another place or scale, and a sharp raster that came or went, change
    // the look of everything they cover.
    const bool baseMoved = base_ && baseBefore.second != 0 && geometry(base_) != baseBefore;
    const bool zoomedChanged = geometry(zoomed_) != zoomedBefore;
    if (baseMoved || zoomedChanged)
        return page;
    if (shownBefore == strokes || (!shownBefore && strokes->empty()))
        return std::nullopt;
    if (!shownBefore)
        return page; // the first ink: no need to measure a page of strokes one by one
    return changedStrokeArea(*shownBefore, *strokes, bounds);
}

void InkLayerState::dispose()
{
    basePending_.reset();
    zoomedPending_.reset();
    stopMeasuring();
    snapshot_.reset();
    base_.reset();
    zoomed_.reset();
    lastTaken_.clear();
    lastResult_.reset();
    lastResultSeen_.reset();
    lastFiltered_.reset();
    lastPassedCount_ = -1;
}

} // namespace brivane
