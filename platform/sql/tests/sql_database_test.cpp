// The worker serves requests in order; transactions hold it; batches and transactions are
// atomic and report their updates once; errors reach the caller with SQLite's code.

#include "platform/sql/sql_batch_pipeline.h"
#include "platform/sql/tests/test_database.h"

#include <QCoro/QCoroTimer>

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace brivane::testing {
namespace {

using namespace std::chrono_literals;

// QCoro tasks start running when they are called, so filling the vector sends all 200 inserts
// before the first await. Awaiting each one inside the first loop would keep a single request
// under way and say nothing about their order.
TEST_F(SqlTest, RequestsRunInTheOrderTheyWereSent)
{
    std::vector<QCoro::Task<SqlExecResult>> pending;
    for (int i = 0; i < 200; ++i)
        pending.push_back(db->customStatement("INSERT INTO log (n) VALUES (?)", {QString::number(i)}, {}));
    for (auto& task : pending)
        await(std::move(task));
    QStringList expected;
    for (int i = 0; i < 200; ++i)
        expected << QString::number(i);
    // The table's rowids grow with each insert, so this order is the one in which the statements
    // ran, not the one in which their results were awaited.
    EXPECT_EQ(column("SELECT n FROM log ORDER BY rowid"), expected);
}

TEST_F(SqlTest, TransactionHoldsTheWorkerUntilItEnds)
{
    // The body captures nothing, so resuming it after the sleep does not depend on the closure
    // object still being there.
    auto transaction = db->transaction([](SqlTransaction& tx) -> QCoro::Task<> {
        co_await run(tx, "INSERT INTO log (n) VALUES ('tx 1')");
        co_await QCoro::sleepFor(60ms); // the UI thread goes on meanwhile
        co_await run(tx, "INSERT INTO log (n) VALUES ('tx 2')");
    });
    // Sent while the transaction is running: served after it.
    auto outside = db->customStatement("INSERT INTO log (n) VALUES ('outside')", {}, {});
    await(std::move(transaction));
    await(std::move(outside));
    // If the pause let other requests in, 'outside' would come before 'tx 2', because it is sent
    // before the body can resume.
    EXPECT_EQ(column("SELECT n FROM log ORDER BY rowid"), QStringList({"tx 1", "tx 2", "outside"}));
}

TEST_F(SqlTest, TransactionGivesItsResultAndRollsBackOnError)
{
    const int answer = await(db->transaction([](SqlTransaction& tx) -> QCoro::Task<int> {
        co_await insertParent(tx, "a");
        // The count sees the row inserted just above in the same open transaction, so it gives 1,
        // and 1 + 41 is the 42 expected below.
        const SqlRows rows = co_await select(tx, "SELECT count(*) FROM parent");
        co_return int(rows.at(0, 0).toInteger()) + 41;
    }));
    EXPECT_EQ(answer, 42);

    // A SQL error and an exception of the body both undo everything and reach the caller.
    try {
        await(db->transaction([](SqlTransaction& tx) -> QCoro::Task<> {
            // This insert succeeds, which gives the rollback something to undo; the next one
            // clashes with the 'a' committed by the first transaction.
            co_await insertParent(tx, "b");
            co_await insertParent(tx, "a");
        }));
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const SqlException& e) {
        // This is SQLite's extended result code. The primary code, SQLITE_CONSTRAINT, would be the
        // same for a key clash and a broken foreign key.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    // An exception that has nothing to do with SQL must come out with its own type, after the
    // insert of 'c' has been undone.
    EXPECT_THROW(await(db->transaction([](SqlTransaction& tx) -> QCoro::Task<> {
                     co_await insertParent(tx, "c");
                     throw std::logic_error("no");
                 })),
                 std::logic_error);
    // Neither 'b' nor 'c' is left, though each was inserted before its transaction failed.
    EXPECT_EQ(column("SELECT id FROM parent"), QStringList({"a"}));
    // The worker is free again.
    EXPECT_NO_THROW(exec("INSERT INTO parent (id) VALUES ('d')"));
}

TEST_F(SqlTest, BatchIsAtomicAndReportsItsUpdatesOnce)
{
    // Declared before the subscription, and so destroyed after it, because the listener writes to
    // it by reference.
    std::vector<TableUpdates> seen;
    auto subscription = db->tableUpdates().listen([&](const TableUpdates& u) { seen.push_back(u); });
    await(db->batch([](SqlBatch& batch) {
        batch.insert(parentTable(), {{"id", "p"}, {"name", "P"}});
        batch.insert(childTable(), {{"id", "c1"}, {"parent_id", "p"}});
        batch.insert(childTable(), {{"id", "c2"}, {"parent_id", "p"}});
    }));
    ASSERT_EQ(seen.size(), 1u);
    // The two child inserts become one entry because TableUpdates is a set. The batch never names
    // log: that entry is added by widening the insert into parent.
    EXPECT_EQ(
        seen[0],
        (TableUpdates{{"parent", UpdateKind::insert}, {"child", UpdateKind::insert}, {"log", UpdateKind::insert}}));

    try {
        await(db->batch([](SqlBatch& batch) {
            // A valid row goes first, so that finding no c3 afterwards shows a rollback and not
            // merely a batch that stopped at the bad row.
            batch.insert(childTable(), {{"id", "c3"}, {"parent_id", "p"}});
            batch.insert(childTable(), {{"id", "c4"}, {"parent_id", "missing"}});
        }));
        ADD_FAILURE() << "foreign key not enforced";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    EXPECT_EQ(column("SELECT id FROM child ORDER BY id"), QStringList({"c1", "c2"}));
    // Still the one report from the first batch: a batch that was rolled back changed nothing and
    // so announces nothing.
    EXPECT_EQ(seen.size(), 1u);

    // Inside a transaction a failing batch undoes only itself.
    await(db->transaction([](SqlTransaction& tx) -> QCoro::Task<> {
        co_await insertParent(tx, "q");
        std::function<void(SqlBatch&)> build = [](SqlBatch& batch) {
            batch.insert(childTable(), {{"id", "c5"}, {"parent_id", "q"}});
            batch.insert(childTable(), {{"id", "c6"}, {"parent_id", "missing"}});
        };
        // The error is caught inside the body, so the body ends normally and 'q' is committed. If
        // it left the body, the whole transaction would be undone.
        try {
            auto failing = tx.batch(std::move(build));
            co_await failing;
        } catch (const SqlException&) {
        }
    }));
    // 'p' comes from the first batch and 'q' from the transaction that outlived its failed batch;
    // c5, valid in itself, went with c6.
    EXPECT_EQ(column("SELECT id FROM parent ORDER BY id"), QStringList({"p", "q"}));
    EXPECT_EQ(column("SELECT id FROM child ORDER BY id"), QStringList({"c1", "c2"}));
}

// The steps of a pipelined write, each given as the range it built and, where it has one, how
// it fails: a statement the database refuses or a builder that throws.
struct PipelineCase {
    const char* name;
    // How many items the pipeline has to write; 0 is a valid count.
    qsizetype count;
    qsizetype refusedAt; // the item whose child names a missing parent, or -1
    qsizetype throwsAt;  // the item whose builder throws, or -1
    // The ranges the builder is expected to be called with, in order and with the end excluded,
    // including a range whose builder throws.
    QStringList ranges;
    // Whether the rows of all steps stay. When false, none of them may, not even those of steps
    // that ran before the failure.
    bool lands;
};

// Runs each case inside one outer transaction that writes before and after the pipeline, so that
// the pipeline's undoing can be told apart from the transaction's.
TEST_F(SqlTest, PipelinedBatchesLandTogetherOrNotAtAll)
{
    // With steps of 100, 250 items give two full ranges and a short one, 200-250. Item 150 is
    // refused in the second step, yet the third range is still expected, since building runs ahead
    // of the database's answers. A throw at item 120 stops the building itself, so 200-250 is
    // never asked for.
    const std::vector<PipelineCase> cases{
        {"every step lands", 250, -1, -1, {"0-100", "100-200", "200-250"}, true},
        {"nothing to write", 0, -1, -1, {}, true},
        {"a refused write in a later step undoes the earlier ones",
         250,
         150,
         -1,
         {"0-100", "100-200", "200-250"},
         false},
        {"a builder that throws undoes what was handed over", 250, -1, 120, {"0-100", "100-200"}, false},
    };
    for (const PipelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below covers the whole table, and each case uses the ids from "0" up again, so
        // child has to start empty.
        await(db->customStatement("DELETE FROM child", {}, {}));
        QStringList ranges;
        bool failed = false;
        // Capturing by reference holds here because await finishes the transaction within this
        // full expression, while the closure and the loop's locals are still alive.
        const int kept = await(db->transaction([&](SqlTransaction& tx) -> QCoro::Task<int> {
            co_await insertParent(tx, "p");
            try {
                auto writing = pipelinedBatches(
                    tx, QStringLiteral("page"), c.count, 100, [&](SqlBatch& batch, qsizetype begin, qsizetype end) {
                        // Noted before any item is built, so a range whose builder throws is
                        // listed too.
                        ranges.append(QStringLiteral("%1-%2").arg(begin).arg(end));
                        for (qsizetype i = begin; i < end; ++i) {
                            // At 120 the batch already holds items 100 to 119 and the step 0-100
                            // has been handed over; neither part may remain.
                            if (i == c.throwsAt)
                                throw std::runtime_error("unreadable");
                            // The missing parent breaks the foreign key, so the database refuses
                            // the row; the builder itself finishes normally.
                            const QString parent = i == c.refusedAt ? "missing" : "p";
                            batch.insert(childTable(), {{"id", QString::number(i)}, {"parent_id", parent}});
                        }
                    });
                co_await writing;
            } catch (const std::exception&) {
                // A coroutine cannot co_await inside a catch handler, so the handler sets a flag
                // and the next writes follow after it.
                failed = true;
            }
            // The transaction goes on after a failure; its own writes stay.
            co_await insertParent(tx, "after");
            // Counted inside the transaction, so a partial result would show up before the commit.
            auto counting = tx.customSelect(QStringLiteral("SELECT count(*) FROM child"));
            const SqlRows rows = co_await counting;
            co_return int(rows.at(0, 0).toInteger());
        }));
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(failed, !c.lands);
        // A count of 100 in a failing case would mean that the first step had survived the second.
        EXPECT_EQ(kept, c.lands ? c.count : 0);
        // The row written after the failure is there once the transaction has ended, so the outer
        // transaction was committed and not rolled back with its pipeline.
        EXPECT_EQ(column("SELECT id FROM parent WHERE id = 'after'"), QStringList({"after"}));
        // The next case inserts 'p' and 'after' again, which would clash with these rows on the
        // primary key.
        await(db->customStatement("DELETE FROM parent", {}, {}));
    }
}

TEST_F(SqlTest, StatementErrorsCarryTheirKindAndCode)
{
    struct Case {
        const char* sql;
        SqlArgs args;
        SqlFailure kind;
        // SQLite's result code, or 0 where the failure is not one that SQLite reported.
        int code;
    };
    // Two of these would look different in plain SQLite: it binds a missing argument as NULL, and
    // it compiles blank text to no statement without an error. Both must be reported as misuse.
    // The explicit NULL is the contrast: it does reach SQLite and breaks the NOT NULL constraint.
    const std::vector<Case> cases = {
        {"SELEC 1", {}, SqlFailure::sqlite, SQLITE_ERROR},
        {"SELECT * FROM nowhere", {}, SqlFailure::sqlite, SQLITE_ERROR},
        {"INSERT INTO parent (id) VALUES (?)", {}, SqlFailure::misuse, 0},
        {"INSERT INTO parent (id) VALUES (NULL)", {}, SqlFailure::sqlite, SQLITE_CONSTRAINT_NOTNULL},
        {"   ", {}, SqlFailure::misuse, 0},
    };
    for (const auto& c : cases) {
        try {
            exec(c.sql, c.args);
            ADD_FAILURE() << c.sql;
        } catch (const SqlException& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.sql;
            EXPECT_EQ(e.code(), c.code) << c.sql << ": " << e.message().toStdString();
        }
    }
    EXPECT_NO_THROW(exec("INSERT INTO parent (id) VALUES ('ok')")); // nothing was left half-done
}

TEST_F(SqlTest, SelectsInOneVisitGiveEachItsRowsInOrderOrTheFirstError)
{
    // The NULL name of 'c' gives the first select a row to leave out.
    exec("INSERT INTO parent (id, name) VALUES ('a', 'Ann'), ('b', 'Bo'), ('c', NULL)");
    std::vector<SqlSelect> selects{
        {"SELECT id FROM parent WHERE name IS NOT NULL ORDER BY id DESC", {}},
        {"SELECT name FROM parent WHERE id = ?", {"b"}},
        {"SELECT id FROM parent WHERE id > ?", {"z"}},
        {"SELECT count(*) AS n FROM log", {}},
    };
    const std::vector<SqlRows> results = await(db->customSelects(selects));
    ASSERT_EQ(results.size(), 4u);
    // The same select sent alone is the reference, so this checks values, order and columns
    // together.
    EXPECT_EQ(results[0], query("SELECT id FROM parent WHERE name IS NOT NULL ORDER BY id DESC"));
    ASSERT_EQ(results[1].size(), 1);
    EXPECT_EQ(results[1].at(0, 0).text(), "Bo");
    EXPECT_TRUE(results[2].isEmpty());
    // A select without rows still names its columns.
    EXPECT_EQ(results[2].columns(), QStringList{"id"});
    EXPECT_EQ(results[3].row(0).value(u"n"), SqlValue(3)); // the trigger logged each parent
    // An empty list of selects is valid and gives an empty list of results.
    EXPECT_TRUE(await(db->customSelects({})).empty());

    // A bad select fails the visit with its own code and leaves the worker and its statements fine.
    selects.insert(selects.begin() + 1, SqlSelect{"SELECT * FROM nowhere", {}});
    try {
        await(db->customSelects(selects));
        ADD_FAILURE() << "a missing table was read";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    selects.erase(selects.begin() + 1);
    // Without the bad select, the same list must give the same results as before the failure.
    EXPECT_EQ(await(db->customSelects(selects)), results);
}

TEST_F(SqlTest, ValuesRoundTripWithTheirStorageClass)
{
    // The length is given because the first byte is zero: measured as a C string, the literal
    // would be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    // Half a second off a whole one and before the epoch, so the direction of rounding shows:
    // -1500 ms is -1.5 s, which becomes -1 when truncated and would be -2 when rounded down.
    const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1500);
    // A column without a declared type has no affinity, so SQLite keeps each value in the storage
    // class it was bound with.
    exec("CREATE TABLE value_test (v)");
    // 1 << 40 does not fit in 32 bits, so an integer narrowed on the way in or out would be
    // noticed.
    for (const SqlValue& v : {SqlValue(), SqlValue(qint64(1) << 40), SqlValue(-0.5), SqlValue("città"), SqlValue(bytes),
                              SqlValue(true), SqlValue(beforeEpoch)})
        exec("INSERT INTO value_test (v) VALUES (?)", {v});
    const SqlRows rows = query("SELECT v, typeof(v) FROM value_test ORDER BY rowid");
    ASSERT_EQ(rows.size(), 7);
    EXPECT_TRUE(rows.at(0, 0).isNull());
    EXPECT_EQ(rows.at(1, 0), SqlValue(qint64(1) << 40));
    EXPECT_EQ(rows.at(2, 0), SqlValue(-0.5));
    EXPECT_EQ(rows.at(3, 0), SqlValue(QStringLiteral("città")));
    EXPECT_EQ(rows.at(4, 0).blob(), bytes);
    // SQLite has no boolean storage class; true comes back as the integer 1.
    EXPECT_EQ(rows.at(5, 0), SqlValue(1));
    EXPECT_EQ(rows.at(6, 0), SqlValue(-1)); // truncated toward zero
    EXPECT_EQ(rows.at(4, 1).text(), "blob");
    EXPECT_EQ(rows.row(3).value(u"v").text(), "città");
    // Asking a row for a column it does not have gives a null value, not an error.
    EXPECT_TRUE(rows.row(3).value(u"missing").isNull());
}

// The first result of a raw watch, or its error.
SqlRawRows firstRawRows(SqlDatabase& db, const QString& sql, SqlArgs args = {})
{
    std::optional<SqlRawRows> rows;
    std::exception_ptr failure;
    // The list of tables decides which writes run the query again. The first result comes without
    // a write, so naming log is enough for queries on other tables too.
    auto subscription = db.watchRawRows(sql, std::move(args), {"log"})
                            .listen([&](const SqlRawRows& r) { rows = r; }, [&](std::exception_ptr e) { failure = e; });
    if (!spinUntil([&] { return rows || failure; }))
        throw std::runtime_error("the raw watch gave nothing");
    // Throws the stream's error in the caller's frame, so that tests can catch it as they would
    // for a direct request.
    if (failure)
        std::rethrow_exception(failure);
    return *rows;
}

TEST_F(SqlTest, RawRowsHoldWhatRowsHoldAndConvertTheSameWay)
{
    const QByteArray bytes("\x00\x01\xff", 3);
    exec("CREATE TABLE value_test (v)");
    // Chosen for the conversions: text with spaces around a number, empty text and an empty blob,
    // a real far beyond the 64-bit integers, and text holding a fraction.
    for (const SqlValue& v : {SqlValue(), SqlValue(qint64(1) << 40), SqlValue(-0.5), SqlValue("città"), SqlValue(bytes),
                              SqlValue(" 42 "), SqlValue(""), SqlValue(QByteArray()), SqlValue(1e300), SqlValue("2.5")})
        exec("INSERT INTO value_test (v) VALUES (?)", {v});
    // Three columns: the values, text in each row, and a column that is null throughout.
    const QString sql = "SELECT v, typeof(v) AS kind, NULL AS blank FROM value_test ORDER BY rowid";
    const SqlRows rows = query(sql);
    const SqlRawRows raw = firstRawRows(*db, sql);
    ASSERT_EQ(raw.size(), 10);
    EXPECT_EQ(raw.columns(), rows.columns());
    EXPECT_EQ(raw.columnIndex(u"kind"), 1);
    EXPECT_EQ(raw.columnIndex(u"missing"), -1);
    // SqlRows is the reference for each cell, so the two classes must agree on every conversion,
    // whatever its result is.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const SqlValue& expected = rows.at(r, c);
            SCOPED_TRACE(expected.debugText().toStdString());
            EXPECT_EQ(raw.type(r, c), expected.type());
            EXPECT_EQ(raw.isNull(r, c), expected.isNull());
            EXPECT_EQ(raw.value(r, c), expected);
            EXPECT_EQ(raw.toInteger(r, c), expected.toInteger());
            EXPECT_EQ(raw.toReal(r, c), expected.toReal());
            EXPECT_EQ(raw.toText(r, c), expected.toText());
            EXPECT_EQ(raw.toBytes(r, c), expected.toBytes());
        }
    }
    // Text is SQLite's UTF-8, blobs their bytes; other cells and cells outside the result have none.
    EXPECT_EQ(raw.bytes(3, 0), QByteArrayView("citt\xc3\xa0"));
    EXPECT_EQ(raw.bytes(4, 0), QByteArrayView(bytes));
    EXPECT_TRUE(raw.bytes(1, 0).isEmpty());
    // The result has 10 rows and 3 columns, so row 10 and column 3 are the first ones past the
    // end; -1 tests the other side.
    for (const auto& [r, c] : std::initializer_list<std::pair<int, int>>{{-1, 0}, {10, 0}, {0, 3}, {0, -1}}) {
        EXPECT_TRUE(raw.isNull(r, c));
        EXPECT_EQ(raw.toInteger(r, c), 0);
        EXPECT_TRUE(raw.toText(r, c).isNull());
        EXPECT_TRUE(raw.bytes(r, c).isEmpty());
    }
    // Two separate runs give equal results, so equality goes by content. The next query has the
    // same column names and differs in the last column alone, 1 in place of NULL.
    EXPECT_EQ(raw, firstRawRows(*db, sql));
    EXPECT_FALSE(raw == firstRawRows(*db, "SELECT v, typeof(v) AS kind, 1 AS blank FROM value_test ORDER BY rowid"));

    // An empty result keeps its columns.
    const SqlRawRows none = firstRawRows(*db, "SELECT v AS only FROM value_test WHERE v = ?", {"absent"});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.columns(), QStringList{"only"});
    EXPECT_TRUE(SqlRawRows().isEmpty());
}

TEST(SqlRawRowsTest, BuilderKeepsWholeRowsOnly)
{
    // Cells are added one after another and fill the rows from left to right. With two columns,
    // the three cells below make one whole row and half of a second.
    SqlRawRows::Builder builder({"a", "b"});
    builder.addText("x", 1);
    builder.addInteger(7);
    builder.addReal(0.25);
    const SqlRawRows rows = builder.finish();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.toText(0, 0), "x");
    EXPECT_EQ(rows.toInteger(0, 1), 7);
    EXPECT_TRUE(rows.isNull(1, 0)); // the half row is gone
    // No cells can make a row when there are no columns; finishing must still give a valid, empty
    // result.
    EXPECT_TRUE(SqlRawRows::Builder({}).finish().isEmpty());
}

TEST_F(SqlTest, RawWatchReportsStatementErrorsWithTheirKindAndCode)
{
    try {
        firstRawRows(*db, "SELECT * FROM nowhere");
        ADD_FAILURE() << "a missing table was read";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::sqlite);
        EXPECT_EQ(e.code(), SQLITE_ERROR);
        EXPECT_TRUE(e.message().contains("nowhere"));
    }
    try {
        // The placeholder has no argument, which is misuse here just as it is for an ordinary
        // statement.
        firstRawRows(*db, "SELECT id FROM parent WHERE id = ?");
        ADD_FAILURE() << "a missing argument was accepted";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::misuse);
    }
    EXPECT_EQ(firstRawRows(*db, "SELECT count(*) FROM parent").toInteger(0, 0), 0); // the worker is fine
}

TEST_F(SqlTest, UpsertOverwritesInPlaceWhereReplaceWouldCascade)
{
    exec("INSERT INTO parent (id, name) VALUES ('p', 'old')");
    exec("INSERT INTO child (id, parent_id) VALUES ('c', 'p')");
    // The typed layer refuses INSERT OR REPLACE on a table that others reference...
    try {
        await(db->insert(parentTable(), {{"id", "p"}, {"name", "new"}}, InsertMode::insertOrReplace));
        ADD_FAILURE() << "replace on a referenced table";
    } catch (const SqlException& e) {
        // The refusal is the layer's own, hence misuse; SQLite itself accepts such a replace, as
        // the raw statement further down shows.
        EXPECT_EQ(e.kind(), SqlFailure::misuse);
    }
    // ...and its upsert keeps the children.
    await(db->insert(parentTable(), {{"id", "p"}, {"name", "new"}}, InsertMode::upsert));
    // The upsert changed the existing row without deleting it, so there was no delete for the
    // foreign key to pass on to child.
    EXPECT_EQ(column("SELECT name FROM parent"), QStringList({"new"}));
    EXPECT_EQ(column("SELECT id FROM child"), QStringList({"c"}));
    // What the refusal prevents: the replace deletes the row first, and the child goes with it.
    exec("INSERT OR REPLACE INTO parent (id, name) VALUES ('p', 'newer')");
    EXPECT_TRUE(column("SELECT id FROM child").isEmpty());
    // Tables nobody references may still be replaced.
    EXPECT_NO_THROW(await(db->insert(childTable(), {{"id", "c"}, {"parent_id", "p"}}, InsertMode::insertOrReplace)));
}

TEST(SqlStatementTest, BuildersWriteTheStatementsAndReportTheirTable)
{
    const auto upsert = insertStatement(parentTable(), {{"id", "p"}, {"name", "n"}}, InsertMode::upsert);
    EXPECT_EQ(
        upsert.sql,
        R"(INSERT INTO "parent" ("id", "name") VALUES (?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name")");
    EXPECT_EQ(upsert.args, (SqlArgs{"p", "n"}));
    // Whether the row will be inserted or updated is not known until the statement runs, so both
    // kinds are reported.
    EXPECT_EQ(upsert.updates, (TableUpdates{{"parent", UpdateKind::insert}, {"parent", UpdateKind::update}}));
    // With the key as the sole column there is nothing left to set on a conflict, so the existing
    // row is left alone.
    EXPECT_EQ(insertStatement(parentTable(), {{"id", "p"}}, InsertMode::upsert).sql,
              R"(INSERT INTO "parent" ("id") VALUES (?) ON CONFLICT ("id") DO NOTHING)");
    EXPECT_EQ(insertStatement(parentTable(), {{"id", "p"}}, InsertMode::insertOrIgnore).sql,
              R"(INSERT OR IGNORE INTO "parent" ("id") VALUES (?))");
    const auto update = updateStatement(parentTable(), {{"name", "x"}}, "id = ?", {"p"});
    EXPECT_EQ(update.sql, R"(UPDATE "parent" SET "name" = ? WHERE id = ?)");
    // The arguments follow the placeholders in the text: first the values being set, then those of
    // the condition.
    EXPECT_EQ(update.args, (SqlArgs{"x", "p"}));
    EXPECT_EQ(deleteStatement(childTable(), "", {}).updates, (TableUpdates{{"child", UpdateKind::delete_}}));
    // An unknown column, an empty list of values and an upsert into log are each refused while the
    // text is being built; no database is open in this test.
    EXPECT_THROW(insertStatement(parentTable(), {{"nope", 1}}, InsertMode::insert), SqlException);
    EXPECT_THROW(insertStatement(parentTable(), {}, InsertMode::insert), SqlException);
    EXPECT_THROW(insertStatement(logTable(), {{"n", "x"}}, InsertMode::upsert), SqlException);
}

TEST(SqlStatementTest, RepeatedInsertsReuseTheirTextOnlyForTheSameColumnsAndTable)
{
    // A name held in a buffer of the caller's: the same address names another column next time.
    char column[8] = "name";
    const auto named = insertStatement(parentTable(), {{"id", "p"}, {column, "n"}}, InsertMode::upsert);
    std::strcpy(column, "nope");
    // The buffer has the same address as before but other contents. A lookup that compared
    // pointers would find the earlier text and miss the unknown column.
    EXPECT_THROW(insertStatement(parentTable(), {{"id", "p"}, {column, "n"}}, InsertMode::upsert), SqlException);
    std::strcpy(column, "name");
    const auto again = insertStatement(parentTable(), {{"id", "q"}, {column, "m"}}, InsertMode::upsert);
    EXPECT_EQ(again.sql, named.sql);
    // Only the text may be reused; the arguments have to come from this call.
    EXPECT_EQ(again.args, (SqlArgs{"q", "m"}));
    // The same table and columns with another mode need another text, without the conflict clause.
    EXPECT_EQ(insertStatement(parentTable(), {{"id", "q"}, {column, "m"}}, InsertMode::insert).sql,
              R"(INSERT INTO "parent" ("id", "name") VALUES (?, ?))");
    // The order of the columns counts as well, since the arguments are bound in that order.
    EXPECT_EQ(insertStatement(parentTable(), {{column, "m"}, {"id", "q"}}, InsertMode::insert).sql,
              R"(INSERT INTO "parent" ("name", "id") VALUES (?, ?))");
    // More shapes than the builder remembers, then the first again.
    for (int i = 0; i < 12; ++i)
        insertStatement(childTable(), {{"id", QString::number(i)}}, i % 2 ? InsertMode::insert : InsertMode::upsert);
    // Inserts into another table in between must not change the text this one gets.
    EXPECT_EQ(insertStatement(parentTable(), {{"id", "r"}, {column, "o"}}, InsertMode::upsert).sql, named.sql);
}

TEST(TableUpdatesTest, WideningFollowsChainsMatchesKindsAndStops)
{
    // The first rule produces the very update that sets it off. Widening still ends, because that
    // update is already in the set and adds nothing new.
    const std::vector<TableUpdateRule> rules = {
        {"a", UpdateKind::delete_, {{"a", UpdateKind::delete_}, {"b", UpdateKind::update}}}, // self-cascade
        {"b", UpdateKind::update, {{"c", UpdateKind::insert}}},
        {"b", UpdateKind::insert, {{"d", UpdateKind::insert}}},
        {"c", std::nullopt, {{"e", UpdateKind::insert}}},
    };
    // The delete in a gives an update of b, which gives an insert into c, and c's rule accepts any
    // kind and gives e. d stays out because its rule needs an insert into b.
    EXPECT_EQ(expandTableUpdates({{"a", UpdateKind::delete_}}, rules),
              (TableUpdates{{"a", UpdateKind::delete_},
                            {"b", UpdateKind::update},
                            {"c", UpdateKind::insert},
                            {"e", UpdateKind::insert}}));
    // The one rule for a asks for a delete, so an insert comes back unchanged.
    EXPECT_EQ(expandTableUpdates({{"a", UpdateKind::insert}}, rules), (TableUpdates{{"a", UpdateKind::insert}}));
    // An update without a kind matches both rules of b, which brings in c and d, and then e
    // through c. The entry itself keeps its missing kind.
    EXPECT_EQ(
        expandTableUpdates({{"b", std::nullopt}}, rules),
        (TableUpdates{
            {"b", std::nullopt}, {"c", UpdateKind::insert}, {"d", UpdateKind::insert}, {"e", UpdateKind::insert}}));
    EXPECT_TRUE(touchesAnyTable({{"c", UpdateKind::insert}}, {"x", "c"}));
    EXPECT_FALSE(touchesAnyTable({{"c", UpdateKind::insert}}, {"x"}));
}

} // namespace
} // namespace brivane::testing
