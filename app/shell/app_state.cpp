/*
 * Settles the app's language in two steps: a stored text counts only if it is a supported code,
 * otherwise the first supported device language wins, then English.
 */
#include "app_state.h"

#include "app/l10n/app_texts_lookup.h"

#include <QLocale>

namespace brivane {

// The match is exact, with no trimming or case folding.
std::optional<QString> matchSupportedLocale(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    for (const QString& code : supportedAppLocales()) {
        if (*text == code)
            return code;
    }
    return std::nullopt;
}

QString resolveAppLocale(const std::optional<QString>& chosen, const QStringList& deviceLocales)
{
    // Returned unchecked, so callers filter it through matchSupportedLocale first, as bootstrapApp
    // does.
    if (chosen)
        return *chosen;
    for (const QString& device : deviceLocales) {
        // "pt-BR", "mo", "en_US.UTF-8": the language part, with legacy codes mapped.
        qsizetype end = 0;
        // For "pt-BR" this stops at the hyphen with end = 2, leaving "pt".
        while (end < device.size() && device[end].isLetter())
            ++end;
        const QString language = canonicalLanguageCode(QStringView(device).left(end));
        if (supportedAppLocales().contains(language))
            return language;
    }
    return QStringLiteral("en");
}

} // namespace brivane
