/*
 * Locates the app's folders, prepares the deferred opening of the database file and ties the
 * schema's entities, migrations and update rules to the database object. The connection holds a
 * callback that, when run, sets SQLite's temporary directory if that is still due, then returns
 * the file path and options. Folder failures surface as SqlException from that callback, not when
 * the connection object is created.
 */
#include "app/core/app_database.h"

#include "app/core/database_migration.h"
#include "app/core/table_update_rules.h"
#include "platform/sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace brivane {

namespace {

// Touched only on the UI thread; survives container rebuilds.
bool temporaryDirectorySet = false;

QString ensureDirectory(const QString& path, bool privateToUser)
{
    if (path.isEmpty())
        throw SqlException(SqlFailure::open, QStringLiteral("The platform reports no such directory"));
    if (!QDir().mkpath(path))
        throw SqlException(SqlFailure::open, QStringLiteral("Cannot create the directory %1").arg(path));
    // This also runs for a directory that already exists, since mkpath succeeds then too, so
    // looser permissions are tightened again on each call.
    if (privateToUser &&
        !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw SqlException(SqlFailure::open, QStringLiteral("Cannot make %1 private").arg(path));
    return path;
}

} // namespace

QString appDataDirectory()
{
    // The student's notes, photos and recordings: other users of the machine may not look in.
    return ensureDirectory(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), true);
}

QString appTemporaryDirectory()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Tested before the suffix is added: an empty path would become "/tmp", get past the empty
    // check in ensureDirectory and have the system's shared directory made private.
    if (cache.isEmpty())
        throw SqlException(SqlFailure::open, QStringLiteral("The platform reports no cache directory"));
    return ensureDirectory(cache + QStringLiteral("/tmp"), true);
}

DatabaseLocations standardDatabaseLocations()
{
    // Passes the functions themselves, uncalled, so no directory is created until an opening asks
    // for it.
    return DatabaseLocations{appTemporaryDirectory, appDataDirectory};
}

std::shared_ptr<SqlConnection> openDatabaseConnection(DatabaseLocations locations)
{
    // The locations are captured by copy because the callback outlives this call.
    return std::make_shared<SqlConnection>([locations]() {
        if (!temporaryDirectorySet) {
            setSqliteTemporaryDirectory(locations.temporaryDirectory());
            temporaryDirectorySet = true;
        }
        const QString folder = locations.dataDirectory();
        SqlOpenOptions options;
        options.path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
        // Before the schema check touches the file, so another connection's lock is waited for.
        options.busyTimeoutMs = 5000;
        return options;
    });
}

void detail::resetTemporaryDirectoryFlagForTesting()
{
    // Clears only the flag; SQLite keeps its current directory until the next opening sets it
    // again.
    temporaryDirectorySet = false;
}

AppDatabase::AppDatabase(std::shared_ptr<SqlConnection> connection)
    : SqlDatabase(std::move(connection))
{
}

std::vector<const SchemaEntity*> AppDatabase::listSchemaEntities() const
{
    std::vector<const SchemaEntity*> list;
    const auto& entities = appSchemaEntities();
    list.reserve(entities.size());
    // Bound by reference because the list keeps addresses: the address of a loop copy would dangle
    // after its iteration.
    for (const auto& entity : entities)
        list.push_back(&entity);
    return list;
}

const SchemaEntity& AppDatabase::entity(QAnyStringView name) const
{
    for (const auto& entity : appSchemaEntities()) {
        if (QAnyStringView::equal(name, QLatin1String(entity.name)))
            return entity;
    }
    throw std::out_of_range("no such schema entity: " + name.toString().toStdString());
}

MigrationStrategy AppDatabase::createMigrationStrategy() const
{
    return buildMigrationStrategy(*this);
}

const std::vector<TableUpdateRule>& AppDatabase::tableUpdateRules() const
{
    return appTableUpdateRules();
}

} // namespace brivane
