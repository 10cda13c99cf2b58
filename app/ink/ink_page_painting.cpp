/*
 * Draws a page's text boxes, measures a single box and paints a sample stroke. Box painting moves
 * the painter into page points, so stored positions and cached layouts are used unscaled, and
 * textBoxRect answers in the same page points. The preview builds a temporary stroke from the
 * settings and hands it to paintStroke.
 */
#include "app/ink/ink_page_painting.h"

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/stroke_painter.h"

#include <QPainter>

#include <cmath>

namespace brivane {

void paintTextBoxes(QPainter& painter, const InkCanvasController& controller, const InkViewport& viewport,
                    TextLayoutCache& cache)
{
    // Pruning comes before the early return, so the cache is also told when the list has become
    // empty.
    cache.pruneTextLayouts(controller.textBoxes());
    if (controller.textBoxes().empty())
        return;
    const QRectF pageRect = viewport.pageRectInView();
    painter.save();
    // The clip is given in view pixels and so has to be set before the translate and scale below.
    painter.setClipRect(pageRect, Qt::IntersectClip);
    painter.translate(pageRect.topLeft());
    painter.scale(viewport.viewScale(), viewport.viewScale());
    const std::optional<PageTextBox>& edited = controller.editedTextBox();
    for (const TextBoxPtr& box : controller.textBoxes()) {
        if (edited && edited->id == box->id)
            continue;
        const LaidOutText& text = cache.layoutFor(box);
        painter.setPen(text.style.color);
        text.layout->draw(&painter, QPointF(box->x, box->y));
    }
    painter.restore();
}

QRectF textBoxRect(const InkCanvasController& controller, const TextBoxPtr& box)
{
    if (controller.textLayoutSource) {
        const LaidOutText& text = controller.textLayoutSource->layoutFor(box);
        return QRectF(box->x, box->y, std::max(text.width, 24.0), text.height);
    }
    // Only explicit line breaks count, not wrapping: two breaks at font size 10 make three lines
    // and a height of 39.
    const qsizetype breaks = box->body.count(QLatin1Char('\n'));
    return QRectF(box->x, box->y, box->width, box->fontSize * 1.3 * double(breaks + 1));
}

void paintToolPreview(QPainter& painter, QSizeF size, const InkToolSettings& settings)
{
    const double w = size.width(), h = size.height();
    std::vector<InkPoint> points;
    points.reserve(61);
    double elapsed = 0;
    for (int j = 0; j <= 60; ++j) {
        const double t = j / 60.0;
        const double x = w * (0.08 + 0.84 * t);
        const double y = h / 2 + 0.25 * h * std::sin(2 * M_PI * 1.5 * t);
        // Time is distance over a speed that rises from about 0.17 at the first step to 1.5 at the
        // last, so the sample starts slowly and ends fast.
        if (j > 0)
            elapsed += std::hypot(x - points.back().x, y - points.back().y) / (0.15 + 1.35 * t);
        points.push_back(InkPoint{x, y, 0.5, qint64(std::lround(elapsed))});
    }
    const bool highlighter = settings.tool == InkTool::highlighter;
    InkStroke stroke;
    // Tools other than the highlighter preview as the pen, which also keeps toolWidth from
    // returning the eraser's diameter here.
    stroke.tool = highlighter ? InkTool::highlighter : InkTool::pen;
    stroke.colorArgb = highlighter ? settings.highlighterColor : settings.penColor;
    stroke.baseWidth = toolWidth(settings, stroke.tool);
    stroke.points = InkPoints(std::span<const InkPoint>(points));
    stroke.penType = settings.penType;
    stroke.lineStyle = highlighter ? InkLineStyle::solid : settings.lineStyle;
    paintStroke(painter, stroke);
}

} // namespace brivane
