/*
 * Answers what the schema looked like at one version and turns that answer into SQL text.
 * SchemaSnapshot checks the version once, then filters the shared definition lists by createdIn;
 * SnapshotTable filters the columns of one definition by addedIn. Both hand out pointers or
 * references into those static lists, so no definition is copied and results may outlive the
 * snapshot they came from. The free functions at the end only build statement text; running it is
 * left to the caller.
 */
#include "app/core/migrations/schema_snapshot.h"

#include "platform/sql/sql_error.h"

#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace brivane {

namespace {

QString quoted(const char* identifier)
{
    return QLatin1Char('"') + QString::fromUtf8(identifier) + QLatin1Char('"');
}

// Ignores versions: a table of a later version is found too, so each caller compares createdIn
// itself.
const SnapshotTableDef* findTable(QStringView name)
{
    for (const auto& def : snapshotTableDefs()) {
        if (name == QLatin1String(def.name))
            return &def;
    }
    return nullptr;
}

[[noreturn]] void missing(const char* what, QStringView name, int version)
{
    throw SqlException(SqlFailure::misuse,
                       QStringLiteral("Schema snapshot %1 has no %2 %3").arg(version).arg(what, name.toString()));
}

} // namespace

const char* snapshotTypeSql(SnapshotType type)
{
    switch (type) {
    case SnapshotType::text:
        return "TEXT";
    case SnapshotType::integer:
        return "INTEGER";
    case SnapshotType::real:
        return "REAL";
    case SnapshotType::blob:
        return "BLOB";
    }
    return "TEXT";
}

bool SnapshotColumn::nullable() const
{
    // Testing the start is enough to tell "NULL" from "NOT NULL", and a later "SET NULL" in a
    // reference does not count.
    return QLatin1String(constraint).startsWith(QLatin1String("NULL"));
}

QString SnapshotColumn::defaultSql() const
{
    // Defaults are one literal: a quoted text without quotes inside, or a number.
    static const QRegularExpression pattern(QStringLiteral(R"(\bDEFAULT ('[^']*'|[-0-9.]+))"));
    // Quotes stay in the capture: "NOT NULL DEFAULT 'solid'" gives 'solid' with its quotes. "NOT
    // NULL DEFAULT 0 CHECK (done IN (0, 1))" gives 0, as the number ends at the space.
    const auto match = pattern.match(QLatin1String(constraint));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool SnapshotColumn::autoIncrement() const
{
    return QLatin1String(constraint).contains(QLatin1String("AUTOINCREMENT"));
}

SnapshotTable::SnapshotTable(const SnapshotTableDef& def, int version)
    : def_(&def)
{
    // notebooks has five columns at version 3 and seven at 4, when cover and cover_asset_id join.
    for (const auto& column : def.columns) {
        if (column.addedIn <= version)
            columns_.push_back(&column);
    }
}

const SnapshotColumn* SnapshotTable::column(QStringView name) const
{
    for (const auto* column : columns_) {
        if (name == QLatin1String(column->name))
            return column;
    }
    return nullptr;
}

SchemaSnapshot::SchemaSnapshot(int version)
    : version_(version)
{
    if (version < kFirstSnapshotVersion || version > kLastSnapshotVersion)
        throw std::invalid_argument("no schema snapshot of version " + std::to_string(version));
}

bool SchemaSnapshot::hasTable(QStringView name) const
{
    const auto* def = findTable(name);
    return def && def->createdIn <= version_;
}

SnapshotTable SchemaSnapshot::table(QStringView name) const
{
    const auto* def = findTable(name);
    // An unknown name and a table of a later version fail with the same message.
    if (!def || def->createdIn > version_)
        missing("table", name, version_);
    return SnapshotTable(*def, version_);
}

const SnapshotStatementDef& SchemaSnapshot::statement(QStringView name) const
{
    for (const auto& def : snapshotStatementDefs()) {
        if (name == QLatin1String(def.name) && def.createdIn <= version_)
            return def;
    }
    missing("index or trigger", name, version_);
}

std::vector<SnapshotEntity> SchemaSnapshot::entities() const
{
    std::vector<SnapshotEntity> result;
    for (const auto& def : snapshotTableDefs()) {
        if (def.createdIn > version_)
            continue;
        const auto kind =
            def.kind == SnapshotTableKind::fullText ? SnapshotEntityKind::fullTextTable : SnapshotEntityKind::table;
        result.push_back(SnapshotEntity{kind, def.name, &def, nullptr});
    }
    // One pass per kind puts triggers after indexes whatever the order of the list; within a kind
    // the list order is kept.
    for (const auto wanted : {SnapshotEntityKind::index, SnapshotEntityKind::trigger}) {
        for (const auto& def : snapshotStatementDefs()) {
            if (def.kind == wanted && def.createdIn <= version_)
                result.push_back(SnapshotEntity{def.kind, def.name, nullptr, &def});
        }
    }
    return result;
}

QString snapshotColumnSql(const SnapshotColumn& column)
{
    QString sql = quoted(column.name) + QLatin1Char(' ') + QLatin1String(snapshotTypeSql(column.type));
    if (column.constraint && *column.constraint)
        sql += QLatin1Char(' ') + QString::fromUtf8(column.constraint);
    return sql;
}

QString snapshotCreateTableSql(const SnapshotTable& table)
{
    // The columns of a full-text table are named inside the module text, so columns() is not read
    // here.
    if (table.kind() == SnapshotTableKind::fullText) {
        return QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING %2;")
            .arg(quoted(table.name()), QString::fromUtf8(table.module()));
    }
    QStringList columns;
    for (const auto* column : table.columns())
        columns << snapshotColumnSql(*column);
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2")
                      .arg(quoted(table.name()), columns.join(QStringLiteral(", ")));
    // SQLite accepts table constraints only after the last column definition.
    if (table.tableConstraint())
        sql += QStringLiteral(", ") + QString::fromUtf8(table.tableConstraint());
    return sql + QStringLiteral(");");
}

QString snapshotAddColumnSql(const SnapshotTable& table, const SnapshotColumn& column)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(quoted(table.name()), snapshotColumnSql(column));
}

} // namespace brivane
