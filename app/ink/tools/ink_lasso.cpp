/*
 * Collects a freehand loop point by point in the controller, tests the page's items against it
 * when the loop ends, and either selects what it took or records an edit that removes it. A press
 * on the resulting selection goes through grabSelection, whose grab is handed to dragSelection for
 * each move until commitSelectionDrag or revertSelectionDrag ends the drag. Page items are shared
 * and const, so a change builds copies and records them as added beside the removed originals. The
 * selection refers to items by id, and those ids are looked up on the page again whenever the
 * items are needed.
 */
#include "app/ink/tools/ink_lasso.h"
#include "app/ink/ink_page_painting.h"

#include "app/ink/tools/tool_geometry.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"

#include <algorithm>
#include <cmath>

namespace brivane {

using tools::boundingBox;
using tools::dot;
using tools::rectsOverlap;

namespace {

// The page's items whose ids the selection holds, in page order.
LassoTake selectedItems(const InkCanvasController& c, const InkSelection& s)
{
    LassoTake items;
    // Walking the page instead of the id sets skips an id whose item is no longer there, so
    // callers may get fewer items than ids, or none.
    for (const StrokePtr& stroke : c.strokes()) {
        if (s.strokeIds.contains(stroke->id))
            items.strokes.push_back(stroke);
    }
    for (const TextBoxPtr& box : c.textBoxes()) {
        if (s.textBoxIds.contains(box->id))
            items.textBoxes.push_back(box);
    }
    for (const ImagePtr& image : c.images()) {
        if (s.imageIds.contains(image->id))
            items.images.push_back(image);
    }
    return items;
}

// Keeps the first point and each one at least 1.5 page points from the last one kept.
std::vector<QPointF> thinLoop(const std::vector<QPointF>& points)
{
    std::vector<QPointF> kept;
    for (const QPointF& p : points) {
        // Distance is measured from the last kept point, not the previous sample, so small steps
        // add up: of x = 0, 1, 2, 3 on a line, 0 and 2 are kept.
        if (kept.empty() || std::hypot(p.x() - kept.back().x(), p.y() - kept.back().y()) >= 1.5)
            kept.push_back(p);
    }
    return kept;
}

// An offset clamped per axis so that `r` moved by it stays on the page when it fits, and
// never leaves past the left or top edge.
QPointF clampOntoPage(QPointF d, const QRectF& r, QSizeF page)
{
    // A span from 100 to 200 on a page 595 wide may move by -100 to 395. When the rectangle is
    // larger than the page, the inner max raises the upper limit to the lower one, which pins it
    // to the left edge and keeps the limits in the order std::clamp requires.
    const double x = std::clamp(d.x(), -r.left(), std::max(-r.left(), page.width() - r.right()));
    const double y = std::clamp(d.y(), -r.top(), std::max(-r.top(), page.height() - r.bottom()));
    return {x, y};
}

} // namespace

bool pointInPolygon(QPointF p, const std::vector<QPointF>& polygon)
{
    return !polygon.empty() && tools::insidePolygon(p, polygon);
}

void beginLasso(InkCanvasController& c, QPointF pagePoint, bool erases)
{
    c.clearSelection();
    // The press itself is the first point, so a tap without movement still gives finishLasso one
    // point to work with.
    c.lassoPoints = {pagePoint};
    c.lassoErases = erases;
    c.overlayNotifier().notifyListeners();
}

void addLassoPoint(InkCanvasController& c, QPointF pagePoint)
{
    // An empty list means no loop is running, so moves that arrive before beginLasso or after
    // finishLasso are ignored.
    if (c.lassoPoints.empty())
        return;
    const QPointF d = pagePoint - c.lassoPoints.back();
    if (dot(d, d) < 0.25)
        return;
    c.lassoPoints.push_back(pagePoint);
    c.overlayNotifier().notifyListeners();
}

LassoTake lassoTakenItems(const InkCanvasController& c, const std::vector<QPointF>& loop, bool erases)
{
    LassoTake taken;
    const std::vector<QPointF> q = thinLoop(loop);
    const QRectF box = boundingBox(q);
    // Fewer than three kept points, or a loop whose longer side is under 4 points, encloses
    // nothing and is left to the tap rule below.
    if (q.size() >= 3 && std::max(box.width(), box.height()) >= 4) {
        for (const StrokePtr& stroke : c.strokes()) {
            const qsizetype n = stroke->points.size();
            // The empty check is needed because the half rule below would read 0 >= 0 and take a
            // stroke without points in any loop. The rectangle test spares the point-by-point work
            // for strokes that lie elsewhere.
            if (n == 0 || !rectsOverlap(c.boundsOf(stroke), box))
                continue;
            qsizetype inside = 0;
            for (const InkPoint& p : stroke->points)
                inside += pointInPolygon(QPointF(p.x, p.y), q) ? 1 : 0;
            // At least half of the sample points must lie inside: 5 of 10 is enough, 4 of 10 is
            // not. Points are counted, not length, so densely sampled parts weigh more.
            if (2 * inside >= n)
                taken.strokes.push_back(stroke);
        }
        for (const TextBoxPtr& textBox : c.textBoxes()) {
            // Text boxes, like the images below, go by their centre alone, so a loop around one
            // corner does not take them.
            if (pointInPolygon(textBoxRect(c, textBox).center(), q))
                taken.textBoxes.push_back(textBox);
        }
        for (const ImagePtr& image : c.images()) {
            if (pointInPolygon(image->rect().center(), q))
                taken.images.push_back(image);
        }
    }
    // This also runs after a full-sized loop that took nothing, in which case the photo under the
    // loop's starting point is picked.
    if (taken.isEmpty() && !erases && !loop.empty()) {
        // A tap on a photo picks the one on top.
        const QPointF p = loop.front();
        const auto& images = c.images();
        for (auto it = images.rbegin(); it != images.rend(); ++it) {
            const PageImageElement& image = **it;
            // The left and top edges count as hits and the right and bottom ones do not, so a tap
            // on the border shared by two adjoining photos belongs to just one of them.
            if (image.x <= p.x() && p.x() < image.x + image.width && image.y <= p.y() &&
                p.y() < image.y + image.height) {
                taken.images.push_back(*it);
                break;
            }
        }
    }
    return taken;
}

bool finishLasso(InkCanvasController& c)
{
    const std::vector<QPointF> loop = std::move(c.lassoPoints);
    const bool erases = c.lassoErases;
    // addLassoPoint relies on this list being empty between loops. The loop lives on in the local
    // copy, so the overlay can be told at once that it is gone.
    c.lassoPoints.clear();
    c.overlayNotifier().notifyListeners();
    LassoTake taken = lassoTakenItems(c, loop, erases);
    if (taken.isEmpty())
        return false;
    if (!erases) {
        c.setSelection(taken.strokes, taken.textBoxes, taken.images);
        return true;
    }
    InkEdit edit;
    edit.strokesRemoved = std::move(taken.strokes);
    edit.textBoxesRemoved = std::move(taken.textBoxes);
    edit.imagesRemoved = std::move(taken.images);
    c.recordInkEdit(std::move(edit));
    return true;
}

QRectF transformedSelectionBounds(const InkSelection& s)
{
    const QRectF& b = s.bounds;
    // Bounds at (100, 100) sized 50 x 20, with scale 2 and offset (10, 0), are shown from (110,
    // 100) to (210, 140). The offset is added after scaling and is not scaled itself.
    return QRectF(
        QPointF(b.left() + s.offset.x(), b.top() + s.offset.y()),
        QPointF(b.left() + b.width() * s.scale + s.offset.x(), b.top() + b.height() * s.scale + s.offset.y()));
}

QPointF mapSelectionPoint(const InkSelection& s, QPointF p)
{
    const QPointF origin = s.bounds.topLeft();
    // This must stay in step with transformedSelectionBounds, or committed items would land
    // outside the frame shown during the drag. With bounds starting at (100, 100), scale 2 and
    // offset (10, 0), the point (120, 110) goes to (150, 120).
    return (p - origin) * s.scale + origin + s.offset;
}

QString selectionGrabKindName(SelectionGrabKind kind)
{
    return kind == SelectionGrabKind::move ? QStringLiteral("_Grab.move") : QStringLiteral("_Grab.scale");
}

std::optional<SelectionGrab> grabSelection(const InkCanvasController& c, const InkViewport& v, QPointF viewPos)
{
    if (!c.selection())
        return std::nullopt;
    const QRectF page = transformedSelectionBounds(*c.selection());
    const QPointF topLeft = v.pageToView(page.topLeft());
    const QPointF bottomRight = v.pageToView(page.bottomRight());
    // The padding and the handle radius below are in view units, so the grab areas keep their size
    // on screen at any zoom.
    const QRectF frame = QRectF(topLeft, bottomRight).adjusted(-8, -8, 8, 8);
    const QPointF toCorner = viewPos - frame.bottomRight();
    // The handle is tested before the frame because its circle reaches into the frame, where a
    // press would otherwise count as a move. The vector stored is the diagonal without the
    // padding.
    if (std::hypot(toCorner.x(), toCorner.y()) <= 26)
        return SelectionGrab{SelectionGrabKind::scale, viewPos, bottomRight - topLeft};
    if (frame.left() <= viewPos.x() && viewPos.x() < frame.right() && frame.top() <= viewPos.y() &&
        viewPos.y() < frame.bottom())
        return SelectionGrab{SelectionGrabKind::move, viewPos, QPointF()};
    return std::nullopt;
}

void dragSelection(InkCanvasController& c, const InkViewport& v, const SelectionGrab& grab, QPointF viewPos)
{
    if (grab.kind == SelectionGrabKind::move) {
        // The distance runs from the press, not from the last move, so each call replaces the
        // pending offset instead of adding to it.
        moveSelection(c, (viewPos - grab.pressView) / v.viewScale(), v.pageSize);
        return;
    }
    const QPointF h = grab.handleVector;
    const QPointF pulled = h + (viewPos - grab.pressView);
    // The pull is projected onto the diagonal: with h = (100, 50), dragging by (100, 50) gives
    // 25000 / 12500 = 2, while dragging at right angles to it leaves 1. The ratio is used as the
    // whole scale, which assumes the pending scale was 1 at the press, as commit and revert leave
    // it. A zero diagonal is skipped because it would divide by zero.
    if (dot(h, h) > 0)
        scaleSelection(c, v.pageSize, dot(pulled, h) / dot(h, h));
}

void moveSelection(InkCanvasController& c, QPointF pageDelta, QSizeF pageSize)
{
    if (!c.selection())
        return;
    InkSelection s = *c.selection();
    InkSelection unmoved = s;
    // The delta is the full distance since the press, so it must be clamped against the bounds
    // before any move. Leaving the old offset in would count the earlier part of the drag twice.
    unmoved.offset = QPointF(0, 0);
    s.offset = clampOntoPage(pageDelta, transformedSelectionBounds(unmoved), pageSize);
    c.updateSelection(std::move(s), true);
}

void scaleSelection(InkCanvasController& c, QSizeF pageSize, double requestedScale)
{
    // A NaN would pass through std::clamp unchanged and end up in the selection's scale.
    if (!c.selection() || !std::isfinite(requestedScale))
        return;
    InkSelection s = *c.selection();
    const double w = s.bounds.width();
    const double h = s.bounds.height();
    const double m = std::max(w, h);
    const QPointF anchor = s.bounds.topLeft() + s.offset;
    // Shrinking stops when the longer side reaches 12 points, with the limit itself held between
    // 0.1 and 1: a side of 100 gives 0.12, 300 gives 0.1, and 8 gives 1, so a tiny selection
    // cannot shrink at all.
    const double smallest = m > 0 ? std::clamp(12 / m, 0.1, 1.0) : 0.1;
    double largest = 10;
    // Each side limits growth by the room from the anchor to the page edge: an anchor at x = 395
    // with width 100 on a page 595 wide allows 2. A straight line can have no width or height, and
    // that side is then left out to avoid dividing by zero.
    if (w > 0)
        largest = std::min(largest, (pageSize.width() - anchor.x()) / w);
    if (h > 0)
        largest = std::min(largest, (pageSize.height() - anchor.y()) / h);
    // A selection near or past the page edge can leave less room than the smallest scale needs.
    // The smallest then wins, which also keeps the limits in valid order for std::clamp.
    largest = std::max(largest, smallest);
    s.scale = std::clamp(requestedScale, smallest, largest);
    c.updateSelection(std::move(s), true);
}

void revertSelectionDrag(InkCanvasController& c)
{
    if (!c.selection())
        return;
    InkSelection s = *c.selection();
    s.offset = QPointF(0, 0);
    s.scale = 1.0;
    c.updateSelection(std::move(s), false);
}

void commitSelectionDrag(InkCanvasController& c)
{
    if (!c.selection())
        return;
    InkSelection s = *c.selection();
    if (s.offset == QPointF(0, 0) && s.scale == 1.0) {
        // A drag that ended where it began adds no undo step, but still sends the same closing
        // update as revertSelectionDrag.
        c.updateSelection(std::move(s), false);
        return;
    }
    const LassoTake items = selectedItems(c, s);
    const double scale = s.scale;
    InkEdit edit;
    for (const StrokePtr& stroke : items.strokes) {
        // The copy keeps its id, so the ids held by the selection still match once the edit has
        // replaced the originals.
        InkStroke copy = *stroke;
        // Within what a reopened page reads back, so the stroke comes back as it was scaled.
        copy.baseWidth = std::clamp(stroke->baseWidth * scale, kMinStrokeWidth, kMaxStrokeWidth);
        std::vector<InkPoint> points(stroke->points.begin(), stroke->points.end());
        for (InkPoint& p : points) {
            const QPointF mapped = mapSelectionPoint(s, QPointF(p.x, p.y));
            p.x = mapped.x();
            p.y = mapped.y();
        }
        copy.points = InkPoints(std::span<const InkPoint>(points));
        edit.strokesAdded.push_back(std::make_shared<const InkStroke>(std::move(copy)));
    }
    for (const TextBoxPtr& box : items.textBoxes) {
        PageTextBox copy = *box;
        const QPointF mapped = mapSelectionPoint(s, QPointF(box->x, box->y));
        copy.x = mapped.x();
        copy.y = mapped.y();
        copy.width = box->width * scale;
        // The limits can stop the text from following the scale: size 12 at scale 0.1 would be 1.2
        // and becomes 4.
        copy.fontSize = std::clamp(box->fontSize * scale, 4.0, 200.0);
        edit.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(std::move(copy)));
    }
    for (const ImagePtr& image : items.images) {
        PageImageElement copy = *image;
        const QPointF mapped = mapSelectionPoint(s, QPointF(image->x, image->y));
        copy.x = mapped.x();
        copy.y = mapped.y();
        copy.width = image->width * scale;
        copy.height = image->height * scale;
        edit.imagesAdded.push_back(std::make_shared<const PageImageElement>(std::move(copy)));
    }
    edit.strokesRemoved = items.strokes;
    edit.textBoxesRemoved = items.textBoxes;
    edit.imagesRemoved = items.images;

    // Measured from the new items, because the limits on stroke width and font size can make them
    // differ from the scaled frame.
    s.bounds = c.selectionBounds(edit.strokesAdded, edit.textBoxesAdded, edit.imagesAdded);
    // The new items already contain the offset and scale, so these are reset before the edit is
    // recorded. Otherwise anything reacting to the edit could apply them a second time.
    s.offset = QPointF(0, 0);
    s.scale = 1.0;
    c.updateSelection(std::move(s), false);
    if (!edit.isEmpty())
        c.recordInkEdit(std::move(edit));
    c.selectionNotifier().notifyListeners();
}

void deleteSelection(InkCanvasController& c)
{
    if (!c.selection())
        return;
    // The items must be collected before clearSelection, since their ids are known only through
    // the selection.
    LassoTake items = selectedItems(c, *c.selection());
    c.clearSelection();
    InkEdit edit;
    edit.strokesRemoved = std::move(items.strokes);
    edit.textBoxesRemoved = std::move(items.textBoxes);
    edit.imagesRemoved = std::move(items.images);
    if (!edit.isEmpty())
        c.recordInkEdit(std::move(edit));
    c.selectionNotifier().notifyListeners();
}

void duplicateSelection(InkCanvasController& c)
{
    duplicateSelection(c, QSizeF(595, 842));
}

void duplicateSelection(InkCanvasController& c, QSizeF pageSize)
{
    if (!c.selection())
        return;
    const LassoTake items = selectedItems(c, *c.selection());
    // Near an edge the step shrinks: bounds ending at x = 585 on a page 595 wide move right by 10.
    // A selection already in the bottom right corner gets no shift, and its copies lie exactly on
    // the originals.
    const QPointF offset = clampOntoPage(QPointF(16, 16), c.selection()->bounds, pageSize);
    InkEdit edit;
    // Numbering goes on from the last stroke in page order, which places the copies above it and
    // keeps their order among themselves.
    qint64 z = c.strokes().empty() ? 1 : c.strokes().back()->zIndex + 1;
    for (const StrokePtr& stroke : items.strokes) {
        InkStroke copy = *stroke;
        copy.id = c.newId();
        copy.pageId = c.pageId();
        copy.zIndex = z++;
        copy.audioLink.reset();
        std::vector<InkPoint> points(stroke->points.begin(), stroke->points.end());
        for (InkPoint& p : points) {
            p.x += offset.x();
            p.y += offset.y();
        }
        copy.points = InkPoints(std::span<const InkPoint>(points));
        edit.strokesAdded.push_back(std::make_shared<const InkStroke>(std::move(copy)));
    }
    for (const TextBoxPtr& box : items.textBoxes) {
        PageTextBox copy = *box;
        copy.id = c.newId();
        copy.pageId = c.pageId();
        copy.x += offset.x();
        copy.y += offset.y();
        edit.textBoxesAdded.push_back(std::make_shared<const PageTextBox>(std::move(copy)));
    }
    qint64 imageZ = c.nextImageZ();
    for (const ImagePtr& image : items.images) {
        PageImageElement copy = *image;
        copy.id = c.newId();
        copy.x += offset.x();
        copy.y += offset.y();
        copy.zIndex = imageZ++;
        edit.imagesAdded.push_back(std::make_shared<const PageImageElement>(std::move(copy)));
    }
    if (edit.isEmpty())
        return;
    // Recording moves the edit away, so its lists are copied first; the items themselves are
    // shared, not duplicated. The selection is set after recording because the new ids can be
    // found only once the copies are on the page.
    const InkEdit added = edit;
    c.recordInkEdit(std::move(edit));
    c.setSelection(added.strokesAdded, added.textBoxesAdded, added.imagesAdded);
}

} // namespace brivane
