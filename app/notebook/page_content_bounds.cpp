/*
 * Grows one rectangle over the strokes, text boxes and photos of a page, then pads it and clips it
 * to the page. Strokes and photos bring their own rectangles, while a text box has to be laid out
 * first to learn its size. An unset rectangle means nothing has been added yet, which is how an
 * empty page is told from content at the origin.
 */
#include "app/notebook/page_content_bounds.h"

#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"

#include <QTextLayout>

namespace brivane {

namespace {

QRectF textBoxBounds(const PageTextBox& box)
{
    const TextBoxTextStyle style = textBoxTextStyle(box);
    QTextLayout layout(box.body, style.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double widest = 0;
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0.0, box.width));
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    const double width = std::min(widest, std::max(0.0, box.width));
    return QRectF(box.x, box.y, std::max(width, 24.0), std::max(1, lines) * style.lineHeight);
}

} // namespace

std::optional<QRectF> pageContentBounds(const NotebookPage& page, const std::vector<StrokePtr>& strokes,
                                        const std::vector<TextBoxPtr>& textBoxes, const std::vector<ImagePtr>& images)
{
    std::optional<QRectF> bounds;
    // QRectF::united skips empty rectangles, but a stroke without points counts at the origin.
    auto addPoint = [&](QPointF point) {
        if (!bounds)
            bounds = QRectF(point, QSizeF(0, 0));
        else
            bounds = QRectF(QPointF(std::min(bounds->left(), point.x()), std::min(bounds->top(), point.y())),
                            QPointF(std::max(bounds->right(), point.x()), std::max(bounds->bottom(), point.y())));
    };
    auto addRect = [&](const QRectF& rect) {
        addPoint(rect.topLeft());
        addPoint(rect.bottomRight());
    };
    for (const StrokePtr& stroke : strokes)
        addRect(strokeBounds(*stroke));
    for (const TextBoxPtr& box : textBoxes)
        addRect(textBoxBounds(*box));
    for (const ImagePtr& image : images)
        addRect(image->rect());
    if (!bounds)
        return std::nullopt;
    const QRectF padded =
        bounds->adjusted(-kContentBoundsPadding, -kContentBoundsPadding, kContentBoundsPadding, kContentBoundsPadding);
    const QPointF topLeft(std::max(padded.left(), 0.0), std::max(padded.top(), 0.0));
    const QPointF bottomRight(std::min(padded.right(), page.width), std::min(padded.bottom(), page.height));
    // Tested after padding: on a page 600 wide, content starting at x 700 pads to 684, past the
    // clipped right edge of 600, so nothing is left.
    if (bottomRight.x() - topLeft.x() <= 0 || bottomRight.y() - topLeft.y() <= 0)
        return std::nullopt;
    return QRectF(topLeft, bottomRight);
}

} // namespace brivane
