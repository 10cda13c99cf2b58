#pragma once

// Many writes of one transaction in batches that the worker runs while the next is built: a pull
// of hundreds of rows spends about as long reading their payloads as SQLite spends writing them,
// and one batch holding them all leaves the two to take turns.
//
//   co_await pipelinedBatches(tx, u"planner_page", ids.size(), 100,
//                             [&](SqlBatch& batch, qsizetype begin, qsizetype end) { ... });
//
// The writes stand or fall together: they run inside the savepoint `savepoint`, which a refused
// batch, or a builder that throws, rolls back entirely before the first failure is rethrown.

#include "platform/sql/sql_database.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brivane {

// Calls `build` for the items [begin, end) of [0, count) in steps of `chunk`, each step's writes
// handed to the worker as a batch of its own as soon as they are built. Each builder runs before
// the call that hands it over returns, so it may refer to the caller's locals.
QCoro::Task<> pipelinedBatches(SqlTransaction& tx, QString savepoint, qsizetype count, qsizetype chunk,
                               std::function<void(SqlBatch&, qsizetype begin, qsizetype end)> build);

} // namespace brivane
