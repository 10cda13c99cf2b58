#include "app/core/database_closes.h"

#include "platform/async/task_chain.h"

#include <QCoreApplication>

#include <vector>

namespace brivane {

namespace {

QCoro::Task<> closeAndForget(std::shared_ptr<AppDatabase> database)
{
    try {
        auto close = database->close();
        co_await close;
    } catch (...) {
        // A failed close must never block the next start; it leaves the set all the same.
    }
    pendingDatabaseCloses().erase(database);
}

} // namespace

std::set<std::shared_ptr<AppDatabase>>& pendingDatabaseCloses()
{
    static std::set<std::shared_ptr<AppDatabase>> closes;
    return closes;
}

void closeDatabaseOnDispose(std::shared_ptr<AppDatabase> database)
{
    if (!database)
        return;
    pendingDatabaseCloses().insert(database);
    runDetached(closeAndForget(std::move(database)));
}

QCoro::Task<> awaitPendingDatabaseCloses()
{
    const std::vector<std::shared_ptr<AppDatabase>> closes(pendingDatabaseCloses().begin(),
                                                           pendingDatabaseCloses().end());
    for (const auto& database : closes) {
        try {
            auto close = database->close();
            co_await close;
        } catch (...) {
        }
    }
}

void settlePendingDatabaseCloses(int limitMs)
{
    turnEventLoopUntil([] { return pendingDatabaseCloses().empty(); }, limitMs);
    // What the last close's reply resumed may have queued work of its own.
    QCoreApplication::sendPostedEvents();
}

} // namespace brivane
