#pragma once

// The backup engine's view of the rest of the app: the database it copies, the preferences it
// carries and restores, the keys that stay with the device, and the restart after staging a
// restore. The shell fills the ports; a container built without it gets harmless defaults.

#include "app/backup/backup_preferences.h"
#include "app/backup/pending_restore.h"
#include "app/core/app_database.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace brivane {

// The statements that rebuild the full-text tables among the given table names, in their order.
using FtsRebuildStatements = std::function<QStringList(const QSet<QString>& tables)>;

struct BackupService {
    std::shared_ptr<AppDatabase> database;
    BackupPreferences preferences;
    std::function<QString()> supportDir;
    std::function<QString()> workDir;
    QString databaseFileName = QStringLiteral("varnelode.sqlite");
    QStringList keptKeys; // the shell's list plus the engine's own records
    RestartFunction restart;
    FtsRebuildStatements ftsRebuildStatements;
    std::function<QDateTime()> clock;
};

// The shell's list of device-bound preference keys; empty until the shell installs it.
inline const Provider<QStringList> keptPreferenceKeysProvider{[](Ref&) { return QStringList(); }, KeepAlive::yes,
                                                              "keptPreferenceKeys"};

// The preference store; without the shell every call fails, so nothing is read or lost silently.
inline const Provider<BackupPreferences> backupPreferencesProvider{
    [](Ref&) {
        const auto missing = [] { return std::logic_error("the backup engine has no preference store"); };
        return BackupPreferences{.readAll = [missing]() -> QCoro::Task<QMap<QString, QString>> { throw missing(); },
                                 .write = [missing](QString, QString) -> QCoro::Task<> { throw missing(); },
                                 .remove = [missing](QString) -> QCoro::Task<> { throw missing(); }};
    },
    KeepAlive::yes, "backupPreferences"};

// No full-text tables to rebuild until the shell names the statements.
inline const Provider<FtsRebuildStatements> ftsRebuildStatementsProvider{
    [](Ref&) -> FtsRebuildStatements { return [](const QSet<QString>&) { return QStringList(); }; }, KeepAlive::yes,
    "ftsRebuildStatements"};

std::shared_ptr<BackupService> createBackupService(Ref& ref);

inline const Provider<std::shared_ptr<BackupService>> backupServiceProvider{createBackupService, KeepAlive::no,
                                                                            "backupService"};

} // namespace brivane
