#pragma once

// The one database object of the app, over "varnelode.sqlite" in the app data folder. It is
// created by its provider, opens its file on its worker at the first statement (creating the
// schema of version 18 in a new file), and is closed when the provider's container goes.

#include "app/core/schema.h"
#include "platform/sql/sql_database.h"

#include <functional>
#include <memory>

namespace brivane {

inline constexpr char kDatabaseFileName[] = "varnelode.sqlite";

// Where the database lives. Each function may throw when the platform has no such folder.
struct DatabaseLocations {
    std::function<QString()> temporaryDirectory;
    std::function<QString()> dataDirectory;
};

// The app's own folders, both made private to the user (mode 0700): data
// `$XDG_DATA_HOME/Brivane`, temporary files `$XDG_CACHE_HOME/Brivane/tmp` (so clean-ups touch
// only our files).
DatabaseLocations standardDatabaseLocations();
QString appDataDirectory();
QString appTemporaryDirectory();

// A connection whose opening runs at the first request: once per process SQLite's temporary
// folder is set to the temporary directory (a failure leaves it unset, so the next opening asks
// again), then the file is located in the data directory. A failure fails the requests that
// wait for it; the next request tries again.
std::shared_ptr<SqlConnection> openDatabaseConnection(DatabaseLocations locations = standardDatabaseLocations());

class AppDatabase final : public SqlDatabase {
public:
    // Stores the connection; builds nothing and opens nothing.
    explicit AppDatabase(std::shared_ptr<SqlConnection> connection);

    int schemaVersion() const override { return kAppSchemaVersion; }

    // A new list of the 84 entities in creation order (the same objects on every call).
    std::vector<const SchemaEntity*> listSchemaEntities() const;
    // The entity of that SQL name (table, index or trigger); throws std::out_of_range.
    const SchemaEntity& entity(QAnyStringView name) const;
    const TableDef& table(QAnyStringView name) const { return appTable(name); }

protected:
    MigrationStrategy createMigrationStrategy() const override;
    const std::vector<TableUpdateRule>& tableUpdateRules() const override;
    std::vector<const SchemaEntity*> schemaEntities() const override { return listSchemaEntities(); }
};

namespace detail {
// Forgets that the temporary directory was set, for tests that check the once-per-process rule.
void resetTemporaryDirectoryFlagForTesting();
} // namespace detail

} // namespace brivane
