// UI-thread responsiveness of the ink canvas on dense pages: the longest time the UI thread's
// event loop goes without a turn (a zero-interval timer notes every turn) while a page opens
// from the database into a real, shown InkCanvas (its strokes read through the app's content
// store, then painted until all of its ink shows, events pumped throughout) and while it then
// zooms one step (until the sharp ink is painted), for pages of 2,000 and 8,000 handwritten
// strokes and an empty page, in one run. Reading and painting the ink happen off the UI thread,
// so the target is at most 1.5 times the empty page's longest gap; the verdict prints each
// figure against it.

#include "app/core/app_database.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/notebook/page_content_store.h"
#include "bench/bench_support.h"
#include "bench/handwriting_pages.h"
#include "platform/async/task_chain.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using brivane::bench::median;

using namespace brivane;

constexpr double kLimit = 1.5;
constexpr double kZoomStep = 1.25;

struct Gaps {
    std::vector<double> open, zoom; // ms, one per iteration
};

std::map<int, Gaps>& results()
{
    static std::map<int, Gaps> gaps;
    return gaps;
}

// Notes every turn of the event loop around `start` until `done` holds and three more turns
// have come (so a stall at either end counts); gives the longest gap between two turns in
// milliseconds.
double longestTickGap(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (ticks++ > 0)
            longest = std::max(longest, now - last);
        last = now;
    });
    timer.start();
    while (ticks < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int until = ticks + 3;
    while (ticks < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(longest) / 1e6;
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A database holding one page of `count` strokes, written through the app's own store.
struct StoredPage {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<PageContentStore> store;

    explicit StoredPage(int count)
    {
        const QString root = folder.path();
        QDir(root).mkpath(QStringLiteral("tmp"));
        db = std::make_shared<AppDatabase>(openDatabaseConnection(
            DatabaseLocations{[root] { return root + QStringLiteral("/tmp"); }, [root] { return root; }}));
        for (const char* sql :
             {"INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Bench', 0, 0)",
              "INSERT INTO pages (id, notebook_id, page_index, background) "
              "VALUES ('page', 'n1', 0, 'ruled')"})
            testing::await(db->customStatement(QString::fromLatin1(sql), {}, {}));
        store = std::make_shared<PageContentStore>(db);
        InkEdit edit;
        edit.strokesAdded = bench::handwritingPage(count);
        testing::await(store->persistPageChanges(QStringLiteral("page"), std::move(edit)), 600000);
    }
};

void BM_OpenAndZoom(benchmark::State& state)
{
    const int count = int(state.range(0));
    StoredPage page(count);
    Gaps& gaps = results()[count];
    for (auto _ : state) {
        InkToolSettings settings;
        InkViewport viewport;
        InkCanvasController controller("page", std::make_shared<bench::DiscardingInkStore>(), settings, {}, {});
        InkCanvasInputs inputs;
        inputs.controller = &controller;
        inputs.settings = &settings;
        inputs.viewport = &viewport;
        inputs.page = InkCanvasPage{"page", PageBackground::ruled, {595, 842}};
        std::unique_ptr<InkCanvas> canvas;
        PaintCounter counter;
        // Painted at least once since `from`, and no ink left to paint.
        auto settled = [&](int from) { return counter.paints > from && !canvas->inkRendering(); };

        std::optional<int> paintsAtLoad; // once the strokes are in the controller
        gaps.open.push_back(longestTickGap(
            [&] {
                // The editor's open: the canvas shows at once, its strokes follow from the store.
                canvas = std::make_unique<InkCanvas>(inputs);
                canvas->installEventFilter(&counter);
                canvas->resize(1200, 900);
                canvas->show();
                std::function<void(std::vector<StrokePtr>)> take = [&](std::vector<StrokePtr> strokes) {
                    controller.setLoadedContent(std::move(strokes), {}, {});
                    paintsAtLoad = counter.paints;
                };
                runDetached([](std::shared_ptr<PageContentStore> store,
                               std::function<void(std::vector<StrokePtr>)> take) -> QCoro::Task<> {
                    auto loading = store->loadPageStrokes(QStringLiteral("page"));
                    take(co_await std::move(loading));
                }(page.store, std::move(take)));
            },
            // An empty page has nothing to paint once its (no) strokes arrive, so a paint after
            // the load may never come: there the first paint of the canvas is what settles it.
            [&] {
                return paintsAtLoad && settled(count == 0 ? 0 : *paintsAtLoad) &&
                    controller.strokes().size() == size_t(count);
            }));
        const int before = counter.paints;
        gaps.zoom.push_back(longestTickGap(
            [&] {
                viewport.zoom *= kZoomStep;
                viewport.pan = viewport.clampPanOffset(viewport.pan);
                viewport.notifyListeners();
            },
            [&] { return settled(before); }));
        canvas->removeEventFilter(&counter);
        canvas.reset();
        controller.dispose();
    }
    state.counters["strokes"] = count;
    state.counters["open_gap_ms"] = median(gaps.open);
    state.counters["zoom_gap_ms"] = median(gaps.zoom);
}
BENCHMARK(BM_OpenAndZoom)->Arg(0)->Arg(2000)->Arg(8000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The verdict: each page's median longest gap over the empty page's, opening and zooming.
void BM_Verdict(benchmark::State& state)
{
    for (auto _ : state) { }
    const auto empty = results().find(0);
    if (empty == results().end()) {
        state.SkipWithError("the empty page was not measured");
        return;
    }
    const double openBase = median(empty->second.open), zoomBase = median(empty->second.zoom);
    std::string failures;
    for (const auto& [count, gaps] : results()) {
        if (count == 0)
            continue;
        for (const auto& [what, figures, base] :
             {std::tuple{"open", &gaps.open, openBase}, std::tuple{"zoom", &gaps.zoom, zoomBase}}) {
            const double gap = median(*figures);
            const double ratio = gap / base;
            const bool pass = ratio <= kLimit;
            std::printf("%s %d strokes: longest tick gap %.1f ms, empty page %.1f ms, ratio %.2f (limit %.1f): %s\n",
                        what, count, gap, base, ratio, kLimit, pass ? "pass" : "FAIL");
            state.counters[std::string(what) + "_ratio_" + std::to_string(count)] = ratio;
            if (!pass)
                failures += (failures.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(count);
        }
    }
    if (!failures.empty())
        state.SkipWithError(("the UI thread stalls beyond 1.5x the empty page: " + failures).c_str());
}
BENCHMARK(BM_Verdict)->Iterations(1);

} // namespace
