#pragma once

// What a database runs when its connection first meets its file: create the schema of a new
// file, upgrade an older one, then set up the connection. The three hooks run on the worker
// thread, one after another, before the first request is served; they must capture only
// immutable data (the schema description), never objects of the UI thread.

#include "platform/sql/sql_rows.h"
#include "platform/sql/sql_schema.h"

#include <functional>
#include <optional>

namespace brivane {

class SqlWorkerContext;

// Worker-side access to the connection while the schema is checked.
class SqlMigrator {
public:
    explicit SqlMigrator(SqlWorkerContext& context)
        : context_(context)
    {
    }

    SqlExecResult execute(const QString& sql, const SqlArgs& args = {});
    SqlRows select(const QString& sql, const SqlArgs& args = {});
    // A table (when absent), a full-text table (when absent), an index or a trigger.
    void create(const SchemaEntity& entity);
    void createTable(const TableDef& table);
    int userVersion();
    void setUserVersion(int version);
    // Runs `work` in one BEGIN IMMEDIATE ... COMMIT; rolls back and rethrows when it throws.
    void transaction(const std::function<void()>& work);

private:
    SqlWorkerContext& context_;
};

struct OpeningDetails {
    std::optional<int> versionBefore; // none: the file had no schema
    int versionNow = 0;
    bool wasCreated() const { return !versionBefore; }
};

struct MigrationStrategy {
    // A file without schema (user version 0). Runs in one transaction together with the write
    // of the new user version, so an interrupted create leaves the file as it was.
    std::function<void(SqlMigrator&)> onCreate;
    // A file whose user version differs from the schema version.
    std::function<void(SqlMigrator&, int from, int to)> onUpgrade;
    // Every open, after create or upgrade (outside any transaction, so pragmas take effect).
    std::function<void(SqlMigrator&, const OpeningDetails&)> beforeOpen;
};

// The schema a connection checks its file against.
struct SqlSchemaPlan {
    int version = 1;
    MigrationStrategy strategy;
};

// Runs `step` from `from` until `to`, storing each reached version as the user version. Each
// step and the write of its version commit together in one transaction, so a step that fails or
// is interrupted leaves the file at the version before it, and a failed version write fails the
// upgrade. Refuses a downgrade (from > to) before running anything.
void runStepByStep(SqlMigrator& migrator, int from, int to, const std::function<int(SqlMigrator&, int)>& step);

} // namespace brivane
