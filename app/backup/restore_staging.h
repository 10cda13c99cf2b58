#pragma once

// Checking a backup the student chose and staging it for the next start. The live data is never
// touched here: the archive is opened (when sealed), checked entry by entry and extracted into
// the work folder's "staging"; committing writes the record "pending.json" that the next start
// applies (pending_restore.h).

#include "app/backup/backup_paths.h"
#include "app/backup/backup_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace brivane {

// What a backup that passed the checks holds, for the confirmation.
struct RestoreSummary {
    QDateTime createdAt; // local time
    qint64 notebooks = 0;
    qint64 recordings = 0;
    qint64 studyDocs = 0;
    qint64 plannerItems = 0; // events and tasks
    bool operator==(const RestoreSummary&) const = default;
};

// Blocking: opens the ZIP, checks its manifest, extracts every accepted entry below stagingDir
// (new files only, never through a link, each read back against its CRC-32) and inspects the
// staged database read-only. Throws BackupException; on failure stagingDir is removed.
RestoreSummary checkAndStageArchive(const QString& stagingDir, const QString& zipPath);

// A JSON object of text values, else damaged "preferences".
QMap<QString, QString> validateBackupPreferences(const QString& path);

// Opens the database read-only, with schema code not trusted, and counts what the student sees.
RestoreSummary inspectStagedDatabase(const QString& path, const QDateTime& createdAt);

// The standard CRC-32 of ZIP over the file, read in pieces of 1 MiB.
std::uint32_t fileCrc32(const QString& path);

// Writes "pending.json" so that readers see the old record or the new one, never a part: a
// temporary file flushed to disk, renamed over the record, and the folder flushed.
void writePendingRestoreJson(const BackupPaths& paths, const nlohmann::ordered_json& record);
bool isRestorePending(const BackupPaths& paths);

// The student's password dialog: it calls verify with each typed password until one is right
// (answer true) or the student gives up (answer false).
using VerifyPassword = std::function<QCoro::Task<bool>(QString password)>;
using AskPassword = std::function<QCoro::Task<bool>(VerifyPassword verify)>;
// Puts the chosen backup file at the path; false when nothing was chosen.
using PickBackupInto = std::function<QCoro::Task<bool>(QString path)>;

// The whole check: pick, open when sealed (this device keeps no key, so a sealed file always
// asks for its password), check and stage on a worker. None when the student cancelled; throws
// BackupException, leaving no "incoming", "incoming.zip" or "staging" behind.
QCoro::Task<std::optional<RestoreSummary>> stageRestoreFromFile(std::shared_ptr<BackupService> service,
                                                                AskPassword askPassword, PickBackupInto pickInto,
                                                                std::function<void()> onChecking = {});

// Writes the record for the next start, then restarts the app through the service.
QCoro::Task<> commitStagedRestore(std::shared_ptr<BackupService> service);
// Drops a staged restore: the record first, so that no record ever points at a missing stage.
QCoro::Task<> discardStagedRestore(std::shared_ptr<BackupService> service);

} // namespace brivane
