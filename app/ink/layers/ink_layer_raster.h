#pragma once

// The raster caches of the two ink layers (highlighter strokes, all other strokes). Each layer
// keeps a bitmap of its strokes over the whole page at the fit scale and, when zoomed in, a
// sharper bitmap of the visible part. Both change only where strokes changed: identity of
// lists and strokes is the change test, so appending draws only the new strokes over the old
// bitmap and a removal clears and repaints only its bounds (unless that is most of the bitmap).
//
//   InkLayerState pen(false);
//   pen.build(controller, viewport, playback, devicePixelRatio);   // after each change
//   paintStrokeLayer(painter, pen.base(), pen.zoomed(), viewport, false);

#include "app/notebook/ink_values.h"
#include "app/notebook/stroke_tiles.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QRegion>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brivane {

class InkCanvasController;
class InkViewport;
class PlaybackBinding;
class InkRasterWorker;
struct InkTileResult;

using StrokeBounds = std::function<QRectF(const StrokePtr&)>;

// One bitmap of an ink layer: `rect` in page points drawn at `scale` pixels per point.
struct InkLayerRaster {
    QImage image;
    QRectF rect;
    double scale = 0;
    StrokeList strokes; // the exact list it was drawn from
    // The image pixels strokes may cover, in whole tiles, so that a painter can leave out the
    // empty rest (multiplying a whole page costs far more than copying it). Empty: unknown.
    QRegion inked;
    std::vector<bool> inkedTiles; // row by row, kInkTileSize pixels square
};

inline constexpr int kInkTileSize = 16;

inline constexpr int kMaxLayerRasterSide = 4096;
inline constexpr double kFadedAlphaFactor = 0.18;
inline constexpr double kZoomedRasterFactor = 1.25;

// Rasterises `strokes` over `rect` at `scale`, starting from `old`: the old raster when nothing
// changed, the new strokes drawn over the old image when they were appended, the changed area
// cleared and repainted, or a full redraw. None for an empty list or an empty rectangle.
// `bounds` gives a stroke's bounds (strokeBounds when not given).
std::optional<InkLayerRaster> paintStrokeRaster(std::optional<InkLayerRaster> old, const StrokeList& strokes,
                                                const QRectF& rect, double scale, const StrokeBounds& bounds = {});

// The union of the bounds of the strokes in one list and not in the other (compared as
// objects); none when both hold the same strokes.
std::optional<QRectF> changedStrokeArea(const std::vector<StrokePtr>& before, const std::vector<StrokePtr>& after,
                                        const StrokeBounds& bounds);

// The stroke with its colour's alpha multiplied by 0.18 (rounded), red, green and blue kept.
InkStroke fadedStroke(const InkStroke& stroke);

// A raster still being painted in tiles: its image holds the tiles that are done (`ready`, in
// its pixels); the rest is transparent.
struct InkPendingRaster {
    const InkLayerRaster* raster = nullptr;
    QRegion ready;
    quint64 render = 0; // the id its tiles carry
};

// Pixel side of the tiles a worker paints.
inline constexpr int kInkRenderTileSize = 256;
// Up to this many points a new raster is painted at once: a round trip through the worker
// would show the page without its ink for a frame and save nothing.
inline constexpr qint64 kInlineRasterPoints = 6000;
// Up to this many points a stroke list is measured for its snapshot at once; a denser page is
// measured on the worker, which takes longer than a frame there.
inline constexpr qint64 kInlineMeasurePoints = 100000;

// One ink layer: its stroke filter, playback fading and both rasters.
class InkLayerState {
public:
    explicit InkLayerState(bool highlighter);
    ~InkLayerState(); // cancels its renders
    InkLayerState(const InkLayerState&) = delete;
    InkLayerState& operator=(const InkLayerState&) = delete;

    bool highlighter() const { return highlighter_; }

    // Brings both rasters up to date with the controller's strokes (faded where the playback
    // has not reached them yet). Gives the page area whose pixels changed, the whole page
    // when the geometry changed, none when nothing did.
    std::optional<QRectF> build(const InkCanvasController& controller, const InkViewport& viewport,
                                const PlaybackBinding* playback, double devicePixelRatio);

    // The layer's strokes after fading and filtering; the same object while nothing changed.
    StrokeList filteredStrokes(const InkCanvasController& controller, const PlaybackBinding* playback);

    const InkLayerRaster* base() const { return base_ ? &*base_ : nullptr; }
    const InkLayerRaster* zoomed() const { return zoomed_ ? &*zoomed_ : nullptr; }
    // The renders under way; until one is done, the raster of the same kind above (at its old
    // place or scale) shows where its tiles are not ready.
    InkPendingRaster basePending() const;
    InkPendingRaster zoomedPending() const;
    bool rendering() const { return basePending_ || zoomedPending_; }
    // Frees both rasters, cancels the renders and forgets the lists (the faded copies stay).
    void dispose();

    // With a worker, a raster of a new place or scale holding more than `inlinePoints` points
    // is painted on it in tiles, the visible part first; edits reach the tiles already done
    // at once and the others when they land. A list of more than `measurePoints` points that
    // the layer has not measured before is measured there too, before its tiles are planned.
    // Without a worker everything is painted in `build`.
    void setWorker(InkRasterWorker* worker, qint64 inlinePoints = kInlineRasterPoints,
                   qint64 measurePoints = kInlineMeasurePoints);
    struct Landed {
        QRectF area;           // page points whose pixels changed
        bool finished = false; // a render became the raster shown
        // For a render whose tiles showed as they landed, the page points its pixels cover and
        // those of the raster it replaced (empty when there was none): beyond `area`, only the
        // part of the old one outside it changes. Without it, a finished render changes
        // everything.
        std::optional<std::pair<QRectF, QRectF>> swapped;
    };
    // A tile (or a measured snapshot) from the worker: none when it was not this layer's or was
    // superseded (a render that a new place or scale replaced, or tiles that a later removal
    // made stale, which go back to the worker).
    std::optional<Landed> takeTile(const InkTileResult& tile);

private:
    struct Pending;
    StrokeList playbackStrokes(const InkCanvasController& controller, const PlaybackBinding* playback);
    void updateSlot(std::optional<InkLayerRaster>& shown, std::unique_ptr<Pending>& pending, const StrokeList& strokes,
                    const QRectF& rect, double scale, const QRectF& visible, int priority, const StrokeBounds& bounds);
    void startPending(std::unique_ptr<Pending>& pending, const StrokeList& strokes, StrokeSnapshotPtr snapshot,
                      const QRectF& rect, double scale, const QRectF& visible, int priority);
    void planTiles(Pending& pending);
    // The snapshot of `strokes` when it can be had without holding up the frame, else none.
    StrokeSnapshotPtr snapshotNow(const StrokeList& strokes);
    std::optional<Landed> takeMeasured(const InkTileResult& result);
    void stopMeasuring();
    bool updatePending(Pending& pending, const StrokeList& strokes, const StrokeBounds& bounds);
    void queueTile(Pending& pending, size_t tile, bool again);
    void finishPending(std::optional<InkLayerRaster>& shown, std::unique_ptr<Pending>& pending);

    bool highlighter_;
    std::optional<InkLayerRaster> base_;
    std::optional<InkLayerRaster> zoomed_;
    std::vector<StrokePtr> lastTaken_; // the controller's list last time, element by element
    int lastPassedCount_ = -1;
    bool lastHadPlayback_ = false;
    StrokeList lastResult_;
    StrokeList lastResultSeen_; // the result the filtered list was made from
    StrokeList lastFiltered_;
    QHash<QString, std::pair<StrokePtr, StrokePtr>> faded_; // id -> (source, faded copy)
    InkRasterWorker* worker_ = nullptr;
    qint64 inlinePoints_ = kInlineRasterPoints;
    qint64 measurePoints_ = kInlineMeasurePoints;
    StrokeSnapshotPtr snapshot_; // the newest measured list, which the next one starts from
    quint64 measuring_ = 0;      // the id of the measuring under way, 0 when none
    StrokeList measuringList_;
    std::shared_ptr<std::atomic<bool>> measureCancel_;
    std::unique_ptr<Pending> basePending_;
    std::unique_ptr<Pending> zoomedPending_;
};

} // namespace brivane
