// A new playback position on the transcript pane of a lecture with 2,000 lines against building
// the pane's lines again for the same transcript, alternating in one run, each with the events
// it posts handled: a position only moves the highlight between two lines, so it must cost at
// most 0.02 times a rebuild.

#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/detail/transcript_pane.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace brivane;
using std::chrono::microseconds;

void BM_TranscriptPositionOverRebuild(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString base = folder.path();
    QDir(base).mkpath(QStringLiteral("tmp"));
    auto db = std::make_shared<AppDatabase>(openDatabaseConnection(
        DatabaseLocations{[base] { return base + QStringLiteral("/tmp"); }, [base] { return base; }}));
    ProviderContainer container(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        temporaryDirectoryProvider.overrideWithValue(
            TemporaryDirectory([base] { return base + QStringLiteral("/tmp"); })),
    });
    QWidget window;
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
    installAppTheme(&window, lightAppTheme());
    window.resize(900, 900);
    auto* pane = new TranscriptPane(container, QStringLiteral("r1"), TranscriptPaneForm::full, {}, &window);
    window.show();
    testing::drainEvents();
    std::vector<TranscriptSegment> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back({std::chrono::seconds(3 * i), std::chrono::seconds(3 * i + 3),
                         QStringLiteral("Line %1 of what the lecturer said about cells and membranes.").arg(i)});
    pane->showTranscript(lines);
    testing::drainEvents();
    double positionNs = 0;
    double rebuildNs = 0;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            pane->setPosition(std::chrono::seconds(3 * (++step % 2000)) + microseconds(500000));
            QCoreApplication::sendPostedEvents();
            positionNs += double(timer.nsecsElapsed());
            timer.restart();
            pane->showTranscript(lines);
            QCoreApplication::sendPostedEvents();
            rebuildNs += double(timer.nsecsElapsed());
        }
    }
    const double ratio = rebuildNs > 0 ? positionNs / rebuildNs : 0;
    state.counters["ratio"] = ratio;
    std::printf("transcript_position_ratio: position %.1f us, rebuild %.1f us, ratio %.4f (limit 0.02)\n",
                positionNs / 1e3, rebuildNs / 1e3, ratio);
    if (ratio > 0.02)
        state.SkipWithError("a position change costs more than 0.02x rebuilding the pane");
    delete pane;
    testing::await(db->close());
}

} // namespace

BENCHMARK(BM_TranscriptPositionOverRebuild)->Iterations(1);
