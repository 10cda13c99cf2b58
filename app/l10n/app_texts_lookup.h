#pragma once

// The catalogue for a language where there is no screen (notifications, widget data, the
// background backup, the sign-in reply page), the app's languages, and the delegate through
// which the app root installs the catalogue.

#include "app/l10n/app_localizations.h"

#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <stdexcept>

namespace brivane {

// Raised by lookupAppTexts for a language outside the catalogue; a programming error, since
// the app only ever runs in one of its own languages.
class UnsupportedAppLocale : public std::runtime_error {
public:
    explicit UnsupportedAppLocale(const QString& localeText);
};

// The language code in canonical form: lower case, a deprecated code replaced by its current
// one ("mo" -> "ro", "in" -> "id", "iw" -> "he", "ji" -> "yi", "jw" -> "jv").
QString canonicalLanguageCode(QStringView language);

// A new catalogue for the language of the locale; country, script and variant are ignored
// ("pt_BR" gives Portuguese). Throws UnsupportedAppLocale for any other language.
std::unique_ptr<AppLocalizations> lookupAppTexts(const QLocale& locale);
// The same for a locale written as text: "pt_BR", "de-AT", "mo", "en_US.UTF-8".
std::unique_ptr<AppLocalizations> lookupAppTexts(QStringView localeText);

// True when the canonical language of the locale is one of the catalogue's eight.
bool isSupportedAppLanguage(const QLocale& locale);
bool isSupportedAppLanguage(QStringView localeText);

// The app's languages as the language picker and the app root list them: it, en, es, fr, de,
// pt, ro, pl.
const QStringList& supportedAppLocales();

// Installs the catalogue for the app root: loading is immediate (no files, no waiting), and a
// rebuilt root keeps the catalogue already loaded.
class AppLocalizationsDelegate {
public:
    bool isSupported(const QLocale& locale) const { return isSupportedAppLanguage(locale); }
    std::unique_ptr<AppLocalizations> load(const QLocale& locale) const { return lookupAppTexts(locale); }
    bool shouldReload(const AppLocalizationsDelegate& /*old*/) const { return false; }
};

inline constexpr AppLocalizationsDelegate appLocalizationsDelegate{};

} // namespace brivane
