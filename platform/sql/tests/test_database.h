/*
 * Three static table definitions and a trigger form one entity list, which TestDatabase uses both
 * to create the schema and to report it through schemaEntities(). SqlTest opens that database on a
 * file in a temporary folder, and its helpers wait for each task with await(). The free functions
 * return the task instead, for tests written as coroutines.
 */
#pragma once

// A small database for the layer's tests: parents, children that cascade, a log table, and a
// trigger that copies every new parent into the log.

#include "platform/sql/sql_database.h"
#include "platform/testing/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup. QString lives in the global namespace, so
// the function must too; inside brivane::testing it would not be found.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace brivane::testing {

inline const TableDef& parentTable()
{
    // A function-local static has one address for the whole run, which testEntities() relies on
    // when it stores a pointer to it.
    static const TableDef table{"parent",
                                "ParentRow",
                                "ParentCompanion",
                                TableKind::plain,
                                {{"id", ColumnKind::text}, {"name", ColumnKind::text, true}},
                                {"id"}};
    return table;
}

inline const TableDef& childTable()
{
    static const TableDef table{
        "child",
        "ChildRow",
        "ChildCompanion",
        TableKind::plain,
        {{"id", ColumnKind::text},
         {"parent_id", ColumnKind::text, false, nullptr, nullptr, ForeignKey{"parent", "id", OnDelete::cascade}}},
        {"id"}};
    return table;
}

inline const TableDef& logTable()
{
    // The trigger fills n alone, so a row has to be valid without a value for `at`.
    static const TableDef table{
        "log", "LogRow", nullptr, TableKind::plain, {{"n", ColumnKind::text}, {"at", ColumnKind::dateTime, true}}, {}};
    return table;
}

inline const std::vector<SchemaEntity>& testEntities()
{
    // List order is creation order. SQLite refuses a trigger on a table that does not exist, so
    // parent must come before parent_log. Inserting a parent with id 'a' then logs 'parent a'.
    static const std::vector<SchemaEntity> entities{
        {SchemaEntityKind::table, "parent", &parentTable()},
        {SchemaEntityKind::table, "child", &childTable()},
        {SchemaEntityKind::table, "log", &logTable()},
        {SchemaEntityKind::trigger, "parent_log", nullptr,
         "CREATE TRIGGER parent_log AFTER INSERT ON parent BEGIN INSERT INTO log (n) VALUES ('parent ' || new.id);END",
         "parent", UpdateKind::insert, "log"},
    };
    return entities;
}

class TestDatabase final : public SqlDatabase {
public:
    // A test can pass its own strategy and version, for example to reopen the same file under a
    // higher version.
    explicit TestDatabase(std::shared_ptr<SqlConnection> connection, MigrationStrategy strategy = defaultStrategy(),
                          int version = 3)
        : SqlDatabase(std::move(connection))
        , strategy_(std::move(strategy))
        , version_(version)
    {
        // These rules restate by hand what the foreign key and the trigger do: deleting from
        // parent also deletes from child, and inserting into parent also inserts into log. A
        // change to either must be made here as well.
        rules_ = {{"parent", UpdateKind::delete_, {{"child", UpdateKind::delete_}}},
                  {"parent", UpdateKind::insert, {{"log", UpdateKind::insert}}}};
    }

    static MigrationStrategy defaultStrategy()
    {
        MigrationStrategy strategy;
        strategy.onCreate = [](SqlMigrator& migrator) {
            for (const auto& entity : testEntities())
                migrator.create(entity);
        };
        // SQLite holds this setting per connection and not in the file, so it belongs to opening
        // rather than to onCreate. With it off, deleting a parent would leave its children behind.
        strategy.beforeOpen = [](SqlMigrator& migrator, const OpeningDetails&) {
            migrator.execute("PRAGMA foreign_keys = ON");
        };
        return strategy;
    }

    int schemaVersion() const override { return version_; }

protected:
    MigrationStrategy createMigrationStrategy() const override { return strategy_; }
    const std::vector<TableUpdateRule>& tableUpdateRules() const override { return rules_; }
    std::vector<const SchemaEntity*> schemaEntities() const override
    {
        // The pointers refer to the static list, so they outlive the returned vector and the
        // database.
        std::vector<const SchemaEntity*> list;
        for (const auto& entity : testEntities())
            list.push_back(&entity);
        return list;
    }

private:
    MigrationStrategy strategy_;
    int version_;
    std::vector<TableUpdateRule> rules_;
};

// Plain functions that build a statement's arguments, so that coroutine bodies co_await no
// expression with temporaries (g++ 12 mishandles those).
inline QCoro::Task<SqlExecResult> run(SqlExecutor& executor, const char* sql)
{
    return executor.customStatement(QString::fromUtf8(sql), SqlArgs{}, TableUpdates{});
}
inline QCoro::Task<SqlRows> select(SqlExecutor& executor, const char* sql)
{
    return executor.customSelect(QString::fromUtf8(sql), SqlArgs{});
}
inline QCoro::Task<SqlExecResult> insertParent(SqlExecutor& executor, const char* id)
{
    return executor.insert(parentTable(), ColumnValues{{"id", id}});
}

class SqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp() with db still null, which is why TearDown() checks it.
        ASSERT_TRUE(folder.isValid());
        db = open();
    }
    void TearDown() override
    {
        if (db)
            await(db->close());
    }
    QString path() const { return folder.path() + "/test.sqlite"; }
    std::shared_ptr<TestDatabase> open(MigrationStrategy strategy = TestDatabase::defaultStrategy(), int version = 3)
    {
        // Each call makes a new connection to the same file, so a second database sees what an
        // earlier one stored.
        return std::make_shared<TestDatabase>(SqlConnection::forFile({path(), 1000}), std::move(strategy), version);
    }
    SqlRows query(const QString& sql, SqlArgs args = {}) { return await(db->customSelect(sql, std::move(args))); }
    QStringList column(const QString& sql)
    {
        QStringList values;
        for (const auto row : query(sql))
            values << row.value(0).toText();
        return values;
    }
    void exec(const QString& sql, SqlArgs args = {}, TableUpdates updates = {})
    {
        await(db->customStatement(sql, std::move(args), std::move(updates)));
    }

    // Declared before db so that it is destroyed after it: the folder must not be removed while
    // the database object still exists.
    QTemporaryDir folder;
    std::shared_ptr<TestDatabase> db;
};

} // namespace brivane::testing
