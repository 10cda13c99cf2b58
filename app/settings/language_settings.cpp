/*
 * Applies and stores the interface language, and matches search text against the languages' names.
 * The same matched code goes to the state and to the store. The search terms are folded like the
 * query, so matching is a plain substring test, and callers must pass the query through
 * foldLanguageQuery first.
 */
#include "app/settings/language_settings.h"

#include "app/base/app_state.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/display_settings.h"
#include "app/settings/preference_store_provider.h"
#include "platform/providers/provider_container.h"

#include <memory>
#include <vector>

namespace brivane {

QCoro::Task<> setChosenLocale(ProviderContainer& container, std::optional<QString> locale)
{
    const std::shared_ptr<PreferenceStore> store = container.read(preferenceStoreProvider);
    const std::optional<QString> chosen = matchSupportedLocale(locale);
    container.readNotifier(chosenLocaleProvider)->setChosenLocale(chosen);
    const QString key = QStringLiteral("app.locale");
    // With no matched locale the key is removed, not written as empty text, so a later read finds
    // no value at all.
    if (chosen) {
        const QString code = *chosen;
        co_await store->writePreference(key, code);
    } else {
        co_await store->removePreference(key);
    }
}

QString languageNameInInterface(const AppLocalizations& texts, const QString& code)
{
    const QString canonical = canonicalLanguageCode(code);
    if (canonical == u"it")
        return texts.settingsLanguageItalian();
    if (canonical == u"en")
        return texts.settingsLanguageEnglish();
    if (canonical == u"es")
        return texts.settingsLanguageSpanish();
    if (canonical == u"fr")
        return texts.settingsLanguageFrench();
    if (canonical == u"de")
        return texts.settingsLanguageGerman();
    if (canonical == u"pt")
        return texts.settingsLanguagePortuguese();
    if (canonical == u"ro")
        return texts.settingsLanguageRomanian();
    if (canonical == u"pl")
        return texts.settingsLanguagePolish();
    return canonical;
}

const QMap<QString, QStringList>& languageSearchTerms()
{
    // A function-local static is initialised by the first call, even when threads race, and the
    // returned reference stays valid until the program ends.
    static const QMap<QString, QStringList> terms = [] {
        // The catalogues are loaded once up front, because every code needs its name from each of
        // them.
        std::vector<std::unique_ptr<AppLocalizations>> catalogues;
        for (const QString& language : supportedAppLocales())
            catalogues.push_back(lookupAppTexts(language));
        QMap<QString, QStringList> built;
        for (const QString& code : supportedAppLocales()) {
            // For "it" the list starts with "italiano" and "it", followed by its name from each
            // catalogue, such as "italian" from the English one.
            QStringList list{foldDiacritics(nativeLanguageName(code)), code};
            for (const auto& texts : catalogues)
                list << foldDiacritics(languageNameInInterface(*texts, code));
            built.insert(code, list);
        }
        return built;
    }();
    return terms;
}

QString foldLanguageQuery(const QString& text)
{
    return foldDiacritics(text.trimmed());
}

bool languageMatchesQuery(const QString& code, const QString& foldedQuery)
{
    if (foldedQuery.isEmpty())
        return true;
    // An unsupported code yields an empty list and so no match, without adding an entry to the
    // map. For "it", the query "ital" matches through "italiano".
    for (const QString& term : languageSearchTerms().value(code)) {
        if (term.contains(foldedQuery))
            return true;
    }
    return false;
}

} // namespace brivane
