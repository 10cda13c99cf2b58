/*
 * Turns a caught failure into a DatabaseProblem by rethrowing it and sorting by type, and builds
 * the database path without touching the disk.
 */
#include "app/core/database_problem.h"

#include "app/core/app_database.h"

#include <QDir>
#include <QStandardPaths>

#include <sqlite3.h>

namespace brivane {

std::optional<DatabaseProblem> databaseProblemOf(const std::exception_ptr& error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseProblemError& e) {
        // Must be caught before SqlException, its base class, whose handler would otherwise take
        // it and lose the stored problem.
        return e.problem();
    } catch (const SqlException& e) {
        if (e.primaryCode() == SQLITE_NOTADB || e.primaryCode() == SQLITE_CORRUPT)
            return DatabaseProblem::damaged;
    } catch (...) {
    }
    return std::nullopt;
}

QString appDatabaseFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(kDatabaseFileName));
}

} // namespace brivane
