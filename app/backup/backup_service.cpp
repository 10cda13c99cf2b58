/*
 * Assembles the BackupService from the app's providers, adding the real folders and clock, while
 * databaseFileName keeps its default.
 */
#include "app/backup/backup_service.h"

#include "app/backup/backup_paths.h"
#include "app/core/app_database_provider.h"

namespace brivane {

std::shared_ptr<BackupService> createBackupService(Ref& ref)
{
    auto service = std::make_shared<BackupService>();
    service->database = ref.watch(appDatabaseProvider);
    service->preferences = ref.watch(backupPreferencesProvider);
    // Both folders are functions, so each call asks for the data folder again instead of keeping a
    // path from creation time.
    service->supportDir = [] { return backupPathsFor().supportDir; };
    service->workDir = [] { return backupPathsFor().workDir; };
    service->keptKeys = keptPreferenceKeys(ref.watch(keptPreferenceKeysProvider));
    service->restart = ref.watch(restartFunctionProvider);
    service->ftsRebuildStatements = ref.watch(ftsRebuildStatementsProvider);
    service->clock = [] { return QDateTime::currentDateTime(); };
    return service;
}

} // namespace brivane
