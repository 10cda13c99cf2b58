/*
 * Carries out one automatic backup in the background and reports the outcome to the host.
 * runAutoBackupJob builds the job and awaits AutoBackupJob::run, which loads the settings, fixes
 * the next run time, opens the database, calls writeAutoBackup and stores the status. The result
 * travels back up, and the host's "finish" call receives the next time and, after a failure, the
 * notice entries. The two channel classes wrap the host calls these steps need and turn certain
 * platform errors into BackupException. A preference entry marks a target file while it is being
 * written, so that a later run can remove what an interrupted one left.
 */
#include "app/backup/auto_backup_run.h"

#include "app/backup/backup_archive.h"
#include "app/backup/backup_paths.h"
#include "app/backup/drive/drive_backups.h"

#include <QDir>

namespace brivane {

namespace {

// Platform errors of "create" and "write" with the code "folder" mean the folder is gone.
template <class T>
QCoro::Task<T> withFolderErrors(QCoro::Task<T> task)
{
    // The task has to be awaited inside this try, since its error surfaces at the co_await and not
    // when the task is created.
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (const PlatformException& e) {
        if (e.error().code == QStringLiteral("folder"))
            throw BackupException(BackupFailure::folderUnavailable, e.error().message);
        // Other platform errors pass through unchanged; writeAutoBackup converts them at its end.
        throw;
    }
}

// Sealing and opening a file take the same arguments on the host's side.
QVariantMap fileCryptoArguments(int chunkSize, const QByteArray& headerBytes, const QByteArray& fileKey,
                                const QString& source, const QString& target)
{
    return {{QStringLiteral("source"), source},
            {QStringLiteral("target"), target},
            {QStringLiteral("key"), fileKey},
            {QStringLiteral("header"), headerBytes},
            {QStringLiteral("chunkSize"), chunkSize}};
}

} // namespace

// writeAutoBackup hands the same "Brivane-auto-" prefix to prune, so the two must change together,
// or pruning would be asked for names that are no longer written.
QString autoBackupFileName(const QDateTime& time, bool sealed)
{
    return backupFileName(time, sealed, QStringLiteral("Brivane-auto-"));
}

NativeBackupCrypto::NativeBackupCrypto(MethodChannel channel)
    : channel_(std::move(channel))
{
}

QCoro::Task<> NativeBackupCrypto::saveKey(QByteArray key)
{
    auto calling = channel_.invokeMethod(QStringLiteral("saveKey"), QVariantMap{{QStringLiteral("key"), key}});
    co_await std::move(calling);
}

QCoro::Task<std::optional<QByteArray>> NativeBackupCrypto::loadKey()
{
    auto calling = channel_.invokeMethod(QStringLiteral("loadKey"));
    const QVariant answer = co_await std::move(calling);
    // No value from the host becomes none, which callers can tell apart from key bytes.
    if (!answer.isValid() || answer.isNull())
        co_return std::nullopt;
    co_return answer.toByteArray();
}

QCoro::Task<> NativeBackupCrypto::clearKey()
{
    auto calling = channel_.invokeMethod(QStringLiteral("clearKey"));
    co_await std::move(calling);
}

// Shared by seal and open. "damaged" and "noSpace" keep their own failure kinds and any other
// platform code becomes unknown, so callers see no PlatformException from these two. The key
// methods above let theirs through.
QCoro::Task<> NativeBackupCrypto::invokeBackupCrypto(QString method, QVariantMap arguments)
{
    try {
        auto calling = channel_.invokeMethod(method, arguments);
        co_await std::move(calling);
    } catch (const PlatformException& e) {
        if (e.error().code == QStringLiteral("damaged"))
            throw BackupException(BackupFailure::damaged, e.error().message);
        if (e.error().code == QStringLiteral("noSpace"))
            throw BackupException(BackupFailure::noSpace);
        throw BackupException(BackupFailure::unknown, e.error().message);
    }
}

QCoro::Task<> NativeBackupCrypto::seal(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                                       QString target)
{
    auto calling = invokeBackupCrypto(QStringLiteral("seal"),
                                      fileCryptoArguments(chunkSize, headerBytes, fileKey, source, target));
    co_await std::move(calling);
}

QCoro::Task<> NativeBackupCrypto::open(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                                       QString target)
{
    auto calling = invokeBackupCrypto(QStringLiteral("open"),
                                      fileCryptoArguments(chunkSize, headerBytes, fileKey, source, target));
    co_await std::move(calling);
}

AutoBackupChannel::AutoBackupChannel(MethodChannel channel)
    : channel_(std::move(channel))
{
}

QCoro::Task<> AutoBackupChannel::schedule(QDateTime at, QString network, bool replace)
{
    // The time goes out as milliseconds since the epoch, an absolute instant that does not depend
    // on the time zone.
    auto calling = channel_.invokeMethod(QStringLiteral("schedule"),
                                         QVariantMap{{QStringLiteral("at"), at.toMSecsSinceEpoch()},
                                                     {QStringLiteral("replace"), replace},
                                                     {QStringLiteral("network"), network}});
    co_await std::move(calling);
}

QCoro::Task<> AutoBackupChannel::cancel()
{
    auto calling = channel_.invokeMethod(QStringLiteral("cancel"));
    co_await std::move(calling);
}

QCoro::Task<std::optional<AutoBackupFolder>> AutoBackupChannel::pickFolder()
{
    auto calling = channel_.invokeMethod(QStringLiteral("pickFolder"));
    const QVariant answer = co_await std::move(calling);
    const QVariantMap folder = answer.toMap();
    const QString uri = folder.value(QStringLiteral("uri")).toString();
    // An answer that is not a map converts to an empty one, so its uri is empty as well and the
    // result is none. An empty name is accepted.
    if (uri.isEmpty())
        co_return std::nullopt;
    co_return AutoBackupFolder{uri, folder.value(QStringLiteral("name")).toString()};
}

QCoro::Task<bool> AutoBackupChannel::isRunning()
{
    auto calling = channel_.invokeMethod(QStringLiteral("isRunning"));
    const QVariant answer = co_await std::move(calling);
    // The type is checked first because toBool would also convert numbers and text; only a real
    // boolean true counts.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

QCoro::Task<bool> AutoBackupChannel::hasAccess(QString folder)
{
    auto calling = channel_.invokeMethod(QStringLiteral("hasAccess"), QVariantMap{{QStringLiteral("folder"), folder}});
    const QVariant answer = co_await std::move(calling);
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
}

QCoro::Task<QString> AutoBackupChannel::create(QString folder, QString name, QString mimeType)
{
    auto calling = withFolderErrors(channel_.invokeMethod(QStringLiteral("create"),
                                                          QVariantMap{{QStringLiteral("folder"), folder},
                                                                      {QStringLiteral("name"), name},
                                                                      {QStringLiteral("mimeType"), mimeType}}));
    const QVariant answer = co_await std::move(calling);
    // Without a uri there is nothing to write to, so an empty answer is treated like a folder that
    // is gone.
    if (!answer.isValid() || answer.isNull() || answer.toString().isEmpty())
        throw BackupException(BackupFailure::folderUnavailable);
    co_return answer.toString();
}

QCoro::Task<> AutoBackupChannel::write(QString uri, QString path)
{
    auto calling = withFolderErrors(channel_.invokeMethod(
        QStringLiteral("write"), QVariantMap{{QStringLiteral("uri"), uri}, {QStringLiteral("path"), path}}));
    co_await std::move(calling);
}

// Errors are not translated here; writeAutoBackup ignores them at both places where it removes a
// file.
QCoro::Task<> AutoBackupChannel::remove(QString uri)
{
    auto calling = channel_.invokeMethod(QStringLiteral("delete"), QVariantMap{{QStringLiteral("uri"), uri}});
    co_await std::move(calling);
}

QCoro::Task<> AutoBackupChannel::prune(QString folder, QString prefix, int keep)
{
    auto calling = channel_.invokeMethod(QStringLiteral("prune"),
                                         QVariantMap{{QStringLiteral("folder"), folder},
                                                     {QStringLiteral("prefix"), prefix},
                                                     {QStringLiteral("keep"), keep}});
    co_await std::move(calling);
}

QCoro::Task<> AutoBackupChannel::finish(QVariantMap arguments)
{
    auto calling = channel_.invokeMethod(QStringLiteral("finish"), arguments);
    co_await std::move(calling);
}

// Checks folder access and the password key before building the archive, so a run that cannot
// succeed stops before the costly work. Failures leave as exceptions, which AutoBackupJob::run
// records.
QCoro::Task<> writeAutoBackup(std::shared_ptr<BackupService> service, std::shared_ptr<BackupPasswordService> passwords,
                              AutoBackupSettings settings, std::function<QCoro::Task<>()> closeDatabase,
                              std::shared_ptr<DriveBackupService> drive, std::shared_ptr<AutoBackupChannel> channel)
{
    // The Drive path returns before the folder checks, so a Drive backup needs no folder to be
    // set.
    if (settings.destination == AutoBackupDestination::drive) {
        auto uploading = backupToDriveAutomatically(service, passwords, settings, drive, closeDatabase);
        co_await std::move(uploading);
        co_return;
    }
    if (!settings.folder)
        throw BackupException(BackupFailure::folderUnavailable);
    const QString folder = *settings.folder;
    auto checking = channel->hasAccess(folder);
    if (!co_await std::move(checking))
        throw BackupException(BackupFailure::folderUnavailable);
    auto reading = readBackupLock(passwords);
    const std::optional<BackupLock> lock = co_await std::move(reading);
    // Stays empty when there is no lock, and the backup is then written unsealed. A key is set
    // only together with a lock, which is why *lock can be dereferenced later wherever key is set.
    std::optional<QByteArray> key;
    if (lock) {
        auto verifying = verifyStoredKey(passwords, *lock);
        key = co_await std::move(verifying);
        // Nobody can be asked for the password in the background.
        if (!key)
            throw BackupException(BackupFailure::passwordMissing);
    }
    const QString pendingKey = QString::fromLatin1(kAutoBackupPendingKey);
    auto readingAll = service->preferences.readAll();
    const QMap<QString, QString> stored = co_await std::move(readingAll);
    // An entry here means that an earlier run stopped after creating its file and before clearing
    // the mark, so that file may be incomplete and is deleted.
    if (stored.contains(pendingKey)) {
        try {
            auto deleting = channel->remove(stored.value(pendingKey));
            co_await std::move(deleting);
        } catch (...) {
            // The file of an interrupted run may be gone already; its record goes either way.
        }
        auto forgetting = service->preferences.remove(pendingKey);
        co_await std::move(forgetting);
    }

    const QDateTime time = service->clock ? service->clock() : QDateTime::currentDateTime();
    const QString work = service->workDir() + QStringLiteral("/auto");
    // co_await is not allowed inside a catch handler, so errors are stored and dealt with after
    // it. Here that also lets the work folder be removed on success and failure alike.
    std::exception_ptr failure;
    try {
        auto writing = createBackupArchive(service, work, time, closeDatabase);
        QString path = co_await std::move(writing);
        if (key) {
            // From here on path names the sealed file, so the copy below sends that one and not
            // the plain archive.
            auto sealing = sealBackupFile(passwords->cipher, path, *key, *lock);
            path = co_await std::move(sealing);
        }
        const bool sealed = key.has_value();
        auto creating =
            channel->create(folder, autoBackupFileName(time, sealed),
                            sealed ? QStringLiteral("application/octet-stream") : QStringLiteral("application/zip"));
        const QString uri = co_await std::move(creating);
        // The uri is recorded before any content is copied. If the process dies during the copy,
        // the next run finds the entry and deletes the partial file.
        auto marking = service->preferences.write(pendingKey, uri);
        co_await std::move(marking);
        std::exception_ptr writeFailure;
        try {
            auto copying = channel->write(uri, path);
            co_await std::move(copying);
        } catch (...) {
            writeFailure = std::current_exception();
        }
        // A failed copy may leave a partial file in the user's folder, so it is removed at once
        // and not left to the next run.
        if (writeFailure) {
            try {
                auto deleting = channel->remove(uri);
                co_await std::move(deleting);
            } catch (...) {
                // The write's error is the one recorded.
            }
        }
        // Needed after a successful copy too: an entry left behind would make the next run delete
        // this finished backup.
        auto unmarking = service->preferences.remove(pendingKey);
        co_await std::move(unmarking);
        // Rethrown before pruning, so a run that wrote no new backup does not cost an older one.
        if (writeFailure)
            std::rethrow_exception(writeFailure);
        auto pruning = channel->prune(folder, QStringLiteral("Brivane-auto-"), settings.keep);
        co_await std::move(pruning);
    } catch (...) {
        failure = std::current_exception();
    }
    QDir(work).removeRecursively();
    if (failure)
        throw toBackupException(failure);
}

// Failures of the backup itself are returned in the result and stored in the status. Errors from
// loading settings, opening the database or saving the status leave as exceptions, and
// runAutoBackupJob answers those with a retry time.
QCoro::Task<AutoBackupJobResult> AutoBackupJob::run() const
{
    auto loading = loadAutoBackupSettings(preferences);
    const AutoBackupSettings settings = co_await std::move(loading);
    // An empty result has neither failure nor next time, so the host is told of no further run.
    if (!settings.enabled)
        co_return AutoBackupJobResult{};
    const QDateTime now = clock();
    // While a restore is pending, the database is not opened and the status stays as it was; the
    // run is put off by 3600 seconds, one hour.
    if (restorePending && restorePending())
        co_return AutoBackupJobResult{std::nullopt, now.addSecs(3600)};
    // Counted from the start of the run, so a slow backup does not shift it. A daily 03:00 run
    // that starts at 03:00 gets 03:00 the next day.
    const QDateTime next = nextAutoBackupRun(settings, now);
    // The old status is loaded first because only part of it is replaced below: a failure must
    // keep the time of the last success.
    auto loadingStatus = loadAutoBackupStatus(preferences);
    AutoBackupStatus status = co_await std::move(loadingStatus);

    const std::shared_ptr<AppDatabase> database = openDatabase();
    // The flag is shared because copies of closeDatabase are passed around. Whichever copy is
    // called first closes the database, and later calls return a task that does nothing.
    auto closed = std::make_shared<bool>(false);
    const std::function<QCoro::Task<>()> closeDatabase = [database, closed]() -> QCoro::Task<> {
        if (std::exchange(*closed, true))
            return []() -> QCoro::Task<> { co_return; }();
        return database->close();
    };

    auto service = std::make_shared<BackupService>();
    service->database = database;
    service->preferences = preferences;
    service->supportDir = supportDir;
    service->workDir = workDir;
    service->databaseFileName = databaseFileName;
    service->keptKeys = keptKeys;
    // A background run has nothing to restart, so the service gets a task that finishes at once.
    service->restart = []() -> QCoro::Task<> { co_return; };
    service->ftsRebuildStatements = ftsRebuildStatements;
    // The archive and its name carry the run's start time, however long the archive takes.
    service->clock = [now] { return now; };

    std::optional<BackupFailure> failure;
    try {
        auto writing = writeAutoBackup(service, passwords, settings, closeDatabase, drive, channel);
        co_await std::move(writing);
    } catch (const BackupException& e) {
        failure = e.failure();
    } catch (...) {
        failure = BackupFailure::unknown;
    }
    std::exception_ptr statusFailure;
    try {
        // A success sets only ok and leaves the old failure in place; autoBackupFailureShowing
        // hides it because ok is now the later time.
        if (failure) {
            status.failedAt = now;
            status.failure = failure;
        } else {
            status.ok = now;
        }
        auto saving = saveAutoBackupStatus(preferences, status);
        co_await std::move(saving);
    } catch (...) {
        statusFailure = std::current_exception();
    }
    // Closes the database if the backup did not get that far. An error from saving the status is
    // held back until this is done.
    auto closing = closeDatabase();
    co_await std::move(closing);
    if (statusFailure)
        std::rethrow_exception(statusFailure);
    co_return AutoBackupJobResult{failure, next};
}

// Errors from building the job, running it or making the notice are caught here, so the host still
// gets its "finish" call with a time to try again.
QCoro::Task<> runAutoBackupJob(std::function<QCoro::Task<AutoBackupJob>()> makeJob, AutoBackupNotice notice,
                               std::shared_ptr<AutoBackupChannel> channel, std::function<QDateTime()> clock)
{
    std::optional<QDateTime> next;
    QVariantMap noticeEntries;
    try {
        auto making = makeJob();
        // run is a member coroutine that uses the job's fields after suspending, so the job is
        // held in a local until the result is there.
        const AutoBackupJob job = co_await std::move(making);
        auto running = job.run();
        const AutoBackupJobResult result = co_await std::move(running);
        next = result.next;
        if (result.failure) {
            auto building = notice(*result.failure);
            noticeEntries = co_await std::move(building);
        }
    } catch (...) {
        // If the notice failed, next is already set and is kept. If the job itself threw, nothing
        // is known, and the retry comes after 6 * 3600 = 21600 seconds, six hours.
        if (!next)
            next = clock().addSecs(6 * 3600);
        noticeEntries.clear();
    }
    // A missing next time is sent as a null value under its key. The notice entries are inserted
    // afterwards, so one named "next" would replace it.
    QVariantMap arguments{{QStringLiteral("next"), next ? QVariant(next->toMSecsSinceEpoch()) : QVariant()}};
    for (auto it = noticeEntries.cbegin(); it != noticeEntries.cend(); ++it)
        arguments.insert(it.key(), it.value());
    auto finishing = channel->finish(arguments);
    co_await std::move(finishing);
}

} // namespace brivane
