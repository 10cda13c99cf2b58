/*
 * Checks that a staged restore replaces the live data and preferences as a whole or leaves them as
 * they were. prepareRestore lays out live files, a stage and the record that asks for the restore;
 * apply runs applyPendingRestore over them; snapshot turns the result into a map to compare with
 * the set from before or with kNewSet. stepsOfAnApply learns which steps the hook is told about,
 * and the tests at the end go through them by index, throwing an error or killing a helper process
 * at each.
 */
#include "app/backup/backup_paths.h"
#include "app/backup/pending_restore.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <map>
#include <system_error>
#include <unistd.h>

namespace brivane {
namespace {

using testing::await;

// The ASSERTs leave this helper but not the calling test, which goes on with the file missing.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one when snapshots are
    // compared.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Preferences kept in one JSON file, replaced whole on every change, the way the app's store
// keeps them: a crash leaves the file before or after one change.
BackupPreferences filePreferences(const QString& path)
{
    // A missing file reads as no preferences, while broken JSON or a value that is not a string
    // throws.
    const auto load = [path] {
        QMap<QString, QString> values;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString());
            for (auto it = json.begin(); it != json.end(); ++it)
                values.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
        }
        return values;
    };
    // QMap runs through its keys in order, so the same preferences always give the same text.
    // kNewSet relies on this, because it compares the file byte for byte.
    const auto store = [path](const QMap<QString, QString>& values) {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            json[it.key().toStdString()] = it.value().toStdString();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the preferences");
        file.write(QByteArray::fromStdString(json.dump()));
        if (!file.commit())
            throw std::runtime_error("cannot write the preferences");
    };
    return BackupPreferences{.readAll = [load]() -> QCoro::Task<QMap<QString, QString>> { co_return load(); },
                             .write = [load, store](QString key, QString value) -> QCoro::Task<> {
                                 // Every change reads the file again and nothing is cached, so a
                                 // new BackupPreferences over the same path sees exactly what the
                                 // last one left on disk.
                                 QMap<QString, QString> values = load();
                                 values.insert(key, value);
                                 store(values);
                                 co_return;
                             },
                             .remove = [load, store](QString key) -> QCoro::Task<> {
                                 QMap<QString, QString> values = load();
                                 values.remove(key);
                                 store(values);
                                 co_return;
                             }};
}

using Snapshot = std::map<QString, QByteArray>;

// Every file of the data folder (the work folder aside) and the preferences file.
Snapshot snapshot(const QString& root)
{
    Snapshot files;
    QDirIterator it(root + QStringLiteral("/support"), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root + QStringLiteral("/support")).relativeFilePath(path);
        // backup/ holds the record, the stage and the data moved aside, which come and go during a
        // restore. workLeftovers looks at that folder instead.
        if (!relative.startsWith(QLatin1String("backup/")))
            files[relative] = readBytes(path);
    }
    files[QStringLiteral("<preferences>")] = readBytes(root + QStringLiteral("/preferences.json"));
    return files;
}

const QStringList kKept = keptPreferenceKeys(deviceKeptPreferenceKeys());

// The live data and a complete stage, committed: what the previous run leaves behind.
void prepareRestore(const QString& root, const char* phase = "out")
{
    // The old and the new set differ everywhere: other database text, a.png against b.png, and a
    // journal and a recording that the stage lacks. A mixture of the two therefore matches neither
    // snapshot.
    const QString support = root + QStringLiteral("/support");
    writeBytes(support + QStringLiteral("/varnelode.sqlite"), "old database");
    writeBytes(support + QStringLiteral("/varnelode.sqlite-wal"), "old journal");
    writeBytes(support + QStringLiteral("/assets/a.png"), "old asset");
    writeBytes(support + QStringLiteral("/recordings/R1/s0.aac"), "old recording");
    writeBytes(root + QStringLiteral("/preferences.json"),
               R"({"app.installation_id":"this device","app.locale":"it","ink.tool_settings":"old pens"})");
    const BackupPaths paths = backupPathsIn(support);
    writeBytes(paths.stagingDir() + QStringLiteral("/database.sqlite"), "new database");
    writeBytes(paths.stagingDir() + QStringLiteral("/files/assets/b.png"), "new asset");
    // Together with the live preferences this covers four cases: a device key present on both
    // sides, a key with two values, one found only in the live file (ink.tool_settings) and one
    // found only in the stage (study.pending).
    writeBytes(paths.stagingDir() + QStringLiteral("/preferences.json"),
               R"({"app.installation_id":"other device","app.locale":"en","study.pending":"[]"})");
    // applyPendingRestore is given no list of kept keys as an argument; the keys reach it through
    // this record.
    nlohmann::ordered_json record;
    record["phase"] = phase;
    record["kept"] = nlohmann::ordered_json::array();
    for (const QString& key : kKept)
        record["kept"].push_back(key.toStdString());
    writeBytes(paths.pendingRestoreFile(), QByteArray::fromStdString(record.dump()));
}

const Snapshot kNewSet{
    {QStringLiteral("varnelode.sqlite"), "new database"},
    {QStringLiteral("assets/b.png"), "new asset"},
    {QStringLiteral("<preferences>"),
     R"({"app.installation_id":"this device","app.locale":"en","study.pending":"[]"})"},
};

// Empty both when the backup folder is empty and when it does not exist.
QStringList workLeftovers(const QString& root)
{
    return QDir(root + QStringLiteral("/support/backup")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

class PendingRestore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString root() const { return dir_.path(); }
    BackupPaths paths() const { return backupPathsIn(root() + QStringLiteral("/support")); }

    // Applies as a fresh start does; answers "restored", "none" or "failed".
    QString apply(RestoreStepHook hook = {}, int* cleanUpErrors = nullptr)
    {
        // The preferences are built afresh from the file on each call, so a second apply knows no
        // more than a restarted process would.
        try {
            const bool applied = await(applyPendingRestore(
                filePreferences(root() + QStringLiteral("/preferences.json")), paths(),
                [cleanUpErrors](std::exception_ptr) {
                    // Errors reported here are counted but do not change the answer, which comes
                    // from the return value or from an exception.
                    if (cleanUpErrors)
                        ++*cleanUpErrors;
                },
                std::move(hook)));
            return applied ? QStringLiteral("restored") : QStringLiteral("none");
        } catch (const std::exception&) {
            return QStringLiteral("failed");
        }
    }
    // The steps of one whole apply, in order.
    QStringList stepsOfAnApply()
    {
        // Uses a folder of its own, so a test can learn the steps without disturbing its own root.
        // The list holds for that root too, because prepareRestore lays out the same files there.
        QTemporaryDir other;
        prepareRestore(other.path());
        QStringList steps;
        const bool applied =
            await(applyPendingRestore(filePreferences(other.path() + QStringLiteral("/preferences.json")),
                                      backupPathsIn(other.path() + QStringLiteral("/support")), {},
                                      [&steps](const QString& step) { steps.append(step); }));
        EXPECT_TRUE(applied);
        return steps;
    }

    QTemporaryDir dir_;
};

TEST_F(PendingRestore, WithoutARecordNothingIsTouched)
{
    prepareRestore(root());
    // The complete stage stays in place, so this shows that the record, not the stage, is what
    // sets off a restore.
    QFile::remove(paths().pendingRestoreFile());
    const Snapshot before = snapshot(root());
    EXPECT_EQ(apply(), QStringLiteral("none"));
    EXPECT_EQ(snapshot(root()), before);
}

TEST_F(PendingRestore, SwapsTheDataAndPreferencesKeepingTheDevicesKeys)
{
    prepareRestore(root());
    EXPECT_EQ(apply(), QStringLiteral("restored"));
    EXPECT_EQ(snapshot(root()), kNewSet);
    EXPECT_EQ(workLeftovers(root()), QStringList()) << "no record, old data or stage is left";
    // Asked separately, because snapshot lists files and would not notice an empty folder left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/support/recordings")));
}

TEST_F(PendingRestore, ARecordItCannotTrustLeavesTheDataAsItWas)
{
    const std::pair<const char*, std::function<void(const BackupPaths&)>> cases[] = {
        // Committed, the restart failed, and discarding removed the stage but not the record.
        {"record without its stage", [](const BackupPaths& p) { QDir(p.stagingDir()).removeRecursively(); }},
        {"stage without its database",
         [](const BackupPaths& p) { QFile::remove(p.stagingDir() + QStringLiteral("/database.sqlite")); }},
        {"unknown phase", [](const BackupPaths& p) { writeBytes(p.pendingRestoreFile(), R"({"phase":"swap"})"); }},
        {"no phase", [](const BackupPaths& p) { writeBytes(p.pendingRestoreFile(), R"({"kept":[]})"); }},
        {"not JSON", [](const BackupPaths& p) { writeBytes(p.pendingRestoreFile(), "{\"phase\":"); }},
        {"bad preferences",
         [](const BackupPaths& p) {
             // Valid JSON with a number where a string belongs.
             writeBytes(p.stagingDir() + QStringLiteral("/preferences.json"), R"({"app.locale":3})");
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // Each case starts from an empty root, so nothing spoilt or left over by the one before
        // can affect it.
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        prepareRestore(root());
        // Taken before the spoiling, which changes nothing outside backup/ and so does not show in
        // a snapshot.
        const Snapshot before = snapshot(root());
        spoil(paths());
        EXPECT_EQ(apply(), QStringLiteral("failed"));
        EXPECT_EQ(snapshot(root()), before);
        // The failed attempt also clears away the record and the stage, so the same failure does
        // not come back at the next start.
        EXPECT_EQ(workLeftovers(root()), QStringList());
    }
}

TEST_F(PendingRestore, NeverMovesAnItemOverOneInPlace)
{
    // A stale journal in "old" from an earlier attempt: moving the live one aside must not
    // replace it, and the rollback must not move it beside the live database.
    prepareRestore(root());
    // The live data has a journal of the same name, so moving it aside runs into this file.
    writeBytes(paths().oldDataDir() + QStringLiteral("/varnelode.sqlite-wal"), "stale journal");
    Snapshot before = snapshot(root());
    EXPECT_EQ(apply(), QStringLiteral("failed"));
    EXPECT_EQ(snapshot(root()), before);
    // Checked on its own, since snapshot leaves out everything below backup/.
    EXPECT_EQ(readBytes(paths().oldDataDir() + QStringLiteral("/varnelode.sqlite-wal")), QByteArray("stale journal"));
}

TEST_F(PendingRestore, AnErrorAtAnyStepBeforeTheCleanUpGivesTheOldSetBack)
{
    const QStringList steps = stepsOfAnApply();
    // These make sure that the loop really passes through the record's change of phase and both
    // kinds of preference change; without them it could go through a shorter list and still
    // succeed.
    ASSERT_TRUE(steps.contains(QStringLiteral("record in")));
    ASSERT_TRUE(steps.contains(QStringLiteral("write app.locale")));
    ASSERT_TRUE(steps.contains(QStringLiteral("remove ink.tool_settings")));
    ASSERT_EQ(steps.last(), QStringLiteral("clean up"));
    // ENOSPC is a full disk and EXDEV a rename across file systems; both must lead to the same
    // rollback.
    for (const int error : {ENOSPC, EXDEV}) {
        // Stops one short of the end: with n steps it runs from 0 to n - 2, leaving out "clean
        // up", where an error no longer undoes the restore.
        for (qsizetype at = 0; at + 1 < steps.size(); ++at) {
            SCOPED_TRACE(steps[at].toStdString() + " errno " + std::to_string(error));
            QDir(root()).removeRecursively();
            QDir().mkpath(root());
            prepareRestore(root());
            const Snapshot before = snapshot(root());
            qsizetype seen = 0;
            EXPECT_EQ(apply([&](const QString&) {
                          // The counter moves on past `at`, so the error strikes once and cannot
                          // hit again if the hook is called during the rollback.
                          if (seen++ == at)
                              throw std::system_error(error, std::generic_category(), "injected");
                      }),
                      QStringLiteral("failed"));
            EXPECT_EQ(snapshot(root()), before);
            EXPECT_EQ(workLeftovers(root()), QStringList());
        }
    }
}

TEST_F(PendingRestore, ACleanUpErrorStillCountsAsRestoredAndIsTold)
{
    prepareRestore(root());
    int errors = 0;
    EXPECT_EQ(apply(
                  [](const QString& step) {
                      if (step == QLatin1String("clean up"))
                          throw std::system_error(EIO, std::generic_category(), "injected");
                  },
                  &errors),
              QStringLiteral("restored"));
    // Exactly one report: the error has to reach the callback and must not be repeated.
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(snapshot(root()), kNewSet);
    // The next start finds the record with phase "in", moves nothing and cleans up.
    EXPECT_EQ(apply(), QStringLiteral("restored"));
    EXPECT_EQ(snapshot(root()), kNewSet);
    EXPECT_EQ(workLeftovers(root()), QStringList());
}

// Run only as the helper process of the test below: applies with a hook that ends the process
// with SIGKILL at the given step.
TEST(PendingRestoreKillHelper, Apply)
{
    const QByteArray root = qgetenv("BRIVANE_RESTORE_KILL_ROOT");
    // In an ordinary run the variable is not set and the test skips itself, so the whole suite can
    // run without killing its own process.
    if (root.isEmpty())
        GTEST_SKIP() << "helper process only";
    const int at = qEnvironmentVariableIntValue("BRIVANE_RESTORE_KILL_AT");
    int seen = 0;
    const QString folder = QString::fromLocal8Bit(root);
    await(applyPendingRestore(filePreferences(folder + QStringLiteral("/preferences.json")),
                              backupPathsIn(folder + QStringLiteral("/support")), {}, [&](const QString&) {
                                  // SIGKILL cannot be caught and no destructor runs, so the disk
                                  // stays just as it was at this step.
                                  if (seen++ == at)
                                      ::kill(::getpid(), SIGKILL);
                              }));
}

TEST_F(PendingRestore, KilledAtAnyStepTheNextStartEndsWithOneWholeSet)
{
    const QStringList steps = stepsOfAnApply();
    // Made in another folder; snapshots can be compared across roots because their keys are
    // relative paths.
    const Snapshot oldSet = [&] {
        QTemporaryDir other;
        prepareRestore(other.path());
        return snapshot(other.path());
    }();
    // Goes through every step, "clean up" included, as a process can be killed there as well.
    for (qsizetype at = 0; at < steps.size(); ++at) {
        SCOPED_TRACE(steps[at].toStdString());
        QDir(root()).removeRecursively();
        QDir().mkpath(root());
        prepareRestore(root());
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRIVANE_RESTORE_KILL_ROOT"), root());
        environment.insert(QStringLiteral("BRIVANE_RESTORE_KILL_AT"), QString::number(at));
        helper.setProcessEnvironment(environment);
        // Starts this same test program again, with a filter that lets the helper test alone run;
        // the environment tells it the folder and the step.
        helper.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=PendingRestoreKillHelper.Apply")});
        ASSERT_TRUE(helper.waitForFinished(60000));
        // Qt reports an end by signal as CrashExit. A normal exit would mean that the kill never
        // happened and the step went untested.
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit) << "the helper reached the step";

        const QString outcome = apply();
        const Snapshot after = snapshot(root());
        // Which set survives depends on how far the killed run had come, so either will do as long
        // as it is whole. The answer must agree with it: "restored" with the new set, "failed"
        // with the old one.
        EXPECT_TRUE(after == kNewSet || after == oldSet) << "a mix of the two sets";
        EXPECT_EQ(outcome, after == kNewSet ? QStringLiteral("restored") : QStringLiteral("failed"));
        EXPECT_EQ(workLeftovers(root()), QStringList());
    }
}

} // namespace
} // namespace brivane
