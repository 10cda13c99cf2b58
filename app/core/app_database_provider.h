#pragma once

// The container's provider of the one AppDatabase. It lives as long as its container; when the
// container goes, the database's close starts and is recorded in pendingDatabaseCloses.

#include "app/core/app_database.h"
#include "app/core/database_closes.h"
#include "platform/providers/provider.h"

#include <memory>

namespace brivane {

// Body of appDatabaseProvider: a connection that opens on first use, the database over it, and
// its close registered as the provider's disposal.
inline std::shared_ptr<AppDatabase> createAppDatabase(Ref& ref)
{
    auto database = std::make_shared<AppDatabase>(openDatabaseConnection());
    ref.onDispose([database] { closeDatabaseOnDispose(database); });
    return database;
}

inline const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider{createAppDatabase, KeepAlive::yes,
                                                                        "appDatabase"};

} // namespace brivane
