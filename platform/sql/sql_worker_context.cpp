/*
 * Runs SQL on one SQLite handle for the worker thread: it opens the file, brings the schema to the
 * planned version and turns results into rows. ensureReady has to come before the first statement,
 * because the other calls use the handle as they find it. The cached calls share one path: prepare
 * finds or compiles the statement, bind fills it, a loop steps it, and a guard resets it on return
 * or throw. Errors leave as SqlException, except that closing hands back SQLite's code. The
 * migrator calls back into the same context, so its statements join whatever transaction is open
 * there.
 */
#include "platform/sql/sql_worker_context.h"

#include "platform/sql/sql_error.h"

#include <sqlite3.h>

namespace brivane {

namespace {

// Leaves a cached statement ready for its next use, however the current one ends.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset()
    {
        // A statement that was stepped and not reset refuses new bindings and can keep its read
        // lock, so the reset comes first.
        sqlite3_reset(statement);
        // A reset keeps the bindings, and bind() gives SQLite blobs by address. Clearing them
        // leaves no pointer into the caller's arguments in a cached statement.
        sqlite3_clear_bindings(statement);
    }
};

// Statements beyond this many are finalized when a new one is prepared, so text built per call
// (IN lists and the like) cannot grow the cache without end.
constexpr int kMaxCachedStatements = 256;

SqlValue columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The text is fetched before its size is asked for, because the fetch may convert the cell
        // to UTF-8 and the size must be that of the converted form.
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // For a blob of length zero SQLite gives a null pointer, which makes a null QByteArray
        // here; bind() takes care that such a value is still written as a blob and not as NULL.
        return SqlValue(QByteArray(data, sqlite3_column_bytes(statement, column)));
    }
    default:
        return SqlValue();
    }
}

} // namespace

SqlWorkerContext::SqlWorkerContext(SqlOpenOptions options, std::optional<SqlSchemaPlan> plan,
                                   std::function<void(std::function<void()>)> reply)
    : options_(std::move(options))
    , plan_(std::move(plan))
    , reply_(std::move(reply))
{
}

// The destructor drops the close result, so a caller that needs it calls closeConnection() first;
// after a successful close the second call finds no handle and does nothing.
SqlWorkerContext::~SqlWorkerContext()
{
    closeConnection();
}

// The handle is stored in db_ only as the last step, so a failed open leaves db_ null and
// ensureReady() opens again next time. SQLite's own mutexes are turned off, which holds only while
// a single thread at a time uses the handle.
void SqlWorkerContext::open()
{
    sqlite3* db = nullptr;
    const QByteArray path = options_.path.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually gives a handle even when opening fails, and it must be closed too; the
        // message is copied out before that because it belongs to the handle. Closing null does
        // nothing.
        sqlite3_close(db);
        throw SqlException(SqlFailure::open, QStringLiteral("Cannot open %1: %2").arg(options_.path, message), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    if (options_.busyTimeoutMs > 0)
        sqlite3_busy_timeout(db, options_.busyTimeoutMs);
    db_ = db;
}

void SqlWorkerContext::ensureReady()
{
    if (!db_)
        open();
    if (!schemaChecked_ && plan_) {
        checkSchema();
        // Set only after the check has returned: if it throws, the handle stays open and the next
        // request repeats just the check.
        schemaChecked_ = true;
    }
}

// Creates or upgrades the schema, then calls beforeOpen. A stored version of 0 is taken as a file
// without a schema. With 3 stored and 5 planned, onUpgrade gets 3 and 5, the version is set to 5,
// and beforeOpen sees 3 as the version before.
void SqlWorkerContext::checkSchema()
{
    SqlMigrator migrator(*this);
    const auto& strategy = plan_->strategy;
    const int target = plan_->version;
    int before = migrator.userVersion();
    // This first read takes no write lock, so a file that already has a version is opened without
    // waiting for other writers here.
    if (before == 0) {
        // The create and the new user version commit together: a create that stops half-way
        // rolls back to an empty file, which the next open creates again from the start.
        executeOnce(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            before = migrator.userVersion(); // another connection may have created it meanwhile
            if (before == 0) {
                if (strategy.onCreate)
                    strategy.onCreate(migrator);
                migrator.setUserVersion(target);
            }
            executeOnce(QStringLiteral("COMMIT"));
        } catch (...) {
            // SQLite ends the transaction itself on some errors, such as a full disk. A ROLLBACK
            // would then fail and its exception would take the place of the real one.
            if (inTransaction())
                executeOnce(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    // Here 0 means that this connection has just created the schema, so there is nothing to
    // upgrade. A stored version above the target also comes this way, and onUpgrade has to deal
    // with it.
    if (before != 0 && before != target) {
        if (!strategy.onUpgrade) {
            throw SqlException(SqlFailure::migration,
                               QStringLiteral("No upgrade from schema version %1 to %2").arg(before).arg(target));
        }
        strategy.onUpgrade(migrator, before, target);
        migrator.setUserVersion(target);
    }
    if (strategy.beforeOpen) {
        OpeningDetails details;
        if (before != 0)
            details.versionBefore = before;
        details.versionNow = target;
        strategy.beforeOpen(migrator, details);
    }
}

sqlite3_stmt* SqlWorkerContext::prepare(const QString& sql)
{
    // Compares addresses, not characters. lastSql_ holds a share of the text, so its memory cannot
    // be freed and reused by another string while it is kept here. Equal text at another address
    // goes on to the hash lookup.
    if (lastStatement_ && sql.constData() == lastSql_.constData() && sql.size() == lastSql_.size())
        return lastStatement_;
    if (auto it = cache_.constFind(sql); it != cache_.constEnd()) {
        lastSql_ = sql;
        lastStatement_ = it.value();
        return lastStatement_;
    }
    // The whole cache goes at once when a 257th text arrives. The sizes and the last statement go
    // with it, since both refer to finalized statements, and a new statement could get the address
    // of an old one.
    if (cache_.size() >= kMaxCachedStatements) {
        for (auto* statement : std::as_const(cache_))
            sqlite3_finalize(statement);
        cache_.clear();
        rawSizes_.clear();
        lastSql_.clear();
        lastStatement_ = nullptr;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    if (!statement) // only a comment or white space
        throw SqlException(SqlFailure::misuse, QStringLiteral("Empty statement: %1").arg(sql));
    cache_.insert(sql, statement);
    lastSql_ = sql;
    lastStatement_ = statement;
    return statement;
}

// Binds the arguments by position and insists on the exact count, because SQLite would read a
// parameter left unbound as NULL without an error. SQLite numbers parameters from 1, hence i + 1.
void SqlWorkerContext::bind(sqlite3_stmt* statement, const SqlArgs& args)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != int(args.size())) {
        throw SqlException(SqlFailure::misuse,
                           QStringLiteral("The statement takes %1 arguments, %2 given: %3")
                               .arg(expected)
                               .arg(args.size())
                               .arg(QString::fromUtf8(sqlite3_sql(statement))));
    }
    for (int i = 0; i < int(args.size()); ++i) {
        const SqlValue& value = args[size_t(i)];
        int rc = SQLITE_OK;
        switch (value.type()) {
        case SqlValue::Type::null:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case SqlValue::Type::integer:
            rc = sqlite3_bind_int64(statement, i + 1, value.integer());
            break;
        case SqlValue::Type::real:
            rc = sqlite3_bind_double(statement, i + 1, value.real());
            break;
        case SqlValue::Type::text: {
            const QByteArray utf8 = value.text().toUtf8();
            // SQLite has to copy the text, as the UTF-8 buffer is gone at the end of this case.
            rc = sqlite3_bind_text64(statement, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case SqlValue::Type::blob: {
            // The argument outlives the step, so SQLite may read the bytes in place.
            const QByteArray& bytes = value.blob();
            // SQLite binds NULL when given a null pointer, whatever the size, so an empty value
            // without data passes "" to stay a blob of length zero.
            rc = sqlite3_bind_blob64(statement, i + 1, bytes.isNull() ? "" : bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_STATIC);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(rc, QString::fromUtf8(sqlite3_sql(statement)));
    }
}

// Reads the whole result before returning, with the cells in one flat list, row after row: with 3
// columns, column 1 of row 2 (both from 0) is at index 2 * 3 + 1 = 7.
SqlRows SqlWorkerContext::select(const QString& sql, const SqlArgs& args)
{
    sqlite3_stmt* statement = prepare(sql);
    const StatementReset reset{statement};
    bind(statement, args);
    const int columns = sqlite3_column_count(statement);
    QStringList names = columnNames(statement);
    std::vector<SqlValue> values;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        // fail() reads the error from the connection before the exception unwinds to the guard, so
        // the reset cannot change the message first.
        if (rc != SQLITE_ROW)
            fail(rc, sql);
        for (int c = 0; c < columns; ++c)
            values.push_back(columnValue(statement, c));
    }
    return SqlRows(std::move(names), std::move(values));
}

SqlRawRows SqlWorkerContext::selectRaw(const QString& sql, const SqlArgs& args)
{
    sqlite3_stmt* statement = prepare(sql);
    const StatementReset reset{statement};
    bind(statement, args);
    const int columns = sqlite3_column_count(statement);
    SqlRawRows::Builder rows(columnNames(statement));
    if (auto last = rawSizes_.constFind(statement); last != rawSizes_.cend()) {
        // A little more than last time, so that a few new rows fit too.
        const auto [cells, bytes] = *last;
        // After 800 cells and 8000 bytes in 4 columns, this reserves 800 + 100 + 64 = 964 cells
        // and 8000 + 1000 + 1024 = 10024 bytes.
        rows.reserve(cells + cells / 8 + size_t(columns) * 16, bytes + bytes / 8 + 1024);
    }
    size_t cells = 0;
    size_t bytes = 0;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(rc, sql);
        for (int c = 0; c < columns; ++c) {
            // One look-up of the cell, then its parts straight from the value (which only this
            // thread reads: the connection is its own).
            sqlite3_value* value = sqlite3_column_value(statement, c);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                rows.addInteger(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                rows.addReal(sqlite3_value_double(value));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const int size = sqlite3_value_bytes(value);
                rows.addText(text, size);
                bytes += size_t(size);
                break;
            }
            case SQLITE_BLOB: {
                const void* data = sqlite3_value_blob(value);
                const int size = sqlite3_value_bytes(value);
                rows.addBlob(data, size);
                bytes += size_t(size);
                break;
            }
            default:
                rows.addNull();
            }
        }
        cells += size_t(columns);
    }
    // Reached only when every row was read, so a failed run leaves the earlier sizes in place.
    rawSizes_.insert(statement, {cells, bytes});
    return rows.finish();
}

QStringList SqlWorkerContext::columnNames(sqlite3_stmt* statement) const
{
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(statement, c));
    return names;
}

SqlExecResult SqlWorkerContext::execute(const QString& sql, const SqlArgs& args)
{
    sqlite3_stmt* statement = prepare(sql);
    const StatementReset reset{statement};
    bind(statement, args);
    int rc;
    // Rows are stepped over and dropped, so a statement that returns some, such as one with
    // RETURNING, still runs to its end.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        fail(rc, sql);
    return {sqlite3_changes64(db_), sqlite3_last_insert_rowid(db_)};
}

void SqlWorkerContext::executeOnce(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString detail = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        // The message is SQLite's allocation and is freed here, after detail has copied it;
        // freeing null is harmless.
        sqlite3_free(message);
        throw SqlException(SqlFailure::sqlite, QStringLiteral("%1 (%2)").arg(detail, sql),
                           sqlite3_extended_errcode(db_));
    }
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, including a
// rollback it does by itself.
bool SqlWorkerContext::inTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

void SqlWorkerContext::fail(int code, const QString& sql) const
{
    const int extended = db_ ? sqlite3_extended_errcode(db_) : code;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    throw SqlException(SqlFailure::sqlite, QStringLiteral("%1 (%2)").arg(message, sql), extended ? extended : code);
}

int SqlWorkerContext::closeConnection()
{
    for (auto* statement : std::as_const(cache_))
        sqlite3_finalize(statement);
    cache_.clear();
    rawSizes_.clear();
    lastSql_.clear();
    lastStatement_ = nullptr;
    if (!db_)
        return SQLITE_OK;
    // Every statement of ours is finalized now; those of virtual tables (FTS5) belong to SQLite,
    // which finalizes them itself while it closes. A plain close (not close_v2) so that a
    // statement left unfinalized shows up as an error instead of a half-open handle.
    const int rc = sqlite3_close(db_);
    // When the close is refused the handle is kept, so that it is not lost and closing can be
    // tried again.
    if (rc == SQLITE_OK)
        db_ = nullptr;
    return rc;
}

// --- SqlMigrator ---------------------------------------------------------------------------

SqlExecResult SqlMigrator::execute(const QString& sql, const SqlArgs& args)
{
    return context_.execute(sql, args);
}

SqlRows SqlMigrator::select(const QString& sql, const SqlArgs& args)
{
    return context_.select(sql, args);
}

void SqlMigrator::create(const SchemaEntity& entity)
{
    context_.executeOnce(createEntitySql(entity));
}

void SqlMigrator::createTable(const TableDef& table)
{
    context_.executeOnce(createTableSql(table));
}

int SqlMigrator::userVersion()
{
    const SqlRows rows = context_.select(QStringLiteral("PRAGMA user_version"), {});
    return rows.isEmpty() ? 0 : int(rows.at(0, 0).toInteger());
}

void SqlMigrator::setUserVersion(int version)
{
    context_.executeOnce(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// BEGIN stands outside the try, as there is nothing to roll back when it fails. IMMEDIATE takes
// the write lock at the start, so what work() reads cannot be changed by another writer before
// COMMIT. SQLite does not nest BEGIN, so work() must not call transaction() again.
void SqlMigrator::transaction(const std::function<void()>& work)
{
    context_.executeOnce(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        context_.executeOnce(QStringLiteral("COMMIT"));
    } catch (...) {
        if (context_.inTransaction())
            context_.executeOnce(QStringLiteral("ROLLBACK"));
        throw;
    }
}

namespace {

[[noreturn]] void refuseDowngrade(int from, int to)
{
    throw SqlException(
        SqlFailure::migration,
        QStringLiteral("Cannot migrate from version %1 to %2: migration steps can only upgrade").arg(from).arg(to));
}

} // namespace

// Each step commits together with the version it returns. Going from 1 to 4, a failure in the step
// from 3 leaves the file at 3, and a later run continues there. A step has to return a higher
// version than it was given, or the loop does not end.
void runStepByStep(SqlMigrator& migrator, int from, int to, const std::function<int(SqlMigrator&, int)>& step)
{
    if (from > to)
        refuseDowngrade(from, to);
    int version = from;
    while (version < to) {
        migrator.transaction([&] {
            // Another connection may have run this step while this one waited for the lock.
            const int stored = migrator.userVersion();
            if (stored != version) {
                if (stored > to)
                    refuseDowngrade(stored, to);
                version = stored;
                // Leaves only the lambda: the empty transaction commits, and the loop goes on from
                // the stored version or ends if that is already the target.
                return;
            }
            version = step(migrator, version);
            migrator.setUserVersion(version);
        });
    }
}

} // namespace brivane
