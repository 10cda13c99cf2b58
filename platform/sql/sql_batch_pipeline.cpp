#include "platform/sql/sql_batch_pipeline.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace brivane {

namespace {

QCoro::Task<> runPlain(SqlTransaction& tx, QString sql)
{
    auto running = tx.customStatement(std::move(sql), {}, {});
    co_await running;
}

} // namespace

QCoro::Task<> pipelinedBatches(SqlTransaction& tx, QString savepoint, qsizetype count, qsizetype chunk,
                               std::function<void(SqlBatch&, qsizetype begin, qsizetype end)> build)
{
    // The name is ours, never outside input; quoted all the same.
    const QString name = QLatin1Char('"') + savepoint + QLatin1Char('"');
    auto opening = runPlain(tx, QStringLiteral("SAVEPOINT ") + name);
    co_await opening;
    std::exception_ptr failure;
    std::vector<QCoro::Task<>> writes;
    const qsizetype step = std::max<qsizetype>(chunk, 1);
    // A builder that throws ends the building: what it added is rolled back with the rest.
    for (qsizetype begin = 0; begin < count && !failure; begin += step) {
        const qsizetype end = std::min(count, begin + step);
        writes.push_back(tx.batch([&build, &failure, begin, end](SqlBatch& batch) {
            try {
                build(batch, begin, end);
            } catch (...) {
                failure = std::current_exception();
            }
        }));
    }
    // Every batch handed over is awaited, whatever failed first: none may outlive this frame.
    for (QCoro::Task<>& write : writes) {
        try {
            co_await write;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!failure) {
        auto closing = runPlain(tx, QStringLiteral("RELEASE ") + name);
        co_await closing;
        co_return;
    }
    try {
        auto undoing = runPlain(tx, QStringLiteral("ROLLBACK TO ") + name);
        co_await undoing;
        auto closing = runPlain(tx, QStringLiteral("RELEASE ") + name);
        co_await closing;
    } catch (...) {
        // An error that ended the whole transaction took the savepoint with it; the caller
        // hears of the first failure, not of that.
    }
    std::rethrow_exception(failure);
}

} // namespace brivane
