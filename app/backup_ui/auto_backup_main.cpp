/*
 * Assembles and runs one automatic backup with no page open. autoBackupMain awaits
 * runAutoBackupJob, which gives the backup run a way to build its job, a way to word a failure, a
 * channel and a clock. The preference store is created inside that run, and the same store later
 * supplies the language for a failure notice. The job holds its services through shared pointers
 * and callbacks, so it stays usable after makeAutoBackupJob has returned.
 */
#include "app/backup_ui/auto_backup_main.h"

#include "app/backup/backup_paths.h"
#include "app/backup/pending_restore.h"
#include "app/backup/restore_staging.h"
#include "app/backup_ui/backup_texts.h"
#include "app/base/app_state.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/preference_store.h"

#include <QLocale>

namespace brivane {

namespace {

// Each callback holds its own share of the store, so the store lives as long as any copy of the
// returned preferences, even after the caller drops its pointer.
BackupPreferences preferencesOf(std::shared_ptr<PreferenceStore> store)
{
    return BackupPreferences{
        .readAll = [store] { return store->readAllPreferences(); },
        .write = [store](QString key,
                         QString value) { return store->writePreference(std::move(key), std::move(value)); },
        .remove = [store](QString key) { return store->removePreference(std::move(key)); }};
}

bool setUpDone = false;

// Wraps a job that is already built in a task, because the run awaits what its make callback
// returns.
QCoro::Task<AutoBackupJob> jobReady(AutoBackupJob job)
{
    co_return job;
}

} // namespace

QCoro::Task<QVariantMap> autoBackupFailureNotice(std::shared_ptr<PreferenceStore> store, BackupFailure failure)
{
    std::optional<QString> stored;
    try {
        auto reading = store->readPreference(QStringLiteral("app.locale"));
        stored = co_await std::move(reading);
    } catch (...) {
        // Unreadable counts as not chosen: the device's language decides.
    }
    const QString locale = resolveAppLocale(matchSupportedLocale(stored), QLocale::system().uiLanguages());
    const std::unique_ptr<AppLocalizations> texts = lookupAppTexts(locale);
    QString text;
    if (failure == BackupFailure::folderUnavailable)
        text = texts->backupAutoFolderLost();
    else if (failure == BackupFailure::cloudDisconnected)
        text = texts->backupDriveCannotSaveAnymore();
    else
        text = backupFailureText(*texts, failure);
    co_return QVariantMap{{QStringLiteral("channel"), texts->backupAutomaticBackup()},
                          {QStringLiteral("title"), texts->backupAutoFailed()},
                          {QStringLiteral("text"), text}};
}

AutoBackupJob makeAutoBackupJob(std::shared_ptr<PreferenceStore> store)
{
    const BackupPreferences preferences = preferencesOf(store);
    // One object plays two roles below, key store and cipher, and the password service shares
    // ownership of it.
    auto crypto = std::make_shared<NativeBackupCrypto>();
    auto passwords = std::make_shared<BackupPasswordService>();
    passwords->preferences = preferences;
    passwords->keyStore = crypto;
    passwords->cipher = crypto;
    passwords->deriveKey = deriveBackupKey;
    passwords->defaultParams = defaultBackupKdfParams;
    passwords->random = secureRandomBytes;
    const BackupPaths paths = backupPathsFor();
    AutoBackupJob job;
    job.preferences = preferences;
    job.passwords = passwords;
    // Opens a connection when called, so building the job alone does not touch the database.
    job.openDatabase = [] { return std::make_shared<AppDatabase>(openDatabaseConnection()); };
    job.channel = std::make_shared<AutoBackupChannel>();
    job.keptKeys = keptPreferenceKeys(deviceKeptPreferenceKeys());
    // The paths are copied into these callbacks because the local ends with this function. The
    // pending check is made at the time of the call, not when the job is built.
    job.restorePending = [paths] { return isRestorePending(paths); };
    job.supportDir = [paths] { return paths.supportDir; };
    job.workDir = [paths] { return paths.workDir; };
    job.drive = std::make_shared<GoogleDriveBackupService>(std::make_shared<PluginDriveTokenSource>(nullptr, QString()),
                                                           preferences, std::make_shared<DriveClient>());
    job.clock = [] { return QDateTime::currentDateTime(); };
    return job;
}

QCoro::Task<> runAutoBackupJob()
{
    // Made before the run starts, apart from the channel inside the job, so it exists even when
    // building the job throws.
    auto channel = std::make_shared<AutoBackupChannel>();
    std::shared_ptr<PreferenceStore> store;
    // Inside the run, so that a store that cannot open still ends with "finish".
    const auto make = [&store] {
        // Fills the outer variable instead of a local one, because the notice callback reads that
        // same variable. Both lambdas refer to this coroutine's frame, which lasts until the run
        // awaited below has ended.
        store = std::make_shared<PreferenceStore>();
        return jobReady(makeAutoBackupJob(store));
    };
    const AutoBackupNotice notice = [&store](BackupFailure failure) { return autoBackupFailureNotice(store, failure); };
    auto running = runAutoBackupJob(make, notice, channel, [] { return QDateTime::currentDateTime(); });
    co_await std::move(running);
}

QCoro::Task<> autoBackupMain()
{
    // A background engine registers its platform plug-ins once per process; this platform has
    // none that the run needs.
    if (!setUpDone)
        setUpDone = true;
    auto running = runAutoBackupJob();
    co_await std::move(running);
}

} // namespace brivane
