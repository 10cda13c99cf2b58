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

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

class InkCanvasController;
class InkViewport;
class PlaybackBinding;

// A stroke list shared by object: two lists are the same list when they are the same object.
using StrokeList = std::shared_ptr<const std::vector<StrokePtr>>;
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

// Where a stroke can leave paint: its bounds, grown for the marker, whose square caps and
// mitred corners reach past half its width.
QRectF paintedStrokeArea(const InkStroke& stroke, const QRectF& bounds);

// The stroke with its colour's alpha multiplied by 0.18 (rounded), red, green and blue kept.
InkStroke fadedStroke(const InkStroke& stroke);

// One ink layer: its stroke filter, playback fading and both rasters.
class InkLayerState {
public:
    explicit InkLayerState(bool highlighter)
        : highlighter_(highlighter)
    {
    }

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
    // Frees both rasters and forgets the lists (the faded copies stay).
    void dispose();

private:
    StrokeList playbackStrokes(const InkCanvasController& controller, const PlaybackBinding* playback);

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
};

} // namespace brivane
