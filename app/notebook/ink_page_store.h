#pragma once

// Where a page's edits are written. The controller hands every edit to its page's store one at
// a time, in edit order. An edit is one change set: it is written whole or not at all, so a
// failure can never leave a moved or partly erased stroke deleted in the database while the
// canvas still shows it.
//
//   SqlInkPageStore store(database);
//   co_await store.persistPageChanges(pageId, edit);   // throws; nothing of the edit written

#include "app/notebook/ink_edit.h"
#include "platform/sql/sql_database.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brivane {

class InkPageStore {
public:
    virtual ~InkPageStore() = default;
    // Deletes what the edit removes and writes what it adds (insert or update by id), strokes,
    // then text boxes, then images. Throws on failure, with nothing of the edit kept.
    virtual QCoro::Task<> persistPageChanges(QString pageId, InkEdit edit) = 0;
};

// The store over the app's database: the whole edit in one transaction.
class SqlInkPageStore final : public InkPageStore {
public:
    explicit SqlInkPageStore(std::shared_ptr<SqlDatabase> database)
        : database_(std::move(database))
    {
    }

    QCoro::Task<> persistPageChanges(QString pageId, InkEdit edit) override;

private:
    std::shared_ptr<SqlDatabase> database_;
};

} // namespace brivane
