/*
 * Turns a database problem, or an exception that reports one, into a localized title and message
 * that show the file path with the platform's own separators.
 */
#include "app/base/database_problem_texts.h"

#include <QDir>

namespace brivane {

DatabaseProblemTexts databaseProblemTexts(const AppLocalizations& texts, DatabaseProblem problem, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (problem) {
    case DatabaseProblem::damaged:
        return {texts.databaseDamagedTitle(), texts.databaseDamagedMessage(shown)};
    case DatabaseProblem::newerVersion:
        return {texts.databaseNewerTitle(), texts.databaseNewerMessage(shown)};
    case DatabaseProblem::foreignFile:
        // The foreign-file texts are returned after the switch, so the function also has a result
        // for a value outside the listed cases.
        break;
    }
    return {texts.databaseForeignTitle(), texts.databaseForeignMessage(shown)};
}

std::optional<DatabaseProblemTexts> databaseProblemTextsFor(const AppLocalizations& texts,
                                                            const std::exception_ptr& error, const QString& path)
{
    const std::optional<DatabaseProblem> problem = databaseProblemOf(error);
    if (!problem)
        return std::nullopt;
    return databaseProblemTexts(texts, *problem, path);
}

} // namespace brivane
