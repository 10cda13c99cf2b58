#pragma once

// Why the app cannot use the database file at all, as a type rather than a text: the screens
// tell the student what happened and what to do from it, and the file is left as it was.

#include "platform/sql/sql_error.h"

#include <exception>
#include <optional>

namespace brivane {

enum class DatabaseProblem {
    damaged,      // not an SQLite database, or SQLite found its contents corrupt
    newerVersion, // written by a newer Brivane (its user_version is above ours)
    foreignFile,  // another application's database (tables that are not ours, no version)
};

// The refusals of the app's own schema check. It stays an SqlException (kind migration), so
// code that handles database failures in general still does.
class DatabaseProblemError : public SqlException {
public:
    DatabaseProblemError(DatabaseProblem problem, const QString& message)
        : SqlException(SqlFailure::migration, message)
        , problem_(problem)
    {
    }
    DatabaseProblem problem() const { return problem_; }

private:
    DatabaseProblem problem_;
};

// The problem a failure reports, if it is one: the app's refusals carry theirs, and SQLite's
// "not a database" and "corrupt" result codes mean a damaged file. Anything else (a busy file,
// a full disk, no failure) gives nothing.
std::optional<DatabaseProblem> databaseProblemOf(const std::exception_ptr& error);

// Where the app's database file is in the standard data folder (nothing is created).
QString appDatabaseFilePath();

} // namespace brivane
