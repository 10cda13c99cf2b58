#pragma once

// Closes of the database that have started and not finished, process-wide. A container's
// disposal starts the close of its database and records it here; each start-up awaits every
// recorded close before it touches the database files (a staged restore) or opens them again.

#include "app/core/app_database.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <set>

namespace brivane {

// The closes in progress, each named by its database (kept alive until its close completes).
// Touched only on the UI thread.
std::set<std::shared_ptr<AppDatabase>>& pendingDatabaseCloses();

// Starts closing `database` (its watched queries end, then the connection and its worker),
// records it in pendingDatabaseCloses until the close completes (successfully or not). Nothing
// waits here and an error of the close is not reported.
void closeDatabaseOnDispose(std::shared_ptr<AppDatabase> database);

// Waits for every close pending when it starts, one after another; their errors are ignored.
QCoro::Task<> awaitPendingDatabaseCloses();

// For the end of the process, once the event loop has ended: turns the loop here until every
// pending close has completed, or `limitMs` has passed, so that a stuck database cannot hold the
// exit.
void settlePendingDatabaseCloses(int limitMs);

} // namespace brivane
