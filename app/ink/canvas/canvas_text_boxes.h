#pragma once

// Typed text on the canvas: what a text-tool tap does (finish the box being typed, open the box
// under the tap, or start a new one that fits the page), where the floating editor sits over
// the box, how far its move handle may drag it, and how far the view scrolls to keep the box
// clear of an on-screen keyboard. Geometry in page points unless named view.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace brivane {

class InkToolSettings;

// Starts typing a new, empty box with the settings' font, size, pen colour and weight. Clears
// the selection and finishes the box being typed first.
void createTextBox(InkCanvasController& c, const InkToolSettings& settings, QPointF topLeft, double width);
// Starts typing into a box of the page (nothing when it is already the one being typed); the
// tool settings take over its style. Clears the selection and finishes any other box first.
void editTextBox(InkCanvasController& c, InkToolSettings& settings, const TextBoxPtr& box);

// The first box of the page (list order) whose laid-out rectangle grown by the tolerance holds
// the point, left and top edges inclusive, right and bottom exclusive.
TextBoxPtr textBoxAt(const InkCanvasController& c, QPointF pagePoint, double tolerance);

// Where a new box starts for a tap at the page point: at most 136 points from the right edge,
// its first line's middle near the tap, inside the page; at least 80 wide.
struct NewTextBoxPlace {
    QPointF topLeft;
    double width = 0;
};
NewTextBoxPlace newTextBoxPlace(QPointF pagePoint, QSizeF pageSize, double textSize);

// A text-tool tap at a view point: finishes the box being typed and stops; else opens the box
// under the tap (8 pixels of tolerance) or starts a new one. Taps off the page do nothing.
void handleTextTap(InkCanvasController& c, InkToolSettings& settings, const InkViewport& v, QPointF viewPoint);

// A corner the move handle may drag a box to: inside the page, at least 24 by 12 points from
// the right and bottom edges.
QPointF clampTextBoxCorner(QPointF corner, QSizeF pageSize);

// The editor's place over a box: near the top of the view the toolbar goes under the field,
// elsewhere above it, so the field always starts at the box's corner.
struct TextEditorPlacement {
    QPointF fieldTopLeft; // view
    bool toolbarBelow = false;
    double fieldWidth = 0; // view pixels: the box width plus 3 points, at the page's scale
};
inline constexpr double kTextToolbarHeight = 40;
TextEditorPlacement placeTextEditor(const PageTextBox& box, const InkViewport& v);

// The vertical pan that brings the box's view rectangle (grown by 40 above and below) into the
// strip above an on-screen keyboard of that inset; 0 when no move is needed.
double keyboardClearancePan(const QRectF& boxInView, double viewHeight, double bottomInset);

} // namespace brivane
