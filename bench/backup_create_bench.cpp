// "Create a backup" of a semester, 2,000 handwritten pages and 200 MiB of lecture recordings,
// through the same call as the settings row (the database copy, the archive, the copy onto the
// place chosen), against cp copying the same database and recordings, in the same run. The
// verdict reports an error when the backup costs more than twice the copy (medians).

#include "app/backup/backup_now.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/export_file_service.h"
#include "app/core/app_database.h"
#include "bench/bench_support.h"
#include "bench/database_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using brivane::bench::iterationTimes;
using brivane::bench::median;
using brivane::bench::openDatabaseIn;
using namespace brivane;

constexpr int kNotebooks = 20;
constexpr int kPages = 2000;
constexpr int kStrokesPerPage = 12;
constexpr int kPointsPerStroke = 80;
constexpr int kRecordings = 40;
constexpr qsizetype kRecordingBytes = qsizetype(5) << 20; // 40 x 5 MiB = 200 MiB

QCoro::Task<QMap<QString, QString>> noPreferences()
{
    co_return QMap<QString, QString>();
}
QCoro::Task<> ignoreWrite(QString, QString)
{
    co_return;
}
QCoro::Task<> ignoreRemove(QString)
{
    co_return;
}
QCoro::Task<bool> noPassword(VerifyPassword)
{
    co_return false;
}

// A stroke's points as the pen gives them: neighbouring samples close together.
QByteArray pointsBlob(int seed)
{
    QByteArray blob(kPointsPerStroke * 16, Qt::Uninitialized);
    float x = float(seed % 500), y = float(seed % 700);
    for (int i = 0; i < kPointsPerStroke; ++i) {
        x += float((seed + i) % 7) * 0.5f;
        y += float((seed * 3 + i) % 5) * 0.4f;
        const float values[4] = {x, y, 0.5f + float(i % 10) / 20.f, float(i * 8)};
        std::memcpy(blob.data() + i * 16, values, 16);
    }
    return blob;
}

struct Setup {
    QTemporaryDir support;
    QTemporaryDir outside;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<BackupService> service;
    std::shared_ptr<BackupPasswordService> passwords;
    QString destination;

    void fillDatabase()
    {
        auto maker = openDatabaseIn(support.path());
        testing::await(maker->customStatement("SELECT 1", {}, {}));
        testing::await(maker->close());
        sqlite3* plain = nullptr;
        sqlite3_open((support.path() + "/varnelode.sqlite").toUtf8().constData(), &plain);
        sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < kNotebooks; ++n)
            sqlite3_exec(plain,
                         QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) "
                                        "VALUES ('n%1', 'Course %1', 0, 0)")
                             .arg(n)
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_stmt* page = nullptr;
        sqlite3_prepare_v2(plain,
                           "INSERT INTO pages (id, notebook_id, page_index, background, width, height) "
                           "VALUES (?, ?, ?, 'lined', 595, 842)",
                           -1, &page, nullptr);
        sqlite3_stmt* stroke = nullptr;
        sqlite3_prepare_v2(plain,
                           "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                           "VALUES (?, ?, ?, 'pen', 4278190080, 2.0, ?)",
                           -1, &stroke, nullptr);
        for (int p = 0; p < kPages; ++p) {
            const QByteArray pageId = QByteArray("p") + QByteArray::number(p);
            const QByteArray notebookId = QByteArray("n") + QByteArray::number(p % kNotebooks);
            sqlite3_bind_text(page, 1, pageId.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(page, 2, notebookId.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(page, 3, p / kNotebooks);
            sqlite3_step(page);
            sqlite3_reset(page);
            for (int s = 0; s < kStrokesPerPage; ++s) {
                const QByteArray id = pageId + "-s" + QByteArray::number(s);
                const QByteArray points = pointsBlob(p * kStrokesPerPage + s);
                sqlite3_bind_text(stroke, 1, id.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(stroke, 2, pageId.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(stroke, 3, s);
                sqlite3_bind_blob(stroke, 4, points.constData(), int(points.size()), SQLITE_TRANSIENT);
                sqlite3_step(stroke);
                sqlite3_reset(stroke);
            }
        }
        sqlite3_finalize(page);
        sqlite3_finalize(stroke);
        sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(plain);
    }

    void writeRecordings()
    {
        // Compressed audio: bytes that do not compress further.
        QByteArray bytes(kRecordingBytes, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (int r = 0; r < kRecordings; ++r) {
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            const QString folder = support.path() + QStringLiteral("/recordings/r%1").arg(r);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/000.aac"));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }

    Setup()
    {
        fillDatabase();
        writeRecordings();
        db = openDatabaseIn(support.path());
        testing::await(db->customStatement("SELECT 1", {}, {}));
        const BackupPreferences preferences{.readAll = noPreferences, .write = ignoreWrite, .remove = ignoreRemove};
        service = std::make_shared<BackupService>();
        service->database = db;
        service->preferences = preferences;
        const QString folder = support.path();
        service->supportDir = [folder] { return folder; };
        service->workDir = [folder] { return folder + QStringLiteral("/backup"); };
        service->keptKeys = keptPreferenceKeys({});
        service->restart = []() -> QCoro::Task<> { co_return; };
        service->ftsRebuildStatements = [](const QSet<QString>&) { return QStringList(); };
        service->clock = [] { return QDateTime(QDate(2027, 1, 20), QTime(18, 0)); };
        passwords = std::make_shared<BackupPasswordService>();
        passwords->preferences = preferences;
        passwords->keyStore = std::make_shared<DeviceBackupKeyStore>();
        passwords->cipher = std::make_shared<InProcessBackupCipher>();
        passwords->deriveKey = deriveBackupKey;
        passwords->random = secureRandomBytes;
        destination = outside.path() + QStringLiteral("/semester.zip");
    }
};

Setup& data()
{
    static Setup setup;
    return setup;
}

QCoro::Task<std::optional<QString>> chosenPlace(QString path)
{
    co_return path;
}

void BM_CreateBackup(benchmark::State& state)
{
    Setup& s = data();
    auto& times = iterationTimes()["backup"];
    for (auto _ : state) {
        QFile::remove(s.destination);
        const QString destination = s.destination;
        auto files = std::make_shared<DesktopExportFileService>(
            [destination](QString, QString) { return chosenPlace(destination); });
        QElapsedTimer clock;
        clock.start();
        const bool written = testing::await(backupNow(s.service, s.passwords, files, noPassword, [] {}));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!written || !QFile::exists(s.destination))
            state.SkipWithError("the backup was not written");
    }
}

void BM_CopyWithCp(benchmark::State& state)
{
    Setup& s = data();
    auto& times = iterationTimes()["cp"];
    const QString target = s.outside.path() + QStringLiteral("/copy");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        QElapsedTimer clock;
        clock.start();
        QProcess cp;
        cp.start(QStringLiteral("cp"),
                 {QStringLiteral("-R"), s.support.path() + QStringLiteral("/varnelode.sqlite"),
                  s.support.path() + QStringLiteral("/recordings"), target});
        cp.waitForFinished(-1);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (cp.exitCode() != 0)
            state.SkipWithError("cp failed");
    }
}

void BM_BackupOverCp(benchmark::State& state)
{
    for (auto _ : state) { }
    auto& times = iterationTimes();
    if (times["backup"].empty() || times["cp"].empty()) {
        state.SkipWithError("run both copies first");
        return;
    }
    const double backup = median(times["backup"]);
    const double cp = median(times["cp"]);
    const double ratio = backup / cp;
    state.counters["ratio"] = ratio;
    std::printf("backup_ratio: backup %.1f ms, cp %.1f ms, ratio %.3f (limit 2)\n", backup, cp, ratio);
    if (ratio > 2)
        state.SkipWithError("creating a backup costs more than twice copying the same files with cp");
}

BENCHMARK(BM_CreateBackup)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackupOverCp)->Iterations(1);

} // namespace
