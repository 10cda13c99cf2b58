#pragma once

// Paints strokes into bitmaps off the UI thread. A dense page takes seconds to rasterise, far
// too long for a paint call, so the work is cut into tiles that a small shared pool paints from
// an immutable snapshot of the strokes; each finished tile comes back to the owner's thread
// through a queued call, tagged with the render and edit generation it was made for, so that
// the owner can drop what a later change superseded.
//
//   InkRasterWorker worker([](InkTileResult tile) { /* on the owner's thread */ });
//   worker.queue(InkTileRequest{.render = 1, .origin = rect.topLeft(), .scale = 2, .pixels = tile,
//                               .strokes = snapshot, .cancel = flag});
//
// Measuring a dense page's strokes for its snapshot takes a frame or more too, so a request
// without pixels measures `measure` there instead and delivers the snapshot. The painting itself
// is `paintStrokeTile` (app/notebook/stroke_tiles.h), which export and previews use as well.

#include "app/notebook/stroke_tiles.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThreadPool;

namespace brivane {

struct InkTileRequest {
    quint64 render = 0;     // which raster the tile belongs to
    quint64 generation = 0; // the owner's edit count when the snapshot was taken
    QPointF origin;         // page point of the raster's pixel (0, 0)
    double scale = 1;       // pixels per page point
    QRect pixels;           // the tile, in the raster's pixels; empty: measure only
    StrokeSnapshotPtr strokes;
    std::shared_ptr<const std::atomic<bool>> cancel; // set by the owner when the render is superseded
    int priority = 0;                                // higher runs first
    StrokeList measure;                              // without pixels: the list to make a snapshot of
    StrokeSnapshotPtr measureReuse;                  // areas to take over while measuring, if any
};

struct InkTileResult {
    quint64 render = 0;
    quint64 generation = 0;
    QRect pixels;              // empty for a measuring request
    StrokeSnapshotPtr strokes; // what the tile shows, or the snapshot measured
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

// Drops the shared pool's queued tiles and waits for the ones painting, which stop at their next
// stroke; no tile of the shared pool runs again until a worker is made. Runs by itself as the
// application object goes (a worker made while it exists registers it), so that nothing paints
// once the toolkit is taken down.
void finishInkRasterJobs();

} // namespace brivane
