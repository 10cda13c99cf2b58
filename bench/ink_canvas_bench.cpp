// Input-to-pixels latency of the ink canvas: one pen move event sent to the canvas and the
// canvas's dirty region painted, on a page holding 2,000 handwritten strokes and on an empty
// page, in the same run. Stored ink comes from the layers' cached rasters, so the page's ink
// must cost little beyond the live stroke's own area: the target is at most 1.5 times the
// empty page's figure.

#include "app/ink/canvas/ink_canvas.h"
#include "app/notebook/ink_page_store.h"
#include "bench/bench_support.h"
#include "bench/handwriting_pages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTabletEvent>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace brivane;

constexpr int kMovesPerStroke = 256;

using bench::DiscardingInkStore;

std::vector<StrokePtr> makePage(int count)
{
    return bench::handwritingPage(count);
}

const QPointingDevice* pen()
{
    static const QPointingDevice device(QStringLiteral("bench pen"), 77, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return &device;
}

// Counts the painted area, to show that a move repaints a small part of the canvas.
class PaintMeter : public QObject {
public:
    double area = 0;
    int paints = 0;
    bool counting = true;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (counting && event->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            area += double(r.width()) * r.height();
            ++paints;
        }
        return false;
    }
};

void send(QWidget* canvas, QEvent::Type type, QPointF at, qint64 ms)
{
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, pen(), at, canvas->mapToGlobal(at), 0.5 + 0.3 * std::sin(double(ms) / 40), 0, 0, 0, 0, 0,
                       Qt::NoModifier, button, buttons);
    event.setTimestamp(quint64(ms));
    QApplication::sendEvent(canvas, &event);
}

// Paints what the event made dirty, as the next frame would.
void paintDirtyRegion()
{
    QCoreApplication::sendPostedEvents();
}

void BM_PenMoveToPixels(benchmark::State& state)
{
    const int strokeCount = int(state.range(0));
    InkToolSettings settings;
    settings.shapeRecognition = false; // a held pen would snap; every move here is a plain sample
    InkViewport viewport;
    InkCanvasController controller("page", std::make_shared<DiscardingInkStore>(), settings, {}, {});
    controller.setLoadedContent(makePage(strokeCount), {}, {});
    InkCanvasInputs inputs;
    inputs.controller = &controller;
    inputs.settings = &settings;
    inputs.viewport = &viewport;
    inputs.page = InkCanvasPage{"page", PageBackground::ruled, {595, 842}};
    InkCanvas canvas(inputs);
    canvas.resize(611, 858);
    canvas.show();
    QCoreApplication::processEvents();
    canvas.repaint(); // the first frame starts the ink rasters, which a worker paints
    while (canvas.inkRendering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    canvas.repaint();
    PaintMeter meter;
    canvas.installEventFilter(&meter);

    qint64 ms = 1000;
    int moves = 0;
    QPointF at(120, 200);
    send(&canvas, QEvent::TabletPress, at, ms);
    paintDirtyRegion();
    meter.area = 0;
    meter.paints = 0;
    auto& times = bench::iterationTimes()[strokeCount ? "full" : "empty"];
    QElapsedTimer clock;
    for (auto _ : state) {
        // Writing across the page: small steps along a line that wraps every few hundred pixels.
        ms += 8;
        at = QPointF(100 + (moves % 128) * 3.0, 150 + (moves / 128 % 6) * 100 + 6 * std::sin(moves * 0.4));
        clock.start();
        send(&canvas, QEvent::TabletMove, at, ms);
        paintDirtyRegion();
        times.push_back(double(clock.nsecsElapsed()) / 1e3);
        if (++moves % kMovesPerStroke == 0) {
            state.PauseTiming();
            meter.counting = false;
            send(&canvas, QEvent::TabletRelease, at, ms += 8);
            controller.undoInkEdit(); // the page keeps its stroke count
            QCoreApplication::processEvents();
            send(&canvas, QEvent::TabletPress, at, ms += 8);
            paintDirtyRegion();
            meter.counting = true;
            state.ResumeTiming();
        }
    }
    send(&canvas, QEvent::TabletRelease, at, ms + 8);
    canvas.removeEventFilter(&meter);
    state.counters["strokes"] = strokeCount;
    state.counters["paintedPx"] = meter.paints ? meter.area / double(state.iterations()) : 0;
}
BENCHMARK(BM_PenMoveToPixels)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

constexpr double kLimit = 1.5;

// The verdict: the median move over the full page against the median over the empty page.
void BM_FullPageOverEmptyPage(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = bench::iterationTimes();
    const double empty = bench::median(times["empty"]);
    const double full = bench::median(times["full"]);
    if (empty <= 0 || full <= 0) {
        state.SkipWithError("run BM_PenMoveToPixels first");
        return;
    }
    const double ratio = full / empty;
    state.counters["ratio"] = ratio;
    std::printf("pen move to pixels over 2,000 strokes: %.1f us; over the empty page: %.1f us; ratio %.2f "
                "(limit %.1f) %s\n",
                full, empty, ratio, kLimit, ratio <= kLimit ? "PASS" : "FAIL");
    if (ratio > kLimit)
        state.SkipWithError("a pen move over 2,000 strokes costs more than 1.5 times the same move on an empty page");
}
BENCHMARK(BM_FullPageOverEmptyPage)->Iterations(1);

} // namespace
