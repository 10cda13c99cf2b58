#pragma once

// A fresh AppDatabase in a temporary data folder per test, and short helpers to run SQL on it.

#include "app/core/app_database.h"
#include "platform/sql/sql_error.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <ostream>

// Readable test output for Qt text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace brivane {
inline void PrintTo(const SqlValue& value, std::ostream* out)
{
    *out << value.debugText().toStdString();
}
} // namespace brivane

namespace brivane::testing {

inline DatabaseLocations locationsIn(const QString& folder)
{
    return DatabaseLocations{[folder] { return folder + QStringLiteral("/tmp"); }, [folder] { return folder; }};
}

// Builds a statement in a plain function, so that coroutine bodies co_await no expression with
// temporaries (g++ 12 mishandles those).
inline QCoro::Task<SqlExecResult> run(SqlExecutor& executor, const char* sql)
{
    return executor.customStatement(QString::fromUtf8(sql), SqlArgs{}, TableUpdates{});
}
inline QCoro::Task<SqlExecResult> deleteWhere(SqlExecutor& executor, const TableDef& table, const char* where)
{
    return executor.deleteWhere(table, QString::fromUtf8(where));
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("tmp"));
        db = openDatabase();
    }
    void TearDown() override
    {
        if (db)
            await(db->close());
    }

    std::shared_ptr<AppDatabase> openDatabase()
    {
        return std::make_shared<AppDatabase>(openDatabaseConnection(locationsIn(folder.path())));
    }
    QString databasePath() const { return folder.path() + QStringLiteral("/varnelode.sqlite"); }

    // Runs a statement and reports `updates` (none by default).
    SqlExecResult exec(const QString& sql, SqlArgs args = {}, TableUpdates updates = {})
    {
        return await(db->customStatement(sql, std::move(args), std::move(updates)));
    }
    SqlRows query(const QString& sql, SqlArgs args = {}) { return await(db->customSelect(sql, std::move(args))); }
    SqlValue scalar(const QString& sql, SqlArgs args = {})
    {
        const SqlRows rows = query(sql, std::move(args));
        return rows.isEmpty() ? SqlValue() : rows.at(0, 0);
    }
    qint64 count(const QString& table, const QString& where = {}, SqlArgs args = {})
    {
        QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return scalar(sql, std::move(args)).toInteger();
    }
    // Lets work that goes through the database come to rest without waiting any set time: each
    // round lets the queued events run, then sends a query behind whatever the database worker
    // was already asked (it answers in order). Work that is a chain of up to `rounds` reads and
    // writes, begun before, has ended when this returns; what did not happen by then will not
    // happen from those causes.
    void settleDatabase(int rounds = 6)
    {
        for (int i = 0; i < rounds; ++i) {
            drainEvents();
            query(QStringLiteral("SELECT 1"));
        }
        drainEvents();
    }
    // The failure of a statement that must fail.
    SqlException failureOf(const QString& sql, SqlArgs args = {})
    {
        try {
            exec(sql, std::move(args));
        } catch (const SqlException& e) {
            return e;
        }
        ADD_FAILURE() << "statement did not fail: " << sql.toStdString();
        return SqlException(SqlFailure::misuse, QStringLiteral("no failure"));
    }

    // A notebook "n1" with pages "p1" and "p2", the usual starting point.
    void addNotebookWithPages()
    {
        exec(
            QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'Physics', 0, 0)"));
        exec(QStringLiteral(
            "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'n1', 0, 'ruled')"));
        exec(QStringLiteral(
            "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p2', 'n1', 1, 'ruled')"));
    }
    void addStroke(const QString& id, const QString& page, const QString& tool = QStringLiteral("pen"))
    {
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                            "VALUES (?, ?, 0, ?, 0, 1.0, x'01')"),
             {id, page, tool});
    }

    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
};

} // namespace brivane::testing
