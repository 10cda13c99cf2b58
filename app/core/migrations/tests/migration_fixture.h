#pragma once

// Database files of older schema versions for the upgrade tests: built on the test's thread
// through a plain connection (no schema plan, foreign keys off), the version-1 file by hand
// and the others from the snapshots, then filled with a few rows of every table of their
// version; and descriptions of a file's schema and rows to compare before and after.

#include "app/core/tests/database_fixture.h"
#include "platform/sql/sql_worker_context.h"

#include <QMap>

#include <vector>

namespace brivane {
// Readable test output for results: the column names, then the rows.
inline void PrintTo(const SqlRows& rows, std::ostream* out)
{
    *out << '[' << rows.columns().join(QLatin1Char(',')).toStdString() << ']';
    for (const auto row : rows) {
        *out << " (";
        for (int c = 0; c < rows.columnCount(); ++c)
            *out << (c ? ", " : "") << row.value(c).debugText().toStdString();
        *out << ')';
    }
}
} // namespace brivane

namespace brivane::testing {

// A connection to a file that runs on the calling thread.
class RawFile {
public:
    explicit RawFile(const QString& path);

    void exec(const QString& sql) { context_.executeOnce(sql); }
    SqlRows select(const QString& sql, SqlArgs args = {}) { return context_.select(sql, args); }
    SqlValue scalar(const QString& sql, SqlArgs args = {});
    int userVersion() { return int(scalar(QStringLiteral("PRAGMA user_version")).toInteger()); }
    SqlWorkerContext& context() { return context_; }

private:
    SqlWorkerContext context_;
};

// Creates the schema of `version` (1 to 17) in an empty file and stores the version: version 1
// as an early release wrote it, later ones from their snapshot plus the full-text triggers of
// the current schema, which files of those versions also held.
void createFileAtVersion(RawFile& file, int version);
// A few rows in every table of `version`, naming only the columns of that version.
void fillRowsOfVersion(RawFile& file, int version);

// What two files must agree on after an upgrade.
struct SchemaFacts {
    QStringList entities;                          // "type name", sorted, SQLite's own included
    QMap<QString, QString> statements;             // index and trigger name -> SQL
    QMap<QString, QMap<QString, QString>> columns; // table -> column -> "type/notnull/default/pk"
    QMap<QString, QStringList> foreignKeys;        // table -> "from>table.to on delete", sorted
};
SchemaFacts schemaFactsOf(RawFile& file);

// Every row of every plain table, in rowid order, by column name.
using RowDump = QMap<QString, std::vector<QMap<QString, SqlValue>>>;
RowDump dumpRows(RawFile& file);

// The value an upgrade gives a column it adds to a row that existed before.
SqlValue defaultOfAddedColumn(const QString& table, const QString& column);

// The SQLite temporary folder of the whole test run (it is set once per process).
DatabaseLocations migrationLocationsIn(const QString& folder);

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path() const { return folder.path() + QStringLiteral("/varnelode.sqlite"); }
    std::shared_ptr<AppDatabase> openDatabase(const QString& in);
    std::shared_ptr<AppDatabase> openDatabase() { return openDatabase(folder.path()); }
    // Opens the app's database on the file, runs one statement and closes it again; gives the
    // failure of the opening, if any.
    std::optional<SqlException> openOnce();
    // The facts of a file that the app's database created new.
    SchemaFacts newFileFacts();
    QByteArray fileBytes() const;

    QTemporaryDir folder;
};

} // namespace brivane::testing
