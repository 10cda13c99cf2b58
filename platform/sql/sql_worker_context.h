#pragma once

// The worker thread's side of a connection: the one sqlite3 handle and its prepared-statement
// cache. Only jobs running on the worker see it.

#include "platform/sql/sql_migrator.h"
#include "platform/sql/sql_raw_rows.h"
#include "platform/sql/sql_rows.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace brivane {

struct SqlOpenOptions {
    QString path;
    // Set on the handle right after it is opened, before the schema check reads anything, so
    // that a file locked by another connection is waited for instead of failing at once.
    int busyTimeoutMs = 0;
};

class SqlWorkerContext {
public:
    SqlWorkerContext(SqlOpenOptions options, std::optional<SqlSchemaPlan> plan,
                     std::function<void(std::function<void()>)> reply);
    ~SqlWorkerContext();
    SqlWorkerContext(const SqlWorkerContext&) = delete;
    SqlWorkerContext& operator=(const SqlWorkerContext&) = delete;

    // Opens the file when it is not open and checks the schema when it was not checked yet.
    // A failure is not kept: the next request tries again.
    void ensureReady();

    SqlRows select(const QString& sql, const SqlArgs& args);
    // The same select with its cells kept as SQLite's bytes (see SqlRawRows).
    SqlRawRows selectRaw(const QString& sql, const SqlArgs& args);
    SqlExecResult execute(const QString& sql, const SqlArgs& args);
    // Runs one statement without arguments and without caching it (BEGIN, COMMIT, pragmas).
    void executeOnce(const QString& sql);
    bool inTransaction() const;

    // The raw handle (null until opened), for code that knows what it does.
    sqlite3* handle() const { return db_; }

    // Hands `f` to the UI thread (the reply of a request).
    void reply(std::function<void()> f) const { reply_(std::move(f)); }
    // Ends the hold of the current transaction (used when its BEGIN fails).
    void releaseHold() { holdReleased_ = true; }
    bool takeHoldReleased() { return std::exchange(holdReleased_, false); }

    // Finalizes every statement and closes the handle; gives SQLite's result code.
    int closeConnection();
    int cachedStatementCount() const { return int(cache_.size()); }

private:
    void open();
    void checkSchema();
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* statement, const SqlArgs& args);
    QStringList columnNames(sqlite3_stmt* statement) const;
    [[noreturn]] void fail(int code, const QString& sql) const;

    SqlOpenOptions options_;
    std::optional<SqlSchemaPlan> plan_;
    std::function<void(std::function<void()>)> reply_;
    sqlite3* db_ = nullptr;
    bool schemaChecked_ = false;
    bool holdReleased_ = false;
    QHash<QString, sqlite3_stmt*> cache_;
    // The statement prepared or found last, by its text: a batch repeats one text many times,
    // and a text that shares its data with the last one needs no hash lookup.
    QString lastSql_;
    sqlite3_stmt* lastStatement_ = nullptr;
    // The size of each cached statement's last raw result (cells, bytes): a watched query runs
    // its statement again and again, and a result read into buffers of the right size at once
    // saves the copies and the fresh memory of growing them.
    QHash<sqlite3_stmt*, std::pair<size_t, size_t>> rawSizes_;
};

} // namespace brivane
