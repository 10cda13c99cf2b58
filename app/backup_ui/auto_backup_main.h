#pragma once

// The automatic backup's own entry point, for a platform whose scheduler starts it in the
// background: it makes its own preference store, database connection and services, writes one
// backup and tells the host when to run next. Nothing starts it on this desktop build.

#include "app/backup/auto_backup_run.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <memory>

namespace brivane {

class PreferenceStore;

// {"channel", "title", "text"} in the language the app would use (from "app.locale", a read
// error counting as none): the folder and Drive failures have their own texts, every other
// failure its failure text.
QCoro::Task<QVariantMap> autoBackupFailureNotice(std::shared_ptr<PreferenceStore> store, BackupFailure failure);

// The job over the given store: the password service on the host's key store and cipher, the
// app database in the data folder, the host's folder operations and Drive through the sign-in
// plug-in (none on this platform).
AutoBackupJob makeAutoBackupJob(std::shared_ptr<PreferenceStore> store);

// One whole run, ended with "finish" on "varnelode/auto_backup".
QCoro::Task<> runAutoBackupJob();
// The entry point: the one-time set-up of the background engine, then the run.
QCoro::Task<> autoBackupMain();

} // namespace brivane
