#pragma once

// The words every screen uses when the database file cannot be used: what is wrong with it and
// what the student can do, naming the file.

#include "app/core/database_problem.h"
#include "app/l10n/app_localizations.h"

#include <exception>
#include <optional>

namespace brivane {

struct DatabaseProblemTexts {
    QString title;
    QString message;
};

DatabaseProblemTexts databaseProblemTexts(const AppLocalizations& texts, DatabaseProblem problem,
                                          const QString& path = appDatabaseFilePath());

// The texts of the problem `error` reports, or nothing when it is no such problem.
std::optional<DatabaseProblemTexts> databaseProblemTextsFor(const AppLocalizations& texts,
                                                            const std::exception_ptr& error,
                                                            const QString& path = appDatabaseFilePath());

} // namespace brivane
