#pragma once

// Small pages for the layer tests: strokes at chosen places, a page controller over a page
// store that keeps nothing, and a viewport where one page point is one pixel.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"

#include <QImage>

#include <memory>
#include <vector>

namespace brivane::testing {

// A straight stroke from `from` to `to`, sampled every few points.
inline StrokePtr lineStroke(const QString& id, QPointF from, QPointF to, InkTool tool = InkTool::pen,
                            qint64 color = 0xFF000000, double width = 4)
{
    std::vector<InkPoint> points;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const QPointF p = from + (to - from) * (double(i) / steps);
        points.push_back(InkPoint{p.x(), p.y(), 0.5, qint64(i * 10)});
    }
    InkStroke s;
    s.id = id;
    s.pageId = "page";
    s.tool = tool;
    s.colorArgb = color;
    s.baseWidth = width;
    s.penType = InkPenType::ballpoint;
    s.points = InkPoints(std::span<const InkPoint>(points));
    return std::make_shared<const InkStroke>(std::move(s));
}

inline std::shared_ptr<const std::vector<StrokePtr>> listOf(std::vector<StrokePtr> strokes)
{
    return std::make_shared<const std::vector<StrokePtr>>(std::move(strokes));
}

// A page controller and a viewport of 595 x 842 points shown at fit scale 1 from (0, 0).
struct LayerPage {
    LayerPage()
    {
        viewport.viewSize = QSizeF(611, 858);
        viewport.pan = QPointF(0, 0);
    }
    // Saves still queued would outlive the page otherwise.
    ~LayerPage()
    {
        controller.dispose();
        await(controller.waitForSaves());
    }
    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    int nextId = 0;
    InkCanvasController controller{"page",
                                   store,
                                   settings,
                                   [] {},
                                   [](std::exception_ptr) {},
                                   {},
                                   [this] { return QStringLiteral("id-%1").arg(++nextId); }};
    InkViewport viewport;
};

inline int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace brivane::testing
