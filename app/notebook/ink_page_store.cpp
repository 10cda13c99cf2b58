#include "app/notebook/ink_page_store.h"

#include "app/core/rows/typed_writes.h"

#include <QSet>

namespace brivane {

namespace {

// Ids that the edit removes and does not add back: those rows are deleted. A changed element
// (removed and added under one id) is overwritten in place instead, so rows that point at it
// (a stroke's audio link) survive the change.
template <class Ptr>
QStringList idsGone(const std::vector<Ptr>& removed, const std::vector<Ptr>& added)
{
    QSet<QString> kept;
    for (const auto& element : added)
        kept.insert(element->id);
    QStringList gone;
    for (const auto& element : removed) {
        if (!kept.contains(element->id))
            gone.push_back(element->id);
    }
    return gone;
}

QCoro::Task<> deleteIds(SqlTransaction& tx, const TableDef& table, QStringList ids)
{
    for (const QString& id : ids) {
        SqlArgs args{SqlValue(id)};
        auto task = tx.deleteWhere(table, QStringLiteral("id = ?"), std::move(args));
        co_await task;
    }
}

QCoro::Task<> writeEdit(SqlTransaction& tx, QString pageId, InkEdit edit)
{
    co_await deleteIds(tx, StrokeRow::table(), idsGone(edit.strokesRemoved, edit.strokesAdded));
    for (const StrokePtr& stroke : edit.strokesAdded) {
        StrokeRow row = strokeToRow(*stroke);
        row.pageId = pageId;
        co_await insertRow(tx, std::move(row), InsertMode::upsert);
        if (std::optional<StrokeAudioRow> audio = strokeAudioRowOf(*stroke))
            co_await insertRow(tx, std::move(*audio), InsertMode::insertOrReplace);
    }
    co_await deleteIds(tx, PageTextRow::table(), idsGone(edit.textBoxesRemoved, edit.textBoxesAdded));
    for (const TextBoxPtr& box : edit.textBoxesAdded) {
        PageTextRow row = textBoxToRow(*box);
        row.pageId = pageId;
        co_await insertRow(tx, std::move(row), InsertMode::upsert);
    }
    co_await deleteIds(tx, PageImageRow::table(), idsGone(edit.imagesRemoved, edit.imagesAdded));
    for (const ImagePtr& image : edit.imagesAdded) {
        PageImageRow row = imageToRow(*image);
        row.pageId = pageId;
        co_await insertRow(tx, std::move(row), InsertMode::upsert);
    }
}

} // namespace

QCoro::Task<> SqlInkPageStore::persistPageChanges(QString pageId, InkEdit edit)
{
    std::shared_ptr<SqlDatabase> database = database_;
    // Not a coroutine lambda: the frame of writeEdit owns copies of what it needs.
    auto body = [pageId, edit](SqlTransaction& tx) -> QCoro::Task<> { return writeEdit(tx, pageId, edit); };
    co_await database->transaction(std::move(body));
}

} // namespace brivane
