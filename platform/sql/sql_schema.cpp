/*
 * Turns table descriptions and typed column values into SQL text. One half writes the CREATE
 * statements of the schema; the other builds insert, update and delete statements, each carrying
 * its SQL, its arguments in placeholder order and the table changes to report. Inserts and updates
 * check their column names against the table before any text is built. Insert text is kept in a
 * small per-thread cache, so repeated writes of the same shape skip both the check and the
 * building.
 */
#include "platform/sql/sql_schema.h"

#include "platform/sql/sql_error.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace brivane {

namespace {

// The double quotes make SQLite read the name as an identifier even when it is also a keyword.
QString quoted(const char* identifier)
{
    return QLatin1Char('"') + QString::fromUtf8(identifier) + QLatin1Char('"');
}

const char* onDeleteSql(OnDelete action)
{
    switch (action) {
    case OnDelete::cascade:
        return " ON DELETE CASCADE";
    case OnDelete::setNull:
        return " ON DELETE SET NULL";
    // No clause is needed, since NO ACTION is what SQLite does without one.
    case OnDelete::noAction:
        break;
    }
    return "";
}

void checkColumns(const TableDef& table, const ColumnValues& values)
{
    // Without a column the SET list or the column list would be empty, which is not valid SQL.
    if (values.empty())
        throw SqlException(SqlFailure::misuse, QStringLiteral("A write to %1 names no column").arg(table.name));
    for (const auto& value : values) {
        // Every table is a rowid table, so a write may name the implicit row id.
        if (std::strcmp(value.column, "rowid") == 0)
            continue;
        if (!table.column(QString::fromUtf8(value.column)))
            throw SqlException(SqlFailure::misuse,
                               QStringLiteral("Table %1 has no column %2").arg(table.name, value.column));
    }
}

} // namespace

// The pointer leads into this table's own column list, so it is good only as long as that list;
// null means no such column.
const ColumnDef* TableDef::column(const QString& wanted) const
{
    for (const auto& c : columns) {
        if (wanted == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

bool TableDef::isKeyColumn(const QString& wanted) const
{
    for (const char* key : primaryKey) {
        if (wanted == QLatin1String(key))
            return true;
    }
    return false;
}

const char* sqlTypeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::text:
        return "TEXT";
    // SQLite has no boolean or date type, so these kinds share INTEGER.
    case ColumnKind::integer:
    case ColumnKind::boolean:
    case ColumnKind::dateTime:
        return "INTEGER";
    case ColumnKind::real:
        return "REAL";
    case ColumnKind::bytes:
        return "BLOB";
    }
    return "TEXT";
}

QString columnDefinitionSql(const ColumnDef& column)
{
    QString sql = quoted(column.name) + QLatin1Char(' ') + QLatin1String(sqlTypeOf(column.kind));
    sql += column.nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL");
    // The default goes in as SQL text, so a string default must bring its own quotes.
    if (column.defaultSql)
        sql += QLatin1String(" DEFAULT ") + QString::fromUtf8(column.defaultSql);
    if (column.constraint)
        sql += QLatin1Char(' ') + QString::fromUtf8(column.constraint);
    if (column.references.table) {
        sql += QStringLiteral(" REFERENCES %1 (%2)").arg(column.references.table, column.references.column);
        sql += QLatin1String(onDeleteSql(column.references.onDelete));
    }
    // Every boolean column accepts only 0 and 1.
    if (column.kind == ColumnKind::boolean)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(column.name));
    return sql;
}

QString createTableSql(const TableDef& table)
{
    if (table.kind == TableKind::fullText) {
        // The module text supplies everything after USING; the column list and the key of the
        // table description are not used here.
        return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING %2;")
            .arg(quoted(table.name), QString::fromUtf8(table.module));
    }
    QStringList parts;
    for (const auto& column : table.columns)
        parts << columnDefinitionSql(column);
    // With keyOnColumn set no table-level clause is written, so the key has to come from the
    // column's own constraint text. Otherwise a key on a and b gives PRIMARY KEY ("a", "b").
    if (!table.keyOnColumn && !table.primaryKey.empty()) {
        QStringList keys;
        for (const char* key : table.primaryKey)
            keys << quoted(key);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
        .arg(quoted(table.name), parts.join(QStringLiteral(", ")));
}

QString createEntitySql(const SchemaEntity& entity)
{
    switch (entity.kind) {
    case SchemaEntityKind::table:
    case SchemaEntityKind::fullTextTable:
        return createTableSql(*entity.table);
    case SchemaEntityKind::index:
    case SchemaEntityKind::trigger:
        return QString::fromUtf8(entity.sql);
    }
    return {};
}

// Collects the targets of foreign keys, not the tables that hold them: if pages refers to
// notebooks, the result has notebooks. This is the kind of set insertStatement takes to refuse a
// replace.
std::set<QString> referencedTables(const std::vector<const SchemaEntity*>& entities)
{
    std::set<QString> result;
    for (const auto* entity : entities) {
        if (entity->kind != SchemaEntityKind::table)
            continue;
        for (const auto& column : entity->table->columns) {
            if (column.references.table)
                result.insert(QString::fromUtf8(column.references.table));
        }
    }
    return result;
}

namespace {

QString insertSql(const TableDef& table, const ColumnValues& values, InsertMode mode)
{
    QString sql;
    // A rough size to avoid regrowth, not a limit: 3 columns reserve 64 + 3 * 24 = 136 characters.
    sql.reserve(64 + int(values.size()) * 24);
    switch (mode) {
    case InsertMode::insert:
    case InsertMode::upsert:
        sql += QLatin1String("INSERT INTO ");
        break;
    case InsertMode::insertOrIgnore:
        sql += QLatin1String("INSERT OR IGNORE INTO ");
        break;
    case InsertMode::insertOrReplace:
        sql += QLatin1String("INSERT OR REPLACE INTO ");
        break;
    }
    sql += quoted(table.name) + QLatin1String(" (");
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            sql += QLatin1String(", ");
        sql += quoted(values[i].column);
    }
    sql += QLatin1String(") VALUES (");
    // One placeholder per value, in the order of the column list; insertStatement must push its
    // arguments in that same order.
    for (size_t i = 0; i < values.size(); ++i)
        sql += i ? QLatin1String(", ?") : QLatin1String("?");
    sql += QLatin1Char(')');
    if (mode == InsertMode::upsert) {
        // ON CONFLICT needs the key columns as its target.
        if (table.primaryKey.empty())
            throw SqlException(SqlFailure::misuse,
                               QStringLiteral("Table %1 has no key to upsert on").arg(QString::fromUtf8(table.name)));
        QStringList keys;
        for (const char* key : table.primaryKey)
            keys << quoted(key);
        QStringList sets;
        // Key columns are left out because they already match on a conflict. Writing id and title
        // with key id gives ON CONFLICT ("id") DO UPDATE SET "title" = excluded."title", where
        // excluded is the row that could not be inserted.
        for (const auto& value : values) {
            if (!table.isKeyColumn(QString::fromUtf8(value.column)))
                sets << QStringLiteral("%1 = excluded.%1").arg(quoted(value.column));
        }
        sql += QStringLiteral(" ON CONFLICT (%1) ").arg(keys.join(QStringLiteral(", ")));
        // A write that names only key columns has nothing to update, and an empty SET list would
        // be a syntax error.
        sql += sets.isEmpty() ? QStringLiteral("DO NOTHING")
                              : QLatin1String("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    }
    return sql;
}

// The text of the last few inserts built on this thread. A batch writes many rows of one table
// with the same columns, and building and checking that text again for each row cost more than
// the row's own write. Names are compared by content: a caller may pass names it built itself.
class InsertSqlCache {
public:
    // The pointer leads into an entry that a later add may overwrite, so the caller copies the
    // text at once.
    const QString* find(const TableDef& table, const ColumnValues& values, InsertMode mode) const
    {
        for (const Entry& entry : entries_)
            if (entry.matches(table, values, mode))
                return &entry.sql;
        return nullptr;
    }
    void add(const TableDef& table, const ColumnValues& values, InsertMode mode, QString sql)
    {
        // Entries are replaced in turn: the ninth add overwrites the first, however often that one
        // was found.
        Entry& entry = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        entry.table = &table;
        // The names are copied because the caller's strings may be gone by the next lookup. The
        // table pointer is only compared, never followed.
        entry.name = table.name;
        entry.mode = mode;
        entry.columns.clear();
        for (const auto& value : values)
            entry.columns.emplace_back(value.column);
        entry.sql = std::move(sql);
    }

private:
    struct Entry {
        const TableDef* table = nullptr;
        std::string name;
        InsertMode mode = InsertMode::insert;
        std::vector<std::string> columns;
        QString sql;

        // The name is compared besides the address, since another table description may later live
        // at the same address. Column order counts: (id, title) and (title, id) are different
        // entries, as their placeholders differ. An unused entry has a null table and matches
        // nothing.
        bool matches(const TableDef& other, const ColumnValues& values, InsertMode otherMode) const
        {
            if (table != &other || mode != otherMode || columns.size() != values.size() || name != other.name)
                return false;
            for (size_t i = 0; i < values.size(); ++i)
                if (columns[i] != values[i].column)
                    return false;
            return true;
        }
    };
    std::array<Entry, 8> entries_;
    size_t next_ = 0;
};

} // namespace

SqlStatement insertStatement(const TableDef& table, ColumnValues values, InsertMode mode,
                             const std::set<QString>& referenced)
{
    const QString name = QString::fromUtf8(table.name);
    // Tested before the cache lookup, because the set of referenced tables is not part of the
    // cache key.
    if (mode == InsertMode::insertOrReplace && referenced.count(name)) {
        throw SqlException(SqlFailure::misuse,
                           QStringLiteral("INSERT OR REPLACE on %1 would delete the rows that reference it; "
                                          "use an upsert")
                               .arg(name));
    }
    // One cache per thread, so lookups and adds need no lock.
    thread_local InsertSqlCache cache;
    SqlStatement statement;
    if (const QString* known = cache.find(table, values, mode)) {
        statement.sql = *known;
    } else {
        // Both the check and the building may throw, and they run before add. A refused write
        // therefore leaves no entry and is refused again next time, while a hit can skip the
        // check.
        checkColumns(table, values);
        statement.sql = insertSql(table, values, mode);
        cache.add(table, values, mode, statement.sql);
    }
    // The values are moved out only now; the column names stay in place, and the arguments follow
    // the order of the placeholders.
    statement.args.reserve(values.size());
    for (auto& value : values)
        statement.args.push_back(std::move(value.value));
    // A replace deletes the old row first, which counts as a delete for the watchers.
    statement.updates.insert({name, UpdateKind::insert});
    // Whether the row is inserted or updated is known only when the statement runs, so both are
    // reported.
    if (mode == InsertMode::upsert)
        statement.updates.insert({name, UpdateKind::update});
    if (mode == InsertMode::insertOrReplace)
        statement.updates.insert({name, UpdateKind::delete_});
    return statement;
}

SqlStatement updateStatement(const TableDef& table, ColumnValues values, const QString& where, SqlArgs whereArgs)
{
    checkColumns(table, values);
    SqlStatement statement;
    QStringList sets;
    // The SET arguments go in first because their placeholders come first in the text. With two
    // columns and one condition, the condition's value is the third argument.
    for (auto& value : values) {
        sets << quoted(value.column) + QLatin1String(" = ?");
        statement.args.push_back(std::move(value.value));
    }
    statement.sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table.name), sets.join(QStringLiteral(", ")));
    // An empty condition means every row of the table. The condition is put in as SQL text, so its
    // values belong in whereArgs.
    if (!where.isEmpty())
        statement.sql += QLatin1String(" WHERE ") + where;
    for (auto& arg : whereArgs)
        statement.args.push_back(std::move(arg));
    statement.updates.insert({QString::fromUtf8(table.name), UpdateKind::update});
    return statement;
}

SqlStatement deleteStatement(const TableDef& table, const QString& where, SqlArgs whereArgs)
{
    SqlStatement statement;
    statement.sql = QStringLiteral("DELETE FROM %1").arg(quoted(table.name));
    // As with updates, an empty condition covers the whole table.
    if (!where.isEmpty())
        statement.sql += QLatin1String(" WHERE ") + where;
    // The condition holds the only placeholders here, so its arguments are the whole list.
    statement.args = std::move(whereArgs);
    statement.updates.insert({QString::fromUtf8(table.name), UpdateKind::delete_});
    return statement;
}

} // namespace brivane
