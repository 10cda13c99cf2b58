#include "app/backup/pending_restore.h"

#include "app/backup/internal/posix_file.h"
#include "app/backup/restore_staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane {
namespace {

enum class ItemKind { missing, folder, file };

// The item's kind as it is on disk; a link counts as a file and is never followed.
ItemKind kindOf(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ItemKind::missing;
        backup_internal::throwErrno("lstat", path);
    }
    return S_ISDIR(info.st_mode) ? ItemKind::folder : ItemKind::file;
}

// A rename that never replaces what is at the target: rename(2) would silently drop a file there
// (a stale "-wal" beside a database, for one), so an occupied target is an error.
void moveToFreePlace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        backup_internal::throwErrno("rename", from + QStringLiteral(" to ") + to);
    // A file system without the flag: look first.
    if (kindOf(to) != ItemKind::missing) {
        errno = EEXIST;
        backup_internal::throwErrno("rename", from + QStringLiteral(" to ") + to);
    }
    if (::rename(source.constData(), target.constData()) != 0)
        backup_internal::throwErrno("rename", from + QStringLiteral(" to ") + to);
}

void removeItem(const QString& path)
{
    switch (kindOf(path)) {
    case ItemKind::missing:
        return;
    case ItemKind::folder:
        if (!QDir(path).removeRecursively())
            throw std::runtime_error("cannot remove " + path.toStdString());
        return;
    case ItemKind::file:
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            backup_internal::throwErrno("unlink", path);
        return;
    }
}

struct Record {
    nlohmann::ordered_json json;
    bool phaseIn = false;
    QSet<QString> kept;
};

// A record that is not exactly an object with the phase "out" or "in" is unreadable: any other
// phase would skip moving the old data aside and put the staged database beside the live one's
// journal.
Record readRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the staged-restore record");
    const QByteArray bytes = file.readAll();
    Record record;
    record.json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!record.json.is_object() || !record.json.contains("phase") || !record.json["phase"].is_string())
        throw std::runtime_error("the staged-restore record is unreadable");
    const std::string phase = record.json["phase"].get<std::string>();
    if (phase != "out" && phase != "in")
        throw std::runtime_error("the staged-restore record names an unknown phase");
    record.phaseIn = phase == "in";
    if (record.json.contains("kept")) {
        if (!record.json["kept"].is_array())
            throw std::runtime_error("the staged-restore record is unreadable");
        for (const auto& key : record.json["kept"])
            if (key.is_string())
                record.kept.insert(QString::fromStdString(key.get<std::string>()));
    }
    return record;
}

QString savedPreferencesFile(const BackupPaths& paths)
{
    return paths.oldDataDir() + QStringLiteral("/preferences.json");
}

// The preferences a restore may replace, kept beside the old data so that a rollback puts them
// back together with it.
QCoro::Task<> savePreferences(const BackupPreferences& preferences, const BackupPaths& paths, const QSet<QString>& kept)
{
    auto reading = preferences.readAll();
    const QMap<QString, QString> current = co_await std::move(reading);
    nlohmann::ordered_json saved;
    saved["kept"] = nlohmann::ordered_json::array();
    for (const QString& key : kept)
        saved["kept"].push_back(key.toStdString());
    saved["values"] = nlohmann::ordered_json::object();
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (!kept.contains(it.key()))
            saved["values"][it.key().toStdString()] = it.value().toStdString();
    backup_internal::writeFileAtomically(savedPreferencesFile(paths), QByteArray::fromStdString(saved.dump()));
}

// Makes the non-kept preferences equal `wanted`: removes the others, writes every wanted value.
QCoro::Task<> replacePreferences(const BackupPreferences& preferences, const QMap<QString, QString>& wanted,
                                 const QSet<QString>& kept, const RestoreStepHook& hook)
{
    auto reading = preferences.readAll();
    const QMap<QString, QString> current = co_await std::move(reading);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (kept.contains(it.key()) || wanted.contains(it.key()))
            continue;
        if (hook)
            hook(QStringLiteral("remove ") + it.key());
        auto removing = preferences.remove(it.key());
        co_await std::move(removing);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        if (hook)
            hook(QStringLiteral("write ") + it.key());
        auto writing = preferences.write(it.key(), it.value());
        co_await std::move(writing);
    }
}

void syncFolderQuietly(const QString& folder)
{
    try {
        backup_internal::syncFolder(folder);
    } catch (...) {
    }
}

} // namespace

QCoro::Task<> rollbackRestore(BackupPreferences preferences, BackupPaths paths, bool removeNewData)
{
    const QStringList items = dataItemsToSwap(paths.databaseFileName);
    if (removeNewData)
        for (const QString& item : items) {
            try {
                removeItem(paths.supportDir + QLatin1Char('/') + item);
            } catch (...) {
            }
        }
    // An old item goes back only onto a free place: what is still there (new data that could not
    // be removed, or the live data when nothing was removed) is never overwritten.
    for (const QString& item : items) {
        const QString old = paths.oldDataDir() + QLatin1Char('/') + item;
        try {
            if (kindOf(old) != ItemKind::missing)
                moveToFreePlace(old, paths.supportDir + QLatin1Char('/') + item);
        } catch (...) {
        }
    }
    syncFolderQuietly(paths.supportDir);

    const QString saved = savedPreferencesFile(paths);
    if (kindOf(saved) == ItemKind::file) {
        std::exception_ptr failure;
        try {
            QFile file(saved);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read the saved preferences");
            const QByteArray bytes = file.readAll();
            const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
            QSet<QString> kept;
            for (const auto& key : json.at("kept"))
                kept.insert(QString::fromStdString(key.get<std::string>()));
            QMap<QString, QString> values;
            for (auto it = json.at("values").begin(); it != json.at("values").end(); ++it)
                values.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
            auto writing = replacePreferences(preferences, values, kept, RestoreStepHook());
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        // Kept in "old" when they could not be written back, so that nothing of them is lost.
        if (!failure)
            QFile::remove(saved);
    }

    QFile::remove(paths.pendingRestoreFile());
    syncFolderQuietly(paths.workDir);
    QDir(paths.stagingDir()).removeRecursively();
    QDir().rmdir(paths.oldDataDir()); // only when empty
    co_return;
}

QCoro::Task<bool> applyPendingRestore(BackupPreferences preferences, BackupPaths paths,
                                      std::function<void(std::exception_ptr)> reportCleanUpError, RestoreStepHook hook)
{
    if (kindOf(paths.pendingRestoreFile()) == ItemKind::missing)
        co_return false;
    const auto step = [&hook](const QString& what) {
        if (hook)
            hook(what);
    };
    const QString support = paths.supportDir + QLatin1Char('/');
    const QString old = paths.oldDataDir() + QLatin1Char('/');
    const QString staging = paths.stagingDir() + QLatin1Char('/');

    bool phaseIn = false;
    std::exception_ptr failure;
    try {
        Record record = readRecord(paths.pendingRestoreFile());
        phaseIn = record.phaseIn;
        // With phase "in" and no "old", the clean-up had begun: the staged data is in place.
        const bool swapped = phaseIn && kindOf(paths.oldDataDir()) == ItemKind::missing;
        if (!swapped) {
            if (!phaseIn) {
                // The stage must be whole before any data leaves its place: a record whose stage
                // was removed would otherwise move everything out and nothing in.
                if (kindOf(staging + QStringLiteral("database.sqlite")) != ItemKind::file)
                    throw std::runtime_error("the staged restore holds no database");
                if (!QDir().mkpath(paths.oldDataDir()))
                    backup_internal::throwErrno("mkdir", paths.oldDataDir());
                auto saving = savePreferences(preferences, paths, record.kept);
                co_await std::move(saving);
                for (const QString& item : dataItemsToSwap(paths.databaseFileName)) {
                    if (kindOf(support + item) == ItemKind::missing)
                        continue;
                    step(QStringLiteral("move ") + item);
                    moveToFreePlace(support + item, old + item);
                }
                backup_internal::syncFolder(paths.supportDir);
                backup_internal::syncFolder(paths.oldDataDir());
                step(QStringLiteral("record in"));
                record.json["phase"] = "in";
                writePendingRestoreJson(paths, record.json);
                phaseIn = true;
            } else if (kindOf(staging + QStringLiteral("database.sqlite")) != ItemKind::file &&
                       kindOf(support + paths.databaseFileName) != ItemKind::file) {
                throw std::runtime_error("the staged restore holds no database");
            }
            for (const auto& [from, to] : backupEntryTargets(paths.databaseFileName)) {
                if (kindOf(staging + from) == ItemKind::missing)
                    continue;
                step(QStringLiteral("move ") + to);
                moveToFreePlace(staging + from, support + to);
            }
            backup_internal::syncFolder(paths.supportDir);
            const QString stagedPreferences = staging + QStringLiteral("preferences.json");
            if (kindOf(stagedPreferences) != ItemKind::missing) {
                const QMap<QString, QString> backup = validateBackupPreferences(stagedPreferences);
                auto writing = replacePreferences(preferences, backup, record.kept, hook);
                co_await std::move(writing);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto rollingBack = rollbackRestore(preferences, paths, phaseIn);
        co_await std::move(rollingBack);
        std::rethrow_exception(failure);
    }

    // The restore is done. "old" and "staging" go before the record, so that a crash here never
    // leaves an old journal file that a later apply could move beside the restored database.
    try {
        step(QStringLiteral("clean up"));
        removeItem(paths.oldDataDir());
        removeItem(paths.stagingDir());
        if (::unlink(QFile::encodeName(paths.pendingRestoreFile()).constData()) != 0 && errno != ENOENT)
            backup_internal::throwErrno("unlink", paths.pendingRestoreFile());
        backup_internal::syncFolder(paths.workDir);
    } catch (...) {
        if (reportCleanUpError)
            reportCleanUpError(std::current_exception());
    }
    co_return true;
}

} // namespace brivane
