#pragma once

// What start-up needs of backup and restore: applying a restore staged by the previous run and
// the restart function the backup service calls right after staging one.

#include "app/backup/backup_paths.h"
#include "app/backup/backup_preferences.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace brivane {

// Called before every step of the swap that changes something on disk or in the preferences
// ("move <item>", "record in", "write <key>", "remove <key>", "clean up"): tests stop the apply
// there by throwing or by ending the process.
using RestoreStepHook = std::function<void(const QString& step)>;

// True when a staged restore was applied (files swapped, preferences replaced except the kept
// keys), false when nothing was staged; throws when applying failed, after putting the old data
// and preferences back. Once the staged data is in place the restore counts as done: an error of
// the clean-up after it goes to reportCleanUpError and the answer is still true. Runs before any
// provider container exists, so nothing holds the database open.
QCoro::Task<bool> applyPendingRestore(BackupPreferences preferences, BackupPaths paths,
                                      std::function<void(std::exception_ptr)> reportCleanUpError,
                                      RestoreStepHook hook = {});

// Undoes a failed or interrupted apply: deletes the staged data in place when removeNewData,
// moves every item of "old" back where its place is free, writes the saved preferences back,
// and removes the record and the staging folder. Never throws for a single item; what could not
// go back stays in "old".
QCoro::Task<> rollbackRestore(BackupPreferences preferences, BackupPaths paths, bool removeNewData);

// Restarts the app: drops the current container and builds a new one through start-up.
using RestartFunction = std::function<QCoro::Task<>()>;

// The restart function; a container built without start-up gets one that does nothing.
inline const Provider<RestartFunction> restartFunctionProvider{
    [](Ref&) -> RestartFunction { return []() -> QCoro::Task<> { co_return; }; }, KeepAlive::yes, "restartFunction"};

} // namespace brivane
