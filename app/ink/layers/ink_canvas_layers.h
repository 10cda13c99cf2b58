#pragma once

// The painted part of the ink canvas, bottom to top: page background, PDF or photo page,
// placed photos, highlighter ink, other ink, text boxes, the live stroke, gesture overlays,
// tool cursor and ruler. Each layer listens to what it shows and asks for a repaint of only
// what changed; stored ink is drawn from cached rasters, so a pen move costs the live stroke's
// area, not the page's ink.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/playback_binding.h"
#include "app/l10n/app_localizations.h"
#include "app/notebook/ink_notifier.h"
#include "app/notebook/page_background.h"
#include "app/notebook/page_image_cache.h"
#include "app/notebook/text_box_layout.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brivane {

struct InkLayerRaster;
struct InkTileResult;
class SelectionRaster;

struct InkCanvasColors {
    QColor accent, danger, onSurface, surface, surfaceContainerLowest, outline;
};

struct InkCanvasLayerSources { // pointers are not owned and outlive the stack
    InkCanvasController* controller = nullptr;
    InkViewport* viewport = nullptr;
    InkToolSettings* settings = nullptr;  // also gives the ruler
    PageImageCache* imageCache = nullptr; // placed photos; may be null
    TextLayoutCache* textLayout = nullptr;
    PageBackground background{}; // the page's template kind
    const AppLocalizations* texts = nullptr;
    // Layer 2 (PDF page or photo page): rasters with their page rectangles, bottom first.
    std::function<std::vector<std::pair<QImage, QRectF>>()> pageImageRasters;
    InkNotifier* pageImageNotifier = nullptr; // repaints layer 2 when set
    PlaybackBinding* playback = nullptr;      // lecture replay, may be null
    InkCanvasColors colors;
    bool editable = true;
};

class InkCanvasLayers {
public:
    using RepaintRequest = std::function<void(const QRectF& viewRect)>; // an empty rect: everything
    InkCanvasLayers(InkCanvasLayerSources sources, RepaintRequest repaint);
    ~InkCanvasLayers(); // removes listeners, frees rasters
    InkCanvasLayers(const InkCanvasLayers&) = delete;
    InkCanvasLayers& operator=(const InkCanvasLayers&) = delete;

    void setSources(InkCanvasLayerSources sources);          // listeners move to the new ones
    void setHoverPosition(std::optional<QPointF> viewPoint); // layer 9
    void setEditedTextBoxId(std::optional<QString> id);      // layer 6 leaves that box out
    void setDevicePixelRatio(qreal ratio);
    // Paints layers 1..10 for the exposed part of the canvas (layers 11 and 12 are child widgets).
    void paint(QPainter& painter, const QRect& exposed);

    const InkCanvasLayerSources& sources() const { return sources_; }
    // The cached rasters as the last build left them (for tests and benchmarks).
    const InkLayerRaster* inkRaster(bool highlighter, bool zoomed) const;
    const SelectionRaster& selectionRaster() const;
    // Ink rasters of a new place or scale are painted on a worker in tiles; until they are
    // done the layers show the rasters they had, scaled. True while one is under way; each
    // finished tile asks for a repaint of where it lies.
    bool inkRendering() const;
    // Rasters of up to `points` points are painted in the paint call instead, and lists of up
    // to `measurePoints` points measured there (tests set 0 to follow the worker's path on a
    // small page).
    void setInlineRasterPoints(qint64 points, qint64 measurePoints = kInlineMeasurePoints);

private:
    struct State;
    void requestRepaint(const QRectF& viewRect);
    void requestPageRepaint(const std::optional<QRectF>& pageArea);
    void requestSwapRepaint(const QRectF& covered, const QRectF& replaced);
    std::optional<QRectF> buildInk();
    bool buildSelection();
    void onContentChanged();
    void onOverlayChanged();
    void onSelectionChanged();
    void onViewportChanged();
    void onRulerChanged();
    void onImagesDecoded();
    void onPlaybackChanged();
    void onTileLanded(const InkTileResult& tile);
    void paintTextBoxLayer(QPainter& painter);

    InkCanvasLayerSources sources_;
    RepaintRequest repaint_;
    std::unique_ptr<State> state_;
};

} // namespace brivane
