/*
 * Registers the settle and reload callbacks of open notebook views and runs a version restore
 * around them. The restore settles, restores and reloads strictly in that order, and an exception
 * in the first two steps ends it before the reload. Views may join or leave while callbacks run,
 * so both passes collect their targets first instead of calling out while walking the map.
 */
#include "app/library/open_notebook_views.h"

#include "app/library/notebook_versions.h"
#include "platform/providers/provider_container.h"

#include <vector>

namespace brivane {

int OpenNotebookViews::add(QString notebookId, View view)
{
    // Ids only count up and are not reused, so removing an id twice cannot hit a later view.
    const int id = nextId_++;
    views_.emplace(id, Entry{std::move(notebookId), std::move(view)});
    return id;
}

void OpenNotebookViews::remove(int id)
{
    views_.erase(id);
}

int OpenNotebookViews::count(const QString& notebookId) const
{
    int n = 0;
    for (const auto& [id, entry] : views_)
        n += entry.notebookId == notebookId ? 1 : 0;
    return n;
}

QCoro::Task<> OpenNotebookViews::settle(QString notebookId)
{
    std::vector<int> ids;
    for (const auto& [id, entry] : views_)
        if (entry.notebookId == notebookId)
            ids.push_back(id);
    for (const int id : ids) {
        // A view may close while an earlier one settles.
        const auto found = views_.find(id);
        // Calling an empty std::function throws, so a view without settle is skipped.
        if (found == views_.end() || !found->second.view.settle)
            continue;
        auto settling = found->second.view.settle();
        co_await settling;
    }
}

void OpenNotebookViews::reload(const QString& notebookId)
{
    std::vector<std::function<void()>> reloads;
    for (const auto& [id, entry] : views_)
        if (entry.notebookId == notebookId && entry.view.reload)
            reloads.push_back(entry.view.reload);
    for (const auto& reload : reloads)
        reload();
}

namespace {

// Holds both services by shared pointer in the coroutine's frame, so they stay alive across the
// waits.
QCoro::Task<> restoreInViews(std::shared_ptr<OpenNotebookViews> views, std::shared_ptr<NotebookVersionService> versions,
                             QString notebookId, QString versionId)
{
    auto settling = views->settle(notebookId);
    co_await settling;
    auto restoring = versions->restoreNotebookVersion(versionId);
    co_await restoring;
    views->reload(notebookId);
}

} // namespace

QCoro::Task<> restoreNotebookVersionInViews(ProviderContainer& scope, QString notebookId, QString versionId)
{
    // Read before the coroutine starts: the scope is not kept.
    return restoreInViews(scope.read(openNotebookViewsProvider), scope.read(notebookVersionServiceProvider),
                          std::move(notebookId), std::move(versionId));
}

} // namespace brivane
