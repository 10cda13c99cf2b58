#pragma once

// Paints strokes into bitmaps off the UI thread. A dense page takes seconds to rasterise, far
// too long for a paint call, so the work is cut into tiles that a small shared pool paints from
// an immutable snapshot of the strokes; each finished tile comes back to the owner's thread
// through a queued call, tagged with the render and edit generation it was made for, so that
// the owner can drop what a later change superseded.
//
//   InkRasterWorker worker([](InkTileResult tile) { /* on the owner's thread */ });
//   worker.queue(InkTileRequest{.render = 1, .origin = rect.topLeft(), .scale = 2, .pixels = tile,
//                               .strokes = snapshotOf(strokes, bounds), .cancel = flag});
//
// `paintStrokeTile` is the same painting without the pool, for callers that are on a worker
// thread already (export, thumbnails).

#include "app/notebook/ink_values.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace brivane {

// Strokes as a worker reads them: the strokes themselves (immutable values) and, index by
// index, the page area each one can leave paint in (the UI thread's bounds cache is not
// reachable from a worker).
struct StrokeSnapshot {
    std::vector<StrokePtr> strokes;
    std::vector<QRectF> areas;
};
using StrokeSnapshotPtr = std::shared_ptr<const StrokeSnapshot>;

StrokeSnapshotPtr snapshotOf(const std::vector<StrokePtr>& strokes,
                             const std::function<QRectF(const StrokePtr&)>& area);

// Paints into `image` the part `pixels` of a raster whose pixel (0, 0) lies at page point
// `origin` and that has `scale` pixels per point: `image` is pixels.size() and starts
// transparent. Only strokes whose area meets the tile are drawn. `cancelled` is asked between
// strokes; false when it said so (the image is then incomplete).
bool paintStrokeTile(QImage& image, const StrokeSnapshot& strokes, QPointF origin, double scale, const QRect& pixels,
                     const std::function<bool()>& cancelled = {});

struct InkTileRequest {
    quint64 render = 0;     // which raster the tile belongs to
    quint64 generation = 0; // the owner's edit count when the snapshot was taken
    QPointF origin;         // page point of the raster's pixel (0, 0)
    double scale = 1;       // pixels per page point
    QRect pixels;           // the tile, in the raster's pixels
    StrokeSnapshotPtr strokes;
    std::shared_ptr<const std::atomic<bool>> cancel; // set by the owner when the render is superseded
    int priority = 0;                                // higher runs first
};

struct InkTileResult {
    quint64 render = 0;
    quint64 generation = 0;
    QRect pixels;
    StrokeSnapshotPtr strokes; // what the tile shows
    QImage image;              // pixels.size(), premultiplied ARGB
};

class InkRasterWorker : public QObject {
public:
    using Delivery = std::function<void(InkTileResult)>;
    // `deliver` runs on the thread that owns the worker, once per finished, uncancelled tile.
    // The tiles run on `pool`, by default the few threads all canvases share.
    explicit InkRasterWorker(Delivery deliver, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    // Stops its tiles at the next stroke without waiting for them; nothing is delivered after.
    ~InkRasterWorker() override;

    void queue(InkTileRequest request);
    // Tiles queued or painting whose results have not been delivered yet.
    int pending() const { return pending_; }

private:
    struct Channel;

    Delivery deliver_;
    QThreadPool* pool_;
    int pending_ = 0; // owner's thread only
    // What the jobs post through; outlives this object for jobs still running.
    std::shared_ptr<Channel> channel_;
};

} // namespace brivane
