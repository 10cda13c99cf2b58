// A 100-minute lecture with 2,000 transcript lines, on the real screens a student opens it on:
// its recording page (the full transcript pane) and the wide lectures screen previewing it (the
// compact pane beside the list). Each is opened, follows playback for 300 positions and scrolls
// its transcript 150 times, all through the event loop as in the app, while a 1 ms precise timer
// on the same thread notes the longest time between its ticks: the longest stretch in which the
// interface thread could not answer. The verdict reports an error above 2 frames (33.3 ms).
//
// And the single step that following playback costs: a new position on the pane of 2,000 lines
// with the repaint it causes, its worst case against one frame (16.7 ms), the time a screen at
// 60 Hz gives to everything drawn between two images.

#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/detail/recording_detail_screen.h"
#include "app/lectures/detail/transcript_pane.h"
#include "app/lectures/list/lectures_screen.h"
#include "app/lectures/list/recording_preview_pane.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace brivane;
using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr int kLines = 2000;
constexpr double kFrameMs = 1000.0 / 60.0;

std::vector<TranscriptSegment> lectureLines()
{
    std::vector<TranscriptSegment> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back({std::chrono::seconds(3 * i), std::chrono::seconds(3 * i + 3),
                         QStringLiteral("Line %1 of what the lecturer said about cells and membranes, and how the "
                                        "mitochondria turn glucose into the energy the cell uses.")
                             .arg(i)});
    return lines;
}

// The longest time between two ticks of a 1 ms timer on the interface thread.
class GapWatch {
public:
    GapWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        longestNs_ = 0;
        clock_.start();
        timer_.start();
    }
    double stopMs()
    {
        tick();
        timer_.stop();
        return double(longestNs_) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longestNs_ = 0;
};

// Runs the event loop until `done` holds, at most 20 s.
bool runUntil(const std::function<bool()>& done)
{
    return testing::spinUntil(done, 20000);
}

// Posts `count` steps, each from the event loop after the one before has been drawn.
void stepThroughLoop(int count, const std::function<void(int)>& step)
{
    int next = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(2);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (next < count)
            step(next++);
    });
    pace.start();
    runUntil([&] { return next >= count; });
    testing::drainEvents();
}

// A database holding one finished 100-minute recording with its 2,000 lines.
struct Lecture {
    Lecture()
    {
        base = folder.path();
        QDir(base).mkpath(QStringLiteral("tmp"));
        db = std::make_shared<AppDatabase>(openDatabaseConnection(
            DatabaseLocations{[b = base] { return b + QStringLiteral("/tmp"); }, [b = base] { return b; }}));
        files = std::make_shared<RecordingFileStore>([b = base] { return b; });
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            recordingFileStoreProvider.overrideWithValue(files),
            temporaryDirectoryProvider.overrideWithValue(
                TemporaryDirectory([b = base] { return b + QStringLiteral("/tmp"); })),
        });
        const QString path = recordingSegmentPath(QStringLiteral("r1"), 0);
        QDir().mkpath(QFileInfo(files->recordingFilePath(path)).path());
        QFile file(files->recordingFilePath(path));
        if (file.open(QIODevice::WriteOnly))
            file.write("audio");
        auto repository = scope->read(recordingsRepositoryProvider);
        testing::await(repository->saveImportedRecording(QStringLiteral("r1"), {{0, path, 6000s}},
                                                         QStringLiteral("Cell biology, lecture 7")));
        testing::await(repository->writeSegmentTranscript(QStringLiteral("r1"), 0, lectureLines()));
    }
    ~Lecture()
    {
        testing::drainEvents();
        scope.reset();
        testing::await(db->close());
    }
    QTemporaryDir folder;
    QString base;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<RecordingFileStore> files;
    std::unique_ptr<ProviderContainer> scope;
};

struct Gaps {
    double open = 0;
    double follow = 0;
    double scroll = 0;
    double worst() const { return std::max({open, follow, scroll}); }
};

QScrollArea* scrollAround(QWidget* inner)
{
    for (QWidget* up = inner ? inner->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

// Opens the screen that `build` makes inside a 1440 x 900 window, then follows and scrolls.
Gaps measure(const std::function<QWidget*(QWidget*)>& build, const std::function<TranscriptPane*(QWidget*)>& paneOf,
             const char* name)
{
    Gaps gaps;
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.resize(1440, 900);
    window.show();
    testing::drainEvents();

    GapWatch watch;
    watch.start();
    QWidget* screen = nullptr;
    QTimer::singleShot(0, &window, [&] {
        screen = build(&window);
        screen->resize(window.size());
        screen->show();
    });
    TranscriptPane* pane = nullptr;
    const bool opened = runUntil([&] {
        pane = screen ? paneOf(screen) : nullptr;
        return pane && pane->linesView()->rowCount() == kLines && pane->linesView()->paintedRows() > 0;
    });
    testing::drainEvents();
    gaps.open = watch.stopMs();
    if (!opened) {
        std::printf("%s: the transcript did not show its %d lines\n", name, kLines);
        delete screen;
        return Gaps{1e9, 1e9, 1e9};
    }

    watch.start();
    stepThroughLoop(300, [&](int i) { pane->setPosition(std::chrono::seconds(3 * (i * 7 % kLines)) + 1s); });
    gaps.follow = watch.stopMs();

    QScrollArea* area = scrollAround(pane);
    watch.start();
    if (area) {
        QScrollBar* bar = area->verticalScrollBar();
        stepThroughLoop(150,
                        [&](int i) { bar->setValue(i < 75 ? bar->value() + 360 : bar->maximum() * (i - 75) / 75); });
    }
    gaps.scroll = watch.stopMs();
    delete screen;
    testing::drainEvents();
    return gaps;
}

bool report(benchmark::State& state, const char* name, const Gaps& gaps)
{
    const double limit = 2 * kFrameMs;
    const double ratio = gaps.worst() / kFrameMs;
    state.counters["open_gap_ms"] = gaps.open;
    state.counters["follow_gap_ms"] = gaps.follow;
    state.counters["scroll_gap_ms"] = gaps.scroll;
    state.counters["frames"] = ratio;
    std::printf("%s: longest interface-thread gap opening %.1f ms, following %.1f ms, scrolling %.1f ms; "
                "%.2f frames (limit 2)\n",
                name, gaps.open, gaps.follow, gaps.scroll, ratio);
    return gaps.worst() <= limit;
}

void BM_LongLectureRecordingPage(benchmark::State& state)
{
    Lecture lecture;
    Gaps worst;
    for (auto _ : state) {
        const Gaps gaps = measure(
            [&](QWidget* window) {
                return new RecordingDetailScreen(*lecture.scope, QStringLiteral("r1"), std::nullopt, window);
            },
            [](QWidget* screen) { return static_cast<RecordingDetailScreen*>(screen)->transcriptPane(); },
            "recording_page");
        worst = Gaps{std::max(worst.open, gaps.open), std::max(worst.follow, gaps.follow),
                     std::max(worst.scroll, gaps.scroll)};
    }
    if (!report(state, "long_lecture_recording_page", worst))
        state.SkipWithError("the recording page of a 2,000-line lecture stalls the interface over 2 frames");
}

void BM_LongLectureLecturesScreen(benchmark::State& state)
{
    Lecture lecture;
    Gaps worst;
    for (auto _ : state) {
        const Gaps gaps = measure([&](QWidget* window) { return new LecturesScreen(*lecture.scope, {}, window); },
                                  [](QWidget* screen) -> TranscriptPane* {
                                      RecordingPreviewPane* preview =
                                          static_cast<LecturesScreen*>(screen)->previewPane();
                                      return preview ? preview->transcriptPane() : nullptr;
                                  },
                                  "lectures_screen");
        worst = Gaps{std::max(worst.open, gaps.open), std::max(worst.follow, gaps.follow),
                     std::max(worst.scroll, gaps.scroll)};
    }
    if (!report(state, "long_lecture_lectures_screen", worst))
        state.SkipWithError("the lectures screen with a 2,000-line lecture stalls the interface over 2 frames");
}

// One position step with the repaint it asks for, timed from the call until the window drew.
void BM_TranscriptPositionOverFrame(benchmark::State& state)
{
    Lecture lecture;
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.resize(900, 900);
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    area->resize(window.size());
    auto* pane =
        new TranscriptPane(*lecture.scope, QStringLiteral("r1"), TranscriptPaneForm::full, {}, area->viewport());
    area->setWidget(pane);
    window.show();
    runUntil([&] { return pane->linesView()->rowCount() == kLines; });
    testing::drainEvents();
    std::vector<double> steps;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            // Neighbouring lines, as playback moves: both on screen, so both are drawn.
            const int line = ++step % 12;
            QElapsedTimer timer;
            timer.start();
            pane->setPosition(std::chrono::seconds(3 * line) + 500ms);
            QCoreApplication::sendPostedEvents();
            window.repaint();
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(steps.begin(), steps.end());
    const double middle = steps.empty() ? 0 : steps[steps.size() / 2];
    const double worst = steps.empty() ? 0 : steps.back();
    const double ratio = worst / kFrameMs;
    state.counters["worst_ms"] = worst;
    state.counters["frame_ratio"] = ratio;
    std::printf("transcript_position_frame: position step median %.3f ms, worst %.3f ms, frame %.1f ms, "
                "ratio %.4f (limit 1)\n",
                middle, worst, kFrameMs, ratio);
    if (ratio > 1)
        state.SkipWithError("a position step on a 2,000-line transcript takes longer than a frame");
    delete area;
    testing::drainEvents();
}

} // namespace

BENCHMARK(BM_TranscriptPositionOverFrame)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLectureRecordingPage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLectureLecturesScreen)->Iterations(3)->Unit(benchmark::kMillisecond);
