/*
 * Reads and edits tags as SQL on the tags and notebook_tags tables. Rows read back pass through
 * TagRow and leave as TagItem. Finding or creating a tag is two statements inside a transaction,
 * while each other write is a single statement on its own. The coroutine methods copy the shared
 * database pointer into a local before they suspend, so the database stays alive until they resume
 * even if the repository is gone by then.
 */
#include "app/library/tag_repository.h"

#include "app/core/row_defaults.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"

namespace brivane {

namespace {

TagItem tagItemOf(const TagRow& row)
{
    return TagItem{row.id, row.name};
}

std::vector<TagItem> readTags(const SqlRows& rows)
{
    std::vector<TagItem> tags;
    tags.reserve(size_t(rows.size()));
    for (const SqlRow row : rows)
        tags.push_back(tagItemOf(TagRow::read(row)));
    return tags;
}

QCoro::Task<TagItem> findOrCreateIn(SqlTransaction& tx, QString name, QString newId)
{
    SqlArgs byName{name};
    // Names that only NOCASE confuses can exist (sync, older data); the oldest id wins steadily.
    auto select = tx.customSelect(
        QStringLiteral("SELECT * FROM tags WHERE name = ? COLLATE NOCASE ORDER BY id ASC LIMIT 1"), byName);
    const SqlRows found = co_await select;
    if (!found.isEmpty())
        co_return tagItemOf(TagRow::read(found[0]));
    // Built from the values about to be inserted, so the new tag is returned without reading the
    // row back.
    const TagItem tag{newId, name};
    const TagsCompanion row{.id = tag.id, .name = tag.name};
    auto insert = insertRow(tx, row);
    co_await insert;
    co_return tag;
}

} // namespace

TagRepository::TagRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids)
    : database_(std::move(database))
    , ids_(orRandomIds(std::move(ids)))
{
}

Stream<std::vector<TagItem>> TagRepository::watchTagList() const
{
    std::function<std::vector<TagItem>(const SqlRows&)> reader = readTags;
    // The order by id settles names that NOCASE sees as equal, which keeps the list from shuffling
    // between runs.
    return database_->watch<std::vector<TagItem>>(
        QStringLiteral("SELECT * FROM tags ORDER BY name COLLATE NOCASE ASC, id ASC"), {}, {QStringLiteral("tags")},
        std::move(reader));
}

QCoro::Task<TagItem> TagRepository::findOrCreateTag(QString name) const
{
    const QString trimmed = name.trimmed();
    // Drawn before the transaction starts; when the name is found, this id is simply dropped.
    const QString newId = ids_();
    auto database = database_;
    // Both strings are captured by value and passed by value again, so the inner coroutine owns
    // its copies and doesn't lean on the lambda.
    auto task =
        database->transaction([trimmed, newId](SqlTransaction& tx) { return findOrCreateIn(tx, trimmed, newId); });
    co_return co_await task;
}

QCoro::Task<> TagRepository::setNotebookTag(QString notebookId, QString tagId, bool linked) const
{
    auto database = database_;
    if (linked) {
        const NotebookTagsCompanion link{.notebookId = std::move(notebookId), .tagId = std::move(tagId)};
        auto insert = insertRow(*database, link, InsertMode::insertOrIgnore);
        co_await insert;
    } else {
        SqlArgs both{std::move(notebookId), std::move(tagId)};
        auto remove =
            database->deleteWhere(NotebookTagRow::table(), QStringLiteral("notebook_id = ? AND tag_id = ?"), both);
        co_await remove;
    }
}

QCoro::Task<> TagRepository::renameTag(QString id, QString name) const
{
    const TagsCompanion edit{.name = name.trimmed()};
    SqlArgs byId{std::move(id)};
    auto database = database_;
    // An id that no row has updates nothing and raises no error.
    auto update = updateRows(*database, edit, QStringLiteral("id = ?"), std::move(byId));
    co_await update;
}

QCoro::Task<> TagRepository::deleteTag(QString id) const
{
    SqlArgs byId{std::move(id)};
    auto database = database_;
    auto remove = database->deleteWhere(TagRow::table(), QStringLiteral("id = ?"), byId);
    co_await remove;
}

} // namespace brivane
