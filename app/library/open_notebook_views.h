#pragma once

// The notebooks open in editors, so that a change made to a notebook from outside its editor
// (restoring one of its versions) reaches every view of it. An editor joins while it follows
// its notebook: `settle` writes what it holds (the text being typed, the pending saves) and
// `reload` reads the notebook's pages again, starting a new undo history.
//
//   auto views = container.read(openNotebookViewsProvider);
//   const int id = views->add(notebookId, {settle, reload}); ... views->remove(id);
//   co_await restoreNotebookVersionInViews(container, notebookId, versionId);

#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace brivane {

class ProviderContainer;

class OpenNotebookViews {
public:
    struct View {
        std::function<QCoro::Task<>()> settle;
        std::function<void()> reload;
    };

    // An id for remove().
    int add(QString notebookId, View view);
    void remove(int id);
    int count(const QString& notebookId) const;

    // Settles every view of the notebook, one after the other; a view removed meanwhile is
    // skipped. Failures pass to the caller.
    QCoro::Task<> settle(QString notebookId);
    // Tells every view of the notebook to read it again.
    void reload(const QString& notebookId);

private:
    struct Entry {
        QString notebookId;
        View view;
    };
    std::map<int, Entry> views_;
    int nextId_ = 1;
};

inline const Provider<std::shared_ptr<OpenNotebookViews>> openNotebookViewsProvider{
    [](Ref&) { return std::make_shared<OpenNotebookViews>(); }, KeepAlive::yes, "openNotebookViews"};

// Restores the version into its notebook: first every open view of the notebook writes what it
// holds (so the snapshot the restore keeps of the present content is whole), then the restore,
// then every open view reloads from the restored rows. A failed restore reloads nothing and
// passes its error on.
QCoro::Task<> restoreNotebookVersionInViews(ProviderContainer& scope, QString notebookId, QString versionId);

} // namespace brivane
