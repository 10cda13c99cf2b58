/*
 * Keeps the bitmaps of a canvas's ink and selection in step with their sources and paints the
 * layers in a fixed order, from the page background up to the ruler. setSources hooks listeners to
 * the sources; they compare new values with what State remembers as shown and ask, through the
 * repaint callback, for a view rectangle, or for the whole canvas with an empty one. Work that can
 * wait sets a stale flag, and paint() rebuilds what is stale before it draws. Ink tiles from the
 * worker come in through onTileLanded.
 */
#include "app/ink/layers/ink_canvas_layers.h"

#include "app/ink/layers/canvas_painters.h"
#include "app/ink/layers/ink_layer_raster.h"
#include "app/ink/layers/ink_raster_worker.h"
#include "app/ink/layers/selection_raster.h"
#include "app/notebook/stroke_painter.h"

#include <QPolygonF>
#include <QRegion>

#include <algorithm>

namespace brivane {

namespace {

// Antialiased edges and pen widths reach a little past the geometry.
constexpr double kRepaintMargin = 2;

// Two opposite corners are enough as long as the view only scales and moves the page; a view that
// turned it would need all four.
QRectF pageRectToView(const InkViewport& viewport, const QRectF& rect)
{
    return QRectF(viewport.pageToView(rect.topLeft()), viewport.pageToView(rect.bottomRight()));
}

QRectF unite(const std::optional<QRectF>& a, const QRectF& b)
{
    return a ? a->united(b) : b;
}

QRectF pointBounds(const std::vector<InkPoint>& points, size_t from)
{
    double left = points[from].x, right = left, top = points[from].y, bottom = top;
    for (size_t i = from + 1; i < points.size(); ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// What the live layer showed last, so that the next change repaints only what differs.
struct LiveTrack {
    bool active = false;
    size_t count = 0;
    InkPoint first{}, last{};
    InkTool tool = InkTool::pen;
    double width = 0;
    bool pressureVaries = false;
    bool timeVaries = false;
    QRectF bounds; // page points, everything drawn so far
};

struct LassoTrack {
    size_t count = 0;
    QPointF first, last;
    QRectF bounds; // page points
};

} // namespace

struct InkCanvasLayers::State {
    InkLayerState highlighter{true};
    InkLayerState ink{false};
    SelectionRaster selection;
    TextLayoutCache ownTextLayout;
    std::optional<QPointF> hover;
    std::optional<QString> editedTextBoxId;
    qreal devicePixelRatio = 1;
    // While this is set, paint() rebuilds the ink before drawing. It starts set, so that the first
    // paint builds the layers.
    bool inkStale = true;
    bool selectionStale = true;
    // Each notifier with the id it gave, needed to take the listener off again. The pointers are
    // not owned: a notifier has to live until setSources or the destructor has removed its id.
    std::vector<std::pair<InkNotifier*, int>> listeners;

    LiveTrack live;
    LassoTrack lasso;
    std::optional<QRectF> eraser; // page points
    std::vector<TextBoxPtr> textBoxes;
    std::vector<ImagePtr> images;
    std::optional<PageTextBox> editedBox;
    std::optional<QRectF> selectionPlace; // the transformed selection bounds, page points
    bool hadSelection = false;
    std::pair<QPointF, double> rulerPlace{};
    // Last, so that it goes first: no tile lands on layers being destroyed.
    std::unique_ptr<InkRasterWorker> worker;
};

namespace {

std::optional<QRectF> selectionPlaceOf(const InkCanvasController& controller)
{
    const std::optional<InkSelection>& selection = controller.selection();
    if (!selection)
        return std::nullopt;
    const QRectF b = selection->bounds;
    // The scale works from the top-left corner: bounds of 40 by 20 at (100, 50) with an offset of
    // (10, 0) and a scale of 2 lie at (110, 50) and measure 80 by 40.
    return QRectF(QPointF(b.left() + selection->offset.x(), b.top() + selection->offset.y()),
                  QSizeF(b.width() * selection->scale, b.height() * selection->scale));
}

} // namespace

InkCanvasLayers::InkCanvasLayers(InkCanvasLayerSources sources, RepaintRequest repaint)
    : repaint_(std::move(repaint))
    , state_(std::make_unique<State>())
{
    // The worker has to exist before the layers are given it. setSources then asks for a first
    // repaint, so the repaint callback must be ready to run before this constructor returns.
    state_->worker = std::make_unique<InkRasterWorker>([this](InkTileResult tile) { onTileLanded(tile); });
    state_->highlighter.setWorker(state_->worker.get());
    state_->ink.setWorker(state_->worker.get());
    setSources(std::move(sources));
}

InkCanvasLayers::~InkCanvasLayers()
{
    state_->worker.reset();
    // The listeners capture this object, so a notifier that lives longer would call into freed
    // memory if they stayed.
    for (const auto& [notifier, id] : state_->listeners)
        notifier->removeListener(id);
}

void InkCanvasLayers::setSources(InkCanvasLayerSources sources)
{
    // The old listeners come off before the sources change: one left behind would answer a former
    // source's signal with the state of the new ones.
    for (const auto& [notifier, id] : state_->listeners)
        notifier->removeListener(id);
    state_->listeners.clear();
    sources_ = std::move(sources);
    State& s = *state_;
    s.live = {};
    s.lasso = {};
    s.eraser.reset();
    s.inkStale = true;
    s.selectionStale = true;
    // A missing source gets no listener, so a handler can use the source it listens to without a
    // check; onContentChanged relies on this for the controller and onViewportChanged for the
    // viewport.
    auto listen = [&s](InkNotifier* notifier, std::function<void()> listener) {
        if (notifier)
            s.listeners.emplace_back(notifier, notifier->addListener(std::move(listener)));
    };
    if (InkCanvasController* c = sources_.controller) {
        listen(c, [this] { onContentChanged(); });
        listen(&c->overlayNotifier(), [this] { onOverlayChanged(); });
        listen(&c->selectionNotifier(), [this] { onSelectionChanged(); });
        s.textBoxes = c->textBoxes();
        s.images = c->images();
        s.editedBox = c->editedTextBox();
        s.selectionPlace = selectionPlaceOf(*c);
        s.hadSelection = c->selection().has_value();
    }
    listen(sources_.viewport, [this] { onViewportChanged(); });
    listen(sources_.settings, [this] { requestRepaint(QRectF()); });
    if (sources_.settings) {
        listen(&sources_.settings->ruler(), [this] { onRulerChanged(); });
        s.rulerPlace = {sources_.settings->ruler().centre, sources_.settings->ruler().angle};
    }
    listen(sources_.imageCache, [this] { onImagesDecoded(); });
    listen(sources_.pageImageNotifier, [this] { requestRepaint(QRectF()); });
    listen(sources_.playback, [this] { onPlaybackChanged(); });
    requestRepaint(QRectF());
}

void InkCanvasLayers::requestRepaint(const QRectF& viewRect)
{
    // A rectangle without width or height counts as empty too and repaints the whole canvas, so a
    // caller with a thin area has to grow it first.
    if (repaint_)
        repaint_(viewRect.isEmpty()
                     ? QRectF()
                     : viewRect.adjusted(-kRepaintMargin, -kRepaintMargin, kRepaintMargin, kRepaintMargin));
}

void InkCanvasLayers::requestPageRepaint(const std::optional<QRectF>& pageArea)
{
    // No area means no repaint, unlike an empty rectangle in requestRepaint. The half pixel gives
    // a level or upright lasso line, whose bounds have no height or no width, some size, so that
    // it does not repaint everything.
    if (pageArea && sources_.viewport)
        requestRepaint(pageRectToView(*sources_.viewport, *pageArea).adjusted(-0.5, -0.5, 0.5, 0.5));
}

std::optional<QRectF> InkCanvasLayers::buildInk()
{
    State& s = *state_;
    s.inkStale = false;
    if (!sources_.controller || !sources_.viewport)
        return std::nullopt;
    std::optional<QRectF> area;
    for (InkLayerState* layer : {&s.highlighter, &s.ink})
        if (auto changed =
                layer->build(*sources_.controller, *sources_.viewport, sources_.playback, s.devicePixelRatio))
            area = unite(area, *changed);
    return area;
}

bool InkCanvasLayers::buildSelection()
{
    State& s = *state_;
    s.selectionStale = false;
    if (!sources_.controller || !sources_.viewport)
        return false;
    TextLayoutCache& text = sources_.textLayout ? *sources_.textLayout : s.ownTextLayout;
    return s.selection.build(*sources_.controller, *sources_.viewport, sources_.imageCache, text, s.devicePixelRatio);
}

void InkCanvasLayers::onContentChanged()
{
    State& s = *state_;
    const InkCanvasController& c = *sources_.controller;
    // Read before buildInk clears it. If the ink was already waiting for paint(), the area
    // returned for this change need not cover all that is out of date on screen, so the whole
    // canvas is repainted.
    const bool wasStale = s.inkStale;
    const std::optional<QRectF> inkArea = buildInk();
    bool everything = wasStale || buildSelection();
    const std::optional<QRectF> place = selectionPlaceOf(c);
    // Text, photos and the selection bring no changed area with them, so a difference in one of
    // them repaints everything; a change of ink alone repaints only inkArea.
    if (c.textBoxes() != s.textBoxes || c.images() != s.images || c.editedTextBox() != s.editedBox ||
        place != s.selectionPlace || c.selection().has_value() != s.hadSelection)
        everything = true;
    s.textBoxes = c.textBoxes();
    s.images = c.images();
    s.editedBox = c.editedTextBox();
    s.selectionPlace = place;
    s.hadSelection = c.selection().has_value();
    (sources_.textLayout ? *sources_.textLayout : s.ownTextLayout).pruneTextLayouts(c.textBoxes());
    if (everything)
        requestRepaint(QRectF());
    else
        requestPageRepaint(inkArea);
}

void InkCanvasLayers::onOverlayChanged()
{
    State& s = *state_;
    const InkCanvasController& c = *sources_.controller;
    std::optional<QRectF> area; // page points

    // The stroke being drawn: new samples change only the last segments, unless the way the
    // whole stroke is drawn changed (its width rule, or points replaced by a recognised shape).
    LiveTrack& live = s.live;
    const auto& points = c.live.points;
    if (!points || points->empty()) {
        if (live.active)
            area = live.bounds;
        live = {};
    } else {
        const std::vector<InkPoint>& p = *points;
        // How far the ink may reach from its samples: for a width of 4 the highlighter gets 2, a
        // fountain or ballpoint pen 3 and the marker 3 + 6 = 9.
        const double half = (c.live.tool == InkTool::pen ? 0.75 : 0.5) * c.live.width +
            (c.live.tool == InkTool::pen && c.live.penType == InkPenType::marker ? 1.5 * c.live.width : 0);
        // The stroke merely grew if its first sample and the last one drawn are still in place.
        // The size is tested first, because p[live.count - 1] would read past the end of a stroke
        // that became shorter.
        const bool extends = live.active && p.size() >= live.count && p.front() == live.first &&
            p[live.count - 1] == live.last && live.tool == c.live.tool && live.width == c.live.width;
        bool pressureVaries = extends && live.pressureVaries;
        bool timeVaries = extends && live.timeVaries;
        for (size_t i = extends ? live.count : 1; i < p.size(); ++i) {
            pressureVaries = pressureVaries || p[i].pressure != p.front().pressure;
            timeVaries = timeVaries || p[i].timeMs != p.front().timeMs;
        }
        // The first differing pressure or time, or the third sample, can change how the earlier
        // part is drawn, so repainting the tail is not enough for that update.
        const bool sameRule = extends && pressureVaries == live.pressureVaries && timeVaries == live.timeVaries &&
            (live.count >= 3) == (p.size() >= 3);
        // With 10 samples drawn and 12 now, samples 7 to 11 bound the change: the last three drawn
        // and the two new ones.
        const QRectF changed =
            pointBounds(p, sameRule ? (live.count >= 3 ? live.count - 3 : 0) : 0).adjusted(-half, -half, half, half);
        // Under a new rule `changed` holds the whole new stroke, and the old bounds are added so
        // that the former drawing is wiped as well. The tracked bounds then start again from the
        // new stroke alone.
        area = live.active && !sameRule ? live.bounds.united(changed) : changed;
        live.bounds = live.active && sameRule ? live.bounds.united(changed) : changed;
        live.active = true;
        live.count = p.size();
        live.first = p.front();
        live.last = p.back();
        live.tool = c.live.tool;
        live.width = c.live.width;
        live.pressureVaries = pressureVaries;
        live.timeVaries = timeVaries;
    }

    // The lasso: a new point changes the closed outline only between the first point, the
    // last one before and the new ones.
    LassoTrack& lasso = s.lasso;
    const std::vector<QPointF>& loop = c.lassoPoints;
    const bool same =
        loop.size() == lasso.count && (loop.empty() || (loop.front() == lasso.first && loop.back() == lasso.last));
    if (!same) {
        const bool grows = lasso.count >= 2 && loop.size() > lasso.count && loop.front() == lasso.first &&
            loop[lasso.count - 1] == lasso.last;
        if (grows) {
            QPolygonF corners;
            // The outline closes from its last point to its first. With A, B, C drawn and D new,
            // the rectangle around A, C and D holds the old closing edge C-A, the new edge C-D and
            // the new closing edge D-A; A-B and B-C stay as they are.
            corners << loop.front() << lasso.last;
            for (size_t i = lasso.count; i < loop.size(); ++i)
                corners << loop[i];
            const QRectF changed = corners.boundingRect();
            area = unite(area, changed);
            lasso.bounds = lasso.bounds.united(changed);
        } else {
            // A loop that was cleared or replaced is repainted where it lay and where the new one
            // lies; fewer than two points make no line.
            if (lasso.count >= 2)
                area = unite(area, lasso.bounds);
            lasso.bounds = QRectF();
            if (loop.size() >= 2) {
                lasso.bounds = QPolygonF(QList<QPointF>(loop.begin(), loop.end())).boundingRect();
                area = unite(area, lasso.bounds);
            }
        }
        lasso.count = loop.size();
        lasso.first = loop.empty() ? QPointF() : loop.front();
        lasso.last = loop.empty() ? QPointF() : loop.back();
    }

    // The eraser circle.
    std::optional<QRectF> eraser;
    if (c.eraserPosition)
        eraser = QRectF(*c.eraserPosition - QPointF(c.eraserRadius, c.eraserRadius),
                        QSizeF(2 * c.eraserRadius, 2 * c.eraserRadius));
    if (eraser != s.eraser) {
        if (s.eraser)
            area = unite(area, *s.eraser);
        if (eraser)
            area = unite(area, *eraser);
        s.eraser = eraser;
    }
    requestPageRepaint(area);
}

void InkCanvasLayers::onSelectionChanged()
{
    State& s = *state_;
    const std::optional<QRectF> place = selectionPlaceOf(*sources_.controller);
    if (place == s.selectionPlace || !sources_.viewport)
        return;
    std::optional<QRectF> frame;
    for (const std::optional<QRectF>& rect : {s.selectionPlace, place})
        if (rect)
            frame = unite(frame, pageRectToView(*sources_.viewport, *rect));
    // Moving or scaling leaves the selection's bitmap as it is: paintSelection draws it at the
    // current place.
    s.selectionPlace = place;
    s.hadSelection = sources_.controller->selection().has_value();
    // The frame lies 8 pixels outside, the scale handle reaches 9 + 1.25 past its corner.
    if (frame)
        requestRepaint(frame->adjusted(-20, -20, 20, 20));
}

void InkCanvasLayers::onViewportChanged()
{
    State& s = *state_;
    // While the view moves, the painters move the cached bitmaps; they are renewed once it rests.
    if (!sources_.viewport->interacting) {
        s.inkStale = true;
        if (sources_.controller && sources_.controller->selection())
            s.selectionStale = true;
    }
    requestRepaint(QRectF());
}

void InkCanvasLayers::onRulerChanged()
{
    State& s = *state_;
    const InkRuler& ruler = sources_.settings->ruler();
    const bool shown = sources_.editable && sources_.settings->rulerVisible && sources_.viewport;
    if (shown) {
        // Holds the ruler's former centre and angle, the two values rulerRectInView reads. Joining
        // both rectangles wipes the ruler where it was and shows it where it is now.
        InkRuler before;
        before.centre = s.rulerPlace.first;
        before.angle = s.rulerPlace.second;
        requestRepaint(rulerRectInView(before, *sources_.viewport).united(rulerRectInView(ruler, *sources_.viewport)));
    }
    s.rulerPlace = {ruler.centre, ruler.angle};
}

void InkCanvasLayers::onImagesDecoded()
{
    State& s = *state_;
    // Only a selection bitmap that reports something missing is dropped, to be rebuilt by the next
    // paint; a complete one is kept.
    if (s.selection.missing()) {
        s.selection.dropImage();
        s.selectionStale = true;
    }
    requestRepaint(QRectF());
}

void InkCanvasLayers::onPlaybackChanged()
{
    // Building here would clear the flag and repaint only the area returned, while the rest of the
    // canvas still waits for its new ink; paint() does the build instead.
    if (state_->inkStale) {
        requestRepaint(QRectF());
        return;
    }
    requestPageRepaint(buildInk());
}

void InkCanvasLayers::onTileLanded(const InkTileResult& tile)
{
    for (InkLayerState* layer : {&state_->highlighter, &state_->ink}) {
        // The first layer that takes the tile ends the search; a tile that neither layer takes
        // leads to no repaint.
        if (const std::optional<InkLayerState::Landed> landed = layer->takeTile(tile)) {
            if (landed->finished && !landed->swapped) {
                requestRepaint(QRectF()); // painted whole at once: it replaces the old one everywhere
            } else {
                requestPageRepaint(landed->area);
                if (landed->swapped)
                    requestSwapRepaint(landed->swapped->first, landed->swapped->second);
            }
            return;
        }
    }
}

void InkCanvasLayers::requestSwapRepaint(const QRectF& covered, const QRectF& replaced)
{
    // The render's tiles were shown as they landed. Only where the raster it replaces lay
    // outside it (a view panned while it was painted) does something else show now: the
    // raster below.
    if (!sources_.viewport || replaced.isEmpty())
        return;
    // The old rectangle is rounded outwards so that no edge pixel is missed. With the old raster
    // at x 0 to 100 and the new one at 20 to 120, both equally high, only the strip from 0 to 20
    // is repainted.
    const QRegion uncovered = QRegion(pageRectToView(*sources_.viewport, replaced).toAlignedRect()) -
        QRegion(pageRectToView(*sources_.viewport, covered).toRect());
    for (const QRect& part : uncovered)
        requestRepaint(QRectF(part));
}

bool InkCanvasLayers::inkRendering() const
{
    return state_->highlighter.rendering() || state_->ink.rendering();
}

void InkCanvasLayers::setInlineRasterPoints(qint64 points, qint64 measurePoints)
{
    for (InkLayerState* layer : {&state_->highlighter, &state_->ink})
        layer->setWorker(state_->worker.get(), points, measurePoints);
    state_->inkStale = true;
    requestRepaint(QRectF());
}

void InkCanvasLayers::setHoverPosition(std::optional<QPointF> viewPoint)
{
    State& s = *state_;
    if (viewPoint == s.hover)
        return;
    std::optional<QRectF> area;
    if (sources_.settings && sources_.viewport && sources_.editable) {
        // s.hover is still the old point here, so the cursor is wiped there and drawn at the new
        // one; the assignment has to come after this loop.
        for (const std::optional<QPointF>& point : {s.hover, viewPoint})
            if (auto rect = toolCursorRect(point, *sources_.settings, *sources_.viewport))
                area = unite(area, *rect);
    }
    s.hover = viewPoint;
    if (area)
        requestRepaint(*area);
}

void InkCanvasLayers::setEditedTextBoxId(std::optional<QString> id)
{
    if (id == state_->editedTextBoxId)
        return;
    state_->editedTextBoxId = std::move(id);
    requestRepaint(QRectF());
}

void InkCanvasLayers::setDevicePixelRatio(qreal ratio)
{
    if (ratio <= 0 || ratio == state_->devicePixelRatio)
        return;
    state_->devicePixelRatio = ratio;
    state_->inkStale = true;
    state_->selectionStale = true;
    requestRepaint(QRectF());
}

const InkLayerRaster* InkCanvasLayers::inkRaster(bool highlighter, bool zoomed) const
{
    const InkLayerState& layer = highlighter ? state_->highlighter : state_->ink;
    return zoomed ? layer.zoomed() : layer.base();
}

const SelectionRaster& InkCanvasLayers::selectionRaster() const
{
    return state_->selection;
}

void InkCanvasLayers::paint(QPainter& painter, const QRect& exposed)
{
    State& s = *state_;
    if (!sources_.controller || !sources_.viewport)
        return;
    if (s.inkStale)
        buildInk();
    if (s.selectionStale)
        buildSelection();
    const InkCanvasController& c = *sources_.controller;
    const InkViewport& viewport = *sources_.viewport;
    const InkCanvasColors& colors = sources_.colors;
    painter.save();
    painter.setClipRect(exposed, Qt::IntersectClip);

    paintPageBackground(painter, sources_.background, viewport, sources_.texts);
    if ((sources_.background == PageBackground::pdf || sources_.background == PageBackground::image) &&
        sources_.pageImageRasters)
        paintPdfPageLayer(painter, viewport, sources_.pageImageRasters());
    if (sources_.imageCache) {
        const std::optional<InkSelection>& selection = c.selection();
        // Selected photos are left out here because they belong to the selection, which is painted
        // further down at its moved and scaled place; otherwise they would also show where they
        // were.
        if (selection && !selection->imageIds.isEmpty()) {
            std::vector<ImagePtr> shown;
            std::copy_if(c.images().begin(), c.images().end(), std::back_inserter(shown),
                         [&](const ImagePtr& image) { return !selection->imageIds.contains(image->id); });
            paintPageImageLayer(painter, shown, *sources_.imageCache, viewport);
        } else {
            paintPageImageLayer(painter, c.images(), *sources_.imageCache, viewport);
        }
    }
    // The highlighter goes before the ink, so that it multiplies over the page and the photos
    // while the ink is painted on top of it.
    paintStrokeLayer(painter, s.highlighter.base(), s.highlighter.zoomed(), s.highlighter.basePending(),
                     s.highlighter.zoomedPending(), viewport, true);
    paintStrokeLayer(painter, s.ink.base(), s.ink.zoomed(), s.ink.basePending(), s.ink.zoomedPending(), viewport,
                     false);
    paintTextBoxLayer(painter);
    if (sources_.editable) {
        // The page area the bitmap's whole pixels cover, from the corner of its rectangle.
        const std::optional<QImage>& selected = s.selection.image();
        // The bitmap can be a fraction of a pixel larger than the selection's rectangle: 21 pixels
        // at scale 2 cover 10.5 points even if the rectangle is 10.3 wide. Squeezing it into the
        // rectangle would blur and shift it.
        const QRectF covered =
            selected ? QRectF(s.selection.rect().topLeft(), QSizeF(selected->size()) / s.selection.scale()) : QRectF();
        paintSelection(painter, c, viewport, selected ? &*selected : nullptr, covered, colors.accent);
    }
    paintGestureOverlay(painter, c, viewport, colors.accent, colors.danger);
    if (sources_.editable && sources_.settings) {
        paintToolCursor(painter, s.hover, *sources_.settings, viewport, colors.onSurface);
        if (sources_.settings->rulerVisible) {
            InkRuler& ruler = sources_.settings->ruler();
            if (!ruler.placed && viewport.pageSize.width() > 0 && viewport.pageSize.height() > 0) {
                // First shown: the page's centre, level (no notification; nothing else moved).
                ruler.centre = QPointF(viewport.pageSize.width() / 2, viewport.pageSize.height() / 2);
                ruler.angle = 0;
                ruler.rawAngle = 0;
                ruler.placed = true;
                // Noted here because placing the ruler sends no notification; at the first move
                // onRulerChanged then wipes it from the right place.
                s.rulerPlace = {ruler.centre, ruler.angle};
            }
            const QColor body =
                colors.surfaceContainerLowest.isValid() ? colors.surfaceContainerLowest : colors.surface;
            paintRuler(painter, ruler, viewport, RulerColors{body, colors.outline, colors.onSurface});
        }
    }
    painter.restore();
}

void InkCanvasLayers::paintTextBoxLayer(QPainter& painter)
{
    const InkCanvasController& c = *sources_.controller;
    if (c.textBoxes().empty())
        return;
    const InkViewport& viewport = *sources_.viewport;
    TextLayoutCache& cache = sources_.textLayout ? *sources_.textLayout : state_->ownTextLayout;
    const QRectF page = viewport.pageRectInView();
    painter.save();
    // The clip is set in view pixels, before the translation and scale below turn the coordinates
    // into page points, in which the boxes store their places.
    painter.setClipRect(page, Qt::IntersectClip);
    painter.translate(page.topLeft());
    painter.scale(viewport.viewScale(), viewport.viewScale());
    const std::optional<PageTextBox>& typed = c.editedTextBox();
    for (const TextBoxPtr& box : c.textBoxes()) {
        // A box being edited is left out, whether the controller holds it as its edited box or
        // setEditedTextBoxId named it.
        if ((typed && typed->id == box->id) || (state_->editedTextBoxId && *state_->editedTextBoxId == box->id))
            continue;
        const LaidOutText& text = cache.layoutFor(box);
        // The layout draws with the painter's pen, so the colour has to be set anew for each box.
        painter.setPen(text.style.color);
        text.layout->draw(&painter, QPointF(box->x, box->y));
    }
    painter.restore();
}

} // namespace brivane
