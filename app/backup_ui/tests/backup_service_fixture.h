#pragma once

// The backup service that the backup screens' tests run over.

#include "app/backup/backup_paths.h"
#include "app/backup/backup_service.h"
#include "app/backup/tests/backup_test_support.h"
#include "app/core/app_database.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

namespace brivane::backup_testing {

// Over `database` and the preferences in `values`, with `folder` as the support folder and its
// "backup" folder to work in, only the engine's own kept keys, no full-text tables to rebuild, the
// clock at 7 March 2026, 09:05, and a restart that only counts itself in `restarts`.
inline std::shared_ptr<BackupService> backupServiceOver(std::shared_ptr<AppDatabase> database,
                                                        std::shared_ptr<QMap<QString, QString>> values,
                                                        const QString& folder, int* restarts)
{
    auto service = std::make_shared<BackupService>();
    service->database = std::move(database);
    service->preferences = preferencesIn(std::move(values));
    service->supportDir = [folder] { return folder; };
    service->workDir = [folder] { return folder + QStringLiteral("/backup"); };
    service->keptKeys = keptPreferenceKeys({});
    service->restart = [restarts]() -> QCoro::Task<> {
        ++*restarts;
        co_return;
    };
    service->clock = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5)); };
    service->ftsRebuildStatements = [](const QSet<QString>&) { return QStringList(); };
    return service;
}

} // namespace brivane::backup_testing
