#include "app/ink/layers/ink_layer_raster.h"

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/playback_binding.h"
#include "app/notebook/stroke_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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

bool startsWith(const std::vector<StrokePtr>& list, const std::vector<StrokePtr>& prefix)
{
    return list.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), list.begin());
}

// Marks the tiles under each stroke's bounds (a pixel more for antialiasing) from `first` on.
void markInkedTiles(InkLayerRaster& raster, size_t first, const StrokeBounds& bounds)
{
    const int columns = (raster.image.width() + kInkTileSize - 1) / kInkTileSize;
    const int rows = (raster.image.height() + kInkTileSize - 1) / kInkTileSize;
    raster.inkedTiles.resize(size_t(columns) * size_t(rows), false);
    const QRect image = raster.image.rect();
    for (size_t i = first; i < raster.strokes->size(); ++i) {
        const QRectF b = boundsOf(bounds, (*raster.strokes)[i]);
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

QRectF paintedStrokeArea(const InkStroke& stroke, const QRectF& bounds)
{
    if (stroke.tool != InkTool::pen || stroke.penType != InkPenType::marker || stroke.lineStyle != InkLineStyle::solid)
        return bounds;
    const double spike = 1.5 * stroke.baseWidth;
    return bounds.adjusted(-spike, -spike, spike, spike);
}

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
    markInkedTiles(raster, first, bounds);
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
    std::vector<StrokePtr> kept;
    for (const StrokePtr& stroke : *all)
        if ((stroke->tool == InkTool::highlighter) == highlighter_)
            kept.push_back(stroke);
    if (!lastFiltered_ || *lastFiltered_ != kept)
        lastFiltered_ = std::make_shared<const std::vector<StrokePtr>>(std::move(kept));
    return lastFiltered_;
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

    base_ = paintStrokeRaster(std::move(base_), strokes, page, baseScale, bounds);
    const double current = viewport.viewScale() * devicePixelRatio;
    if (current < kZoomedRasterFactor * baseScale) {
        zoomed_.reset();
    } else if (!viewport.interacting) {
        zoomed_ = paintStrokeRaster(std::move(zoomed_), strokes, visiblePageArea(viewport), current, bounds);
    } else if (zoomed_) {
        // While the view moves the sharp part stays where it was; only its strokes follow.
        const QRectF rect = zoomed_->rect;
        const double scale = zoomed_->scale;
        zoomed_ = paintStrokeRaster(std::move(zoomed_), strokes, rect, scale, bounds);
    }

    // A raster drawn at another place or scale, and a sharp raster that came or went, change
    // the look of everything they cover.
    const bool baseMoved = base_ && baseBefore.second != 0 && geometry(base_) != baseBefore;
    const bool zoomedChanged = geometry(zoomed_) != zoomedBefore;
    if (baseMoved || zoomedChanged)
        return page;
    const std::vector<StrokePtr> none;
    if (shownBefore == strokes || (!shownBefore && strokes->empty()))
        return std::nullopt;
    return changedStrokeArea(shownBefore ? *shownBefore : none, *strokes, bounds);
}

void InkLayerState::dispose()
{
    base_.reset();
    zoomed_.reset();
    lastTaken_.clear();
    lastResult_.reset();
    lastResultSeen_.reset();
    lastFiltered_.reset();
    lastPassedCount_ = -1;
}

} // namespace brivane
