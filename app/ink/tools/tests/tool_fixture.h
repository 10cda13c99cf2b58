/*
 * Builds page elements with fixed default fields and loads them into an InkCanvasController that
 * saves to a fake store. A test can call load(), drive a tool on the controller, and compare
 * snapshots or ids taken before and after. The controller's callbacks write back into the fixture,
 * so a failed save shows up in errors, and new ids run "new-1", "new-2" and so on.
 */
#pragma once

// A page controller over the recording fake store, with predictable ids, and builders for the
// strokes, text boxes and photos the tool tests place on it.

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/tests/fakes/fake_ink_page_store.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace brivane::testing {

inline StrokePtr makeStroke(const QString& id, qint64 z, const std::vector<QPointF>& points, double width = 2,
                            InkTool tool = InkTool::pen)
{
    InkStroke s;
    s.id = id;
    s.pageId = "page";
    s.zIndex = z;
    s.tool = tool;
    s.colorArgb = 0xFF112233;
    s.baseWidth = width;
    s.penType = InkPenType::ballpoint;
    s.lineStyle = InkLineStyle::dashed;
    s.audioLink = StrokeAudioLink{"rec", std::chrono::milliseconds(1500)};
    std::vector<InkPoint> pts;
    qint64 t = 0;
    // t grows before it is stored, so the first point has 10, not 0: three points get 10, 20 and
    // 30.
    for (const QPointF& p : points)
        pts.push_back(InkPoint{p.x(), p.y(), 0.5, t += 10});
    s.points = InkPoints(std::span<const InkPoint>(pts));
    return std::make_shared<const InkStroke>(std::move(s));
}

// Points from a to b, `count` of them, both ends included.
inline std::vector<QPointF> line(QPointF a, QPointF b, int count)
{
    // count must be at least 2, because the step divides by count - 1. From (0,0) to (10,0) with 3
    // points, the factors 0, 0.5 and 1 put them at x = 0, 5 and 10.
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.push_back(a + (b - a) * (double(i) / (count - 1)));
    return points;
}

inline TextBoxPtr makeTextBox(const QString& id, double x, double y, double width, double fontSize = 18,
                              const QString& body = "note")
{
    PageTextBox b;
    b.id = id;
    b.pageId = "page";
    b.x = x;
    b.y = y;
    b.width = width;
    b.fontSize = fontSize;
    b.body = body;
    b.colorArgb = 0xFF000000;
    return std::make_shared<const PageTextBox>(std::move(b));
}

inline ImagePtr makeImage(const QString& id, double x, double y, double w, double h, qint64 z)
{
    // The braces fill the fields by position, so the values must stay in the order
    // PageImageElement declares them.
    return std::make_shared<const PageImageElement>(PageImageElement{id, "page", "asset-" + id, x, y, w, h, z});
}

template <class Ptr>
QStringList idsOf(const std::vector<Ptr>& items)
{
    QStringList ids;
    for (const auto& item : items)
        ids << item->id;
    return ids;
}

// The page's lists compared by value, in order.
struct PageSnapshot {
    std::vector<InkStroke> strokes;
    std::vector<PageTextBox> textBoxes;
    std::vector<PageImageElement> images;
    bool operator==(const PageSnapshot&) const = default;
};

// The leading :: is needed, since a plain testing:: in here would find brivane::testing. A
// subclass that overrides TearDown must still call this one.
class ToolFixture : public ::testing::Test {
protected:
    std::shared_ptr<FakeInkPageStore> store = std::make_shared<FakeInkPageStore>();
    InkToolSettings settings;
    int nextId = 0;
    QStringList errors;
    // Declared last so that store, settings, errors and nextId, which its arguments and callbacks
    // use, are built before it and destroyed after it.
    InkCanvasController controller{"page",
                                   store,
                                   settings,
                                   {},
                                   [this](std::exception_ptr) { errors << "save failed"; },
                                   {},
                                   [this] { return QStringLiteral("new-%1").arg(++nextId); }};

    void load(std::vector<StrokePtr> strokes, std::vector<TextBoxPtr> boxes = {}, std::vector<ImagePtr> images = {})
    {
        controller.setLoadedContent(std::move(strokes), std::move(boxes), std::move(images));
    }
    // Copies the elements out of the shared pointers, so two snapshots compare contents rather
    // than addresses.
    PageSnapshot snapshot() const
    {
        PageSnapshot s;
        for (const auto& x : controller.strokes())
            s.strokes.push_back(*x);
        for (const auto& x : controller.textBoxes())
            s.textBoxes.push_back(*x);
        for (const auto& x : controller.images())
            s.images.push_back(*x);
        return s;
    }
    void waitForSaves() { brivane::testing::await(controller.waitForSaves()); }
    // Saves still queued would outlive the fixture otherwise.
    void TearDown() override
    {
        controller.dispose();
        waitForSaves();
    }
};

} // namespace brivane::testing
