// Applying one pulled page of a shared notebook: 400 stroke upserts from another member, read
// from their JSON payloads, checked against the notebook and written in one transaction, against
// plain sqlite3 inserting the same 400 rows with one prepared statement in one transaction, in
// the same run. Both paths work on files of their own with the app's schema and the notebook
// linked (the sharing triggers look at both and write to the outbox on neither); their repetitions alternate. The
// verdict reports an error when applying costs more than 1.5 times the plain inserts (medians).

#include "app/core/app_database.h"
#include "app/sync/shared_notebook_repository.h"
#include "bench/bench_support.h"
#include "bench/database_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using brivane::bench::applyRatioVerdict;
using brivane::bench::openDatabaseIn;
using brivane::bench::openPlainCopyIn;
using brivane::bench::timeInTurns;
using brivane::bench::useTheAppsPragmas;
using namespace brivane;

constexpr int kStrokes = 400;
// At 16 bytes a point a stroke's blob is 1,920 bytes, or 768,000 bytes for the whole page.
constexpr int kPointsPerStroke = 120;

struct StrokeInput {
    QString id;
    QByteArray points;
};

// Fills the blob by a fixed rule, so each run writes the same bytes. Byte 3 of stroke 2 is 2 * 31
// + 3 * 7 = 83, and the mask keeps larger sums within one byte.
QByteArray pointsBlob(int stroke)
{
    QByteArray blob;
    for (int i = 0; i < kPointsPerStroke * 16; ++i)
        blob.append(char((stroke * 31 + i * 7) & 0xff));
    return blob;
}

// Holds the same strokes twice, as raw input for the plain side and as JSON changes for the
// repository, so that both sides write equal rows to their separate files.
struct Setup {
    QTemporaryDir appliedFolder;
    QTemporaryDir plainFolder;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<SharedNotebookRepository> repository;
    sqlite3* plain = nullptr;
    std::vector<StrokeInput> strokes;
    QList<SharedChange> changes;

    // Static, so it can be handed to openPlainCopyIn as a plain function as well as called here.
    // The notebook goes in first because the page and the link both name it.
    static void seed(AppDatabase& db)
    {
        for (const char* sql :
             {"INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('N', 'Shared', 0, 0)",
              "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'N', 0, 'ruled')",
              "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES "
              "('N', 'me', 't', 'editor', 'Ada')"})
            testing::await(db.customStatement(sql, {}, {}));
    }

    Setup()
    {
        db = openDatabaseIn(appliedFolder.path());
        seed(*db);
        // Captured by value below, because the repository keeps the function after this local is
        // gone.
        const QString folder = appliedFolder.path();
        repository = std::make_unique<SharedNotebookRepository>(
            db, [folder] { return folder; }, [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000); });
        plain = openPlainCopyIn(plainFolder.path(), seed);
        useTheAppsPragmas(plain);
        // Applied rows skip the outbox; the plain inserts skip it the same way.
        sqlite3_exec(plain, "UPDATE shared_sync_flag SET applying = 1 WHERE id = 1", nullptr, nullptr, nullptr);
        for (int i = 0; i < kStrokes; ++i) {
            StrokeInput s{QStringLiteral("s%1").arg(i), pointsBlob(i)};
            SharedChange change{QStringLiteral("stroke"), s.id, QStringLiteral("p1")};
            // Not the member of the seeded link, which is 'me', so the changes come from somebody
            // else.
            change.memberId = QStringLiteral("bea");
            SharedJson payload = SharedJson::object();
            payload["id"] = s.id.toStdString();
            payload["pageId"] = "p1";
            // The same numbers that plainInsert counts up in z, so the rows match in order too.
            payload["zIndex"] = i;
            payload["tool"] = "pen";
            payload["colorArgb"] = 0xff000000u;
            payload["baseWidth"] = 2.5;
            // JSON text cannot carry raw bytes, so the points travel as base64: 1,920 bytes become
            // 2,560 characters. The plain side binds the raw bytes and has no such text to read.
            payload["points"] = s.points.toBase64().toStdString();
            payload["penType"] = "ballpoint";
            payload["lineStyle"] = "solid";
            change.payload = std::move(payload);
            changes.append(std::move(change));
            // Moved last, since the change and its payload are built from the id and the points.
            strokes.push_back(std::move(s));
        }
    }
    // Runs before the members are destroyed, so the plain file is closed by the time its folder is
    // removed.
    ~Setup() { sqlite3_close(plain); }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

// Waits for the repository to finish, so the measured time covers the whole page and not just the
// start of the work.
void applyPage()
{
    testing::await(data().repository->applyPulledChanges(QStringLiteral("N"), data().changes, QString()));
}

// Preparing, the transaction and finalizing are all part of the floor. The statement is prepared
// once per page and used for all 400 rows.
void plainInsert()
{
    sqlite3* db = data().plain;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, "
                       "line_style) VALUES (?, 'p1', ?, 'pen', ?, 2.5, ?, 'ballpoint', 'solid')",
                       -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    // Takes the write lock at the start, and one transaction means one commit for the page instead
    // of 400.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int z = 0;
    for (const StrokeInput& s : data().strokes) {
        const QByteArray id = s.id.toUtf8();
        // Copied by SQLite, because the id's bytes end with this pass of the loop while the
        // binding outlives it.
        sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, z++);
        // As a 64-bit value this stays the positive 4278190080; a signed 32-bit one would store a
        // negative number.
        sqlite3_bind_int64(statement, 3, 0xff000000);
        // Not copied: the strokes live in the shared Setup and outlast the statement.
        sqlite3_bind_blob(statement, 4, s.points.constData(), int(s.points.size()), SQLITE_STATIC);
        // A failed row ends the program, since a floor with missing rows would be too low to
        // compare with.
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("plain insert failed: %s", sqlite3_errmsg(db));
        // Needed before the next pass can bind new values to the statement.
        sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(statement);
}

// Every repetition inserts the same ids, s0 to s399, so both files have to be emptied in between.
void clearBoth()
{
    testing::await(data().db->customStatement(QStringLiteral("DELETE FROM strokes"), {},
                                              {{QStringLiteral("strokes"), UpdateKind::delete_}}));
    // After the strokes, so that whatever their deletion puts into the outbox is removed as well.
    testing::await(data().db->customStatement(QStringLiteral("DELETE FROM shared_outbox"), {},
                                              {{QStringLiteral("shared_outbox"), UpdateKind::delete_}}));
    sqlite3_exec(data().plain, "DELETE FROM strokes; DELETE FROM shared_outbox", nullptr, nullptr, nullptr);
}

void BM_ApplyPulledStrokes(benchmark::State& state)
{
    // Both sides start from empty tables on the first turn too.
    clearBoth();
    timeInTurns(state, "apply", applyPage, "plain", plainInsert, clearBoth);
}

// Does no timed work itself. The empty loop is there because the library expects each benchmark to
// run its iterations, and the verdict rests on the times taken under the names "apply" and
// "plain".
void BM_AppliedOverPlain(benchmark::State& state)
{
    for (auto _ : state) { }
    applyRatioVerdict(state, "apply_ratio", 1.5,
                      "applying a pulled page costs more than 1.5 times plain sqlite3 inserts");
}

// Registered before the verdict, which needs these times. With manual time the library reports
// only what the benchmark hands it, so clearing need not count.
BENCHMARK(BM_ApplyPulledStrokes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_AppliedOverPlain)->Iterations(1);

} // namespace
