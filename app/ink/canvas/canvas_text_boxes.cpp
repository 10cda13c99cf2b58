#include "app/ink/canvas/canvas_text_boxes.h"
#include "app/ink/ink_page_painting.h"

#include "app/ink/ink_tool_settings.h"
#include "app/notebook/text_box_layout.h"

#include <algorithm>

namespace brivane {

void createTextBox(InkCanvasController& c, const InkToolSettings& settings, QPointF topLeft, double width)
{
    c.clearSelection();
    if (c.editedTextBox())
        c.commitPendingTextEdit();
    PageTextBox box;
    box.id = c.newId();
    box.pageId = c.pageId();
    box.x = topLeft.x();
    box.y = topLeft.y();
    box.width = width;
    box.font = settings.textFont;
    box.fontSize = settings.textSize;
    box.colorArgb = settings.penColor;
    box.bold = settings.textBold;
    c.beginTextEdit(std::move(box), std::nullopt);
}

void editTextBox(InkCanvasController& c, InkToolSettings& settings, const TextBoxPtr& box)
{
    if (c.editedTextBox() && c.editedTextBox()->id == box->id)
        return;
    c.clearSelection();
    if (c.editedTextBox())
        c.commitPendingTextEdit();
    c.beginTextEdit(*box, *box);
    settings.adoptTextBoxStyle(*box);
    // Taking over the style clamps the size and makes the colour opaque; the controller restyles
    // the box being typed from the settings, which would change a box merely by opening it (a
    // box scaled to 200 points would shrink to 72). Opening keeps the box as it is stored.
    if (c.editedTextBox() && !textBoxesEqual(*c.editedTextBox(), *box))
        c.updateEditedTextBox(*box);
}

TextBoxPtr textBoxAt(const InkCanvasController& c, QPointF pagePoint, double tolerance)
{
    for (const TextBoxPtr& box : c.textBoxes()) {
        const QRectF r = textBoxRect(c, box).adjusted(-tolerance, -tolerance, tolerance, tolerance);
        if (pagePoint.x() >= r.left() && pagePoint.x() < r.right() && pagePoint.y() >= r.top() &&
            pagePoint.y() < r.bottom())
            return box;
    }
    return nullptr;
}

NewTextBoxPlace newTextBoxPlace(QPointF pagePoint, QSizeF pageSize, double textSize)
{
    const double x = std::max(0.0, std::min(pagePoint.x(), pageSize.width() - 136));
    const double y = std::clamp(pagePoint.y() - 0.65 * textSize, 0.0, std::max(0.0, pageSize.height() - textSize));
    const double width = std::max(80.0, pageSize.width() - x - 16);
    return {QPointF(x, y), width};
}

void handleTextTap(InkCanvasController& c, InkToolSettings& settings, const InkViewport& v, QPointF viewPoint)
{
    if (c.editedTextBox()) {
        c.commitPendingTextEdit(); // the tap that ends an edit never opens another box
        return;
    }
    if (!v.pageRectInView().contains(viewPoint))
        return;
    const QPointF page = v.viewToPage(viewPoint);
    if (TextBoxPtr box = textBoxAt(c, page, 8 / v.viewScale())) {
        editTextBox(c, settings, box);
        return;
    }
    const NewTextBoxPlace place = newTextBoxPlace(page, v.pageSize, settings.textSize);
    createTextBox(c, settings, place.topLeft, place.width);
}

QPointF clampTextBoxCorner(QPointF corner, QSizeF pageSize)
{
    return QPointF(std::clamp(corner.x(), 0.0, std::max(0.0, pageSize.width() - 24)),
                   std::clamp(corner.y(), 0.0, std::max(0.0, pageSize.height() - 12)));
}

TextEditorPlacement placeTextEditor(const PageTextBox& box, const InkViewport& v)
{
    TextEditorPlacement placement;
    placement.fieldTopLeft = v.pageToView(QPointF(box.x, box.y));
    placement.toolbarBelow = placement.fieldTopLeft.y() < 44;
    placement.fieldWidth = v.viewScale() * (box.width + 3);
    return placement;
}

double keyboardClearancePan(const QRectF& boxInView, double viewHeight, double bottomInset)
{
    const QRectF r = boxInView.adjusted(0, -40, 0, 40);
    const double limit = viewHeight - bottomInset - 8;
    double dy = r.bottom() > limit ? limit - r.bottom() : 0;
    if (r.top() + dy < 8)
        dy = 8 - r.top(); // the top of the box stays in view before its bottom does
    return std::abs(dy) >= 0.5 ? dy : 0;
}

} // namespace brivane
