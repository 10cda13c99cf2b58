#pragma once

// The lasso: a free loop drawn around ink that selects what it encloses (or, for the eraser's
// lasso mode, removes it), and what can then be done with the selection: moving it by its
// frame, scaling it by its corner handle, duplicating and deleting it. A drag only changes the
// selection's pending offset and scale; the items are rewritten once, at the commit, as one
// InkEdit that replaces each item in place under the same id.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace brivane {

// Starts a loop at the point: clears the selection; `erases` removes what the loop takes.
void beginLasso(InkCanvasController& c, QPointF pagePoint, bool erases);
// Extends the loop; points closer than half a page point to the last one are dropped.
void addLassoPoint(InkCanvasController& c, QPointF pagePoint);
// Ends the loop: selects or removes what it takes; true when it took anything.
bool finishLasso(InkCanvasController& c);

// The items a loop takes, in page order (the photo-tap rule included unless `erases`).
struct LassoTake {
    std::vector<StrokePtr> strokes;
    std::vector<TextBoxPtr> textBoxes;
    std::vector<ImagePtr> images;
    bool isEmpty() const { return strokes.empty() && textBoxes.empty() && images.empty(); }
};
LassoTake lassoTakenItems(const InkCanvasController& c, const std::vector<QPointF>& loop, bool erases);
// Even-odd rule.
bool pointInPolygon(QPointF p, const std::vector<QPointF>& polygon);

// The selection as it is shown: its bounds moved by the offset, scaled about the top-left.
QRectF transformedSelectionBounds(const InkSelection& s);
QPointF mapSelectionPoint(const InkSelection& s, QPointF p);

enum class SelectionGrabKind { move, scale };
QString selectionGrabKindName(SelectionGrabKind kind); // "_Grab.move"
struct SelectionGrab {
    SelectionGrabKind kind;
    QPointF pressView;
    QPointF handleVector;
};
// A press near the scale handle scales, one on the frame moves, anything else grabs nothing.
std::optional<SelectionGrab> grabSelection(const InkCanvasController& c, const InkViewport& v, QPointF viewPos);
// Applies the running grab for the pointer's current view position.
void dragSelection(InkCanvasController& c, const InkViewport& v, const SelectionGrab& grab, QPointF viewPos);
// Pending move by a page vector measured from the press, kept on the page.
void moveSelection(InkCanvasController& c, QPointF pageDelta, QSizeF pageSize);
// Pending scale about the top-left corner, kept between the size limits and on the page.
void scaleSelection(InkCanvasController& c, QSizeF pageSize, double requestedScale);
// Pointer up: one InkEdit for the whole drag (nothing when it ended where it started).
void commitSelectionDrag(InkCanvasController& c);
// Pointer cancel: the items stay where they were.
void revertSelectionDrag(InkCanvasController& c);

// One InkEdit removing the selected items; the selection goes.
void deleteSelection(InkCanvasController& c);
// Copies 16 points down and right (kept on the page), as one InkEdit; the copies become the
// selection. The overload without a page size assumes the standard 595 x 842 page.
void duplicateSelection(InkCanvasController& c, QSizeF pageSize);
void duplicateSelection(InkCanvasController& c);

} // namespace brivane
