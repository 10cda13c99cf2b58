// Deleting 200 selected of 1,000 saved materials from the list of all materials, until the list
// shows the other 800 cards, against what the same work costs plainly: 200 sqlite3 DELETE
// statements in one transaction (one sync, as the app's delete makes), then a SELECT of the other 800 rows with the
// JSON of their content and sources parsed by nlohmann. Both run in each round on the same file; the rows are put back
// (untimed) after each side. The best of each is compared, and the verdict reports an error above 3 times the floor.

#include "app/ai/study_material.h"
#include "app/base/error_reporting.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/all_study_materials.h"
#include "app/study/study_kinds.h"
#include "app/study/study_material_card.h"
#include "bench/study_rows.h"
#include "platform/providers/providers.h"
#include "platform/testing/test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace brivane;
using Json = nlohmann::ordered_json;

constexpr int kRows = 1000;
constexpr int kDeleted = 200;
constexpr double kLimit = 3.0;

StudyMaterial material(int n)
{
    StudyMaterial m;
    m.keywords = {QStringLiteral("cell"), QStringLiteral("mitosis")};
    for (int s = 0; s < 4; ++s) {
        StudySection section;
        section.title = QStringLiteral("Section %1 of material %2").arg(s).arg(n);
        for (int p = 0; p < 4; ++p)
            section.points.append(SourceRef{QStringLiteral("Cells divide by mitosis, point %1.").arg(p), 0,
                                            std::chrono::milliseconds(1000 * p), std::nullopt});
        m.sections.append(section);
    }
    return m;
}

QString docId(int i)
{
    return QStringLiteral("doc-%1").arg(i, 4, 10, QLatin1Char('0'));
}

struct Setup {
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    QString sources;

    Setup()
    {
        db = bench::openStudyBenchDatabase(folder.path());
        sources = bench::studyBenchSources();
        for (int i = 0; i < kRows; ++i)
            insert(i);
    }
    void insert(int i)
    {
        bench::insertStudyDocRow(*db, docId(i), i, sources, material(i),
                                 {{QStringLiteral("study_docs"), UpdateKind::insert}});
    }
    // Every fifth material is deleted.
    void restore()
    {
        for (int i = 0; i < kRows; i += kRows / kDeleted)
            insert(i);
    }
    QByteArray path() const { return (folder.path() + "/varnelode.sqlite").toUtf8(); }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

double plainDelete()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(data().path().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* remove = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "DELETE FROM study_docs WHERE id = ?", -1, &remove, nullptr);
    for (int i = 0; i < kRows; i += kRows / kDeleted) {
        const QByteArray id = docId(i).toUtf8();
        sqlite3_bind_text(remove, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    sqlite3_finalize(remove);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const size_t parsed = bench::selectAndParseStudyDocs(db);
    const double elapsed = double(clock.nsecsElapsed());
    sqlite3_close(db);
    benchmark::DoNotOptimize(parsed);
    data().restore();
    return elapsed;
}

// Presses the named button as soon as a window shows it.
void pressWhenShown(const QString& name)
{
    QTimer::singleShot(0, [name] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* button = top->findChild<QPushButton*>(name); top->isVisible() && button && button->isVisible()) {
                button->click();
                return;
            }
        pressWhenShown(name);
    });
}

double screenDelete()
{
    double elapsed = 0;
    {
        ProviderContainer scope({appDatabaseProvider.overrideWithValue(data().db)});
        QWidget window;
        installAppTexts(&window, lookupAppTexts(u"en"));
        auto* screen = new AllStudyMaterialsScreen(
            scope, std::nullopt, [] {}, {}, &window);
        window.resize(900, 800);
        screen->resize(900, 800);
        window.show();
        testing::spinUntil([&] { return screen->cards().size() == kRows; }, 60000);
        QSet<QString> selected;
        for (int i = 0; i < kRows; i += kRows / kDeleted)
            selected.insert(docId(i));
        screen->setSelection(selected);
        // The selection was made before the delete is pressed: its repaint is not the delete's.
        testing::drainEvents();
        QElapsedTimer clock;
        clock.start();
        pressWhenShown(QStringLiteral("deleteStudyDocsConfirm"));
        testing::await(AllStudyMaterialsScreen::deleteSelectedStudyDocs(screen), 600000);
        testing::spinUntil([&] { return screen->cards().size() == kRows - kDeleted; }, 600000);
        elapsed = double(clock.nsecsElapsed());
        if (screen->cards().size() != kRows - kDeleted)
            std::printf("unexpected card count %lld\n", static_cast<long long>(screen->cards().size()));
    }
    // Put back once the screen is gone: a screen still watching would build its list again
    // for every row put back.
    data().restore();
    return elapsed;
}

void BM_DeleteSelectedStudyDocsOverPlainDeletes(benchmark::State& state)
{
    data();
    double bestPlain = 1e30;
    double bestScreen = 1e30;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            bestPlain = std::min(bestPlain, plainDelete());
            bestScreen = std::min(bestScreen, screenDelete());
        }
    }
    const double ratio = bestScreen / bestPlain;
    state.counters["screen_ms"] = bestScreen / 1e6;
    state.counters["plain_ms"] = bestPlain / 1e6;
    state.counters["ratio"] = ratio;
    std::printf("deleting %d of %d materials until %d cards show: %.2f ms; plain sqlite3 deletes and select: %.2f ms; "
                "ratio %.2f (limit %.1f) %s\n",
                kDeleted, kRows, kRows - kDeleted, bestScreen / 1e6, bestPlain / 1e6, ratio, kLimit,
                ratio <= kLimit ? "PASS" : "FAIL");
    if (ratio > kLimit)
        state.SkipWithError("deleting the selected materials costs more than 3 times plain deletes");
}
BENCHMARK(BM_DeleteSelectedStudyDocsOverPlainDeletes)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
