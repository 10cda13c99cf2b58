#pragma once

// The interface language as the student chooses it: storing the choice, the languages' names
// in the interface language, and the terms the language search matches.

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brivane {

class AppLocalizations;
class ProviderContainer;

// Sets the chosen language first (the whole interface switches at once), then stores its
// canonical code under "app.locale", or removes the key for none (follow the device). A failed
// write propagates; the new language stays shown until the next start.
QCoro::Task<> setChosenLocale(ProviderContainer& container, std::optional<QString> locale);

// The name of a supported language in the texts' language ("it" is "Italian" in English); the
// canonical code itself for any other code.
QString languageNameInInterface(const AppLocalizations& texts, const QString& code);

// For each supported code: its folded native name, the code, then its folded name in each of
// the eight interface languages, in supported order. Built once.
const QMap<QString, QStringList>& languageSearchTerms();

// The query as the search compares it: trimmed, lower case, accents removed.
QString foldLanguageQuery(const QString& text);
// Whether the supported language has a term containing the folded query (every one does for
// an empty query).
bool languageMatchesQuery(const QString& code, const QString& foldedQuery);

} // namespace brivane
