/*
 * Turns a locale into a newly built text catalogue, or tells whether there is one. Both kinds of
 * input, QLocale and plain text, are first reduced to a canonical language code, which is then
 * matched against eight fixed languages; where the support test answers false, lookupAppTexts
 * throws. The languages are listed three times, for building, for testing and for display, so
 * adding one means changing all three.
 */
#include "app/l10n/app_texts_lookup.h"

#include "app/l10n/app_localizations_de.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/app_localizations_es.h"
#include "app/l10n/app_localizations_fr.h"
#include "app/l10n/app_localizations_it.h"
#include "app/l10n/app_localizations_pl.h"
#include "app/l10n/app_localizations_pt.h"
#include "app/l10n/app_localizations_ro.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace brivane {

namespace {

// A locale written as text, split into its language and the rest, without any encoding
// ("en_US.UTF-8") or modifier ("de_DE@euro").
struct LocaleText {
    QString language;
    QString text; // language, script and country joined by "_"
};

// Empty or separator-only input gives two empty fields, which match no language. Subtags that are
// neither script nor country are dropped from the text: "zh-hant-tw" becomes language "zh" and
// text "zh_Hant_TW".
LocaleText parseLocaleText(QStringView raw)
{
    QString plain = raw.toString();
    // The cut comes before hyphens are unified and the text is split; otherwise "en_US.UTF-8"
    // would break into "en", "US.UTF" and "8" and lose its country.
    const qsizetype cut = plain.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        plain.truncate(cut);
    plain.replace(u'-', u'_');
    const QStringList subtags = plain.split(u'_', Qt::SkipEmptyParts);
    LocaleText out;
    if (subtags.isEmpty())
        return out;
    out.language = canonicalLanguageCode(subtags.first());
    out.text = out.language;
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& tag = subtags[i];
        // The letter test keeps a four-character variant such as "1996" from being taken for a
        // script.
        if (tag.size() == 4 && tag[0].isLetter()) // script: "Latn"
            out.text += u'_' + tag.first(1).toUpper() + tag.sliced(1).toLower();
        else if (tag.size() == 2 || (tag.size() == 3 && tag[0].isDigit())) // country: "BR", "419"
            out.text += u'_' + tag.toUpper();
    }
    return out;
}

// Compares exactly, so the code must already be canonical: "PT" or "mo" would give null here. The
// caller owns the new object; both lookupAppTexts overloads turn null into an exception.
std::unique_ptr<AppLocalizations> textsForLanguage(const QString& language)
{
    // The eight codes in alphabetical order; the first equal one wins.
    if (language == u"de")
        return std::make_unique<AppLocalizationsDe>(language);
    if (language == u"en")
        return std::make_unique<AppLocalizationsEn>(language);
    if (language == u"es")
        return std::make_unique<AppLocalizationsEs>(language);
    if (language == u"fr")
        return std::make_unique<AppLocalizationsFr>(language);
    if (language == u"it")
        return std::make_unique<AppLocalizationsIt>(language);
    if (language == u"pl")
        return std::make_unique<AppLocalizationsPl>(language);
    if (language == u"pt")
        return std::make_unique<AppLocalizationsPt>(language);
    if (language == u"ro")
        return std::make_unique<AppLocalizationsRo>(language);
    return nullptr;
}

// Must name the same codes as textsForLanguage. A code found only here would pass the support test
// and then make lookupAppTexts throw.
bool isCatalogueLanguage(const QString& language)
{
    static const QStringList kLanguages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                        QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pl"),
                                        QStringLiteral("pt"), QStringLiteral("ro")};
    return kLanguages.contains(language);
}

} // namespace

UnsupportedAppLocale::UnsupportedAppLocale(const QString& localeText)
    : std::runtime_error(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". The app "
                                        "only loads the languages of its text catalogue, so this points to a fault in "
                                        "how the catalogue was generated: please report it together with the "
                                        "catalogue generation set-up that was used.")
                             .arg(localeText)
                             .toStdString())
{
}

QString canonicalLanguageCode(QStringView language)
{
    // The deprecated language subtags of the IANA Language Subtag Registry that name a
    // preferred value, sorted by the deprecated code.
    struct Alias {
        const char* deprecated;
        const char* preferred;
    };
    // The binary search below depends on this order; an entry out of place may not be found. The
    // replacement is returned without a second look-up, so no preferred code may itself stand in
    // the deprecated column.
    static constexpr Alias aliases[] = {
        {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
        {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"},
        {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"},
        {"ilw", "gal"}, {"in", "id"},   {"iw", "he"},   {"jeg", "oyb"}, {"ji", "yi"},   {"jw", "jv"},   {"kgc", "tdf"},
        {"kgh", "kml"}, {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
        {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mo", "ro"},   {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"},
        {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"}, {"puz", "pub"},
        {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"}, {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"},
        {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
        {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"},
        {"yuu", "yug"},
    };
    // Adding or removing an entry does not compile until this count is changed too.
    static_assert(std::size(aliases) == 78);
    // Lower case first, as the table holds only lower-case codes. The Latin-1 copy serves the
    // search alone; an unlisted code is returned from the QString.
    const QString code = language.toString().toLower();
    const QByteArray key = code.toLatin1();
    const auto* end = std::end(aliases);
    // Finds the first entry not below the key. "mo" lands on its own entry and gives "ro"; "de"
    // lands on "drh", which differs, so "de" comes back unchanged; "zh" runs past the last entry,
    // hence the test against end before reading.
    const auto* found = std::lower_bound(std::begin(aliases), end, key, [](const Alias& alias, const QByteArray& k) {
        return std::strcmp(alias.deprecated, k.constData()) < 0;
    });
    if (found != end && key == found->deprecated)
        return QString::fromLatin1(found->preferred);
    return code;
}

std::unique_ptr<AppLocalizations> lookupAppTexts(const QLocale& locale)
{
    // QLocale already holds the current code of a deprecated one.
    const QString language = canonicalLanguageCode(QLocale::languageToCode(locale.language()));
    if (auto texts = textsForLanguage(language))
        return texts;
    throw UnsupportedAppLocale(locale.name());
}

std::unique_ptr<AppLocalizations> lookupAppTexts(QStringView localeText)
{
    const LocaleText parsed = parseLocaleText(localeText);
    if (auto texts = textsForLanguage(parsed.language))
        return texts;
    // Names the normalised text, not the input: "xx-yy.UTF-8" is reported as "xx_YY".
    throw UnsupportedAppLocale(parsed.text);
}

bool isSupportedAppLanguage(const QLocale& locale)
{
    return isCatalogueLanguage(canonicalLanguageCode(QLocale::languageToCode(locale.language())));
}

bool isSupportedAppLanguage(QStringView localeText)
{
    // Uses the same parsing as the text overload of lookupAppTexts, so "mo" and "de_DE@euro" both
    // count as supported.
    return isCatalogueLanguage(parseLocaleText(localeText).language);
}

const QStringList& supportedAppLocales()
{
    // The order is the one shown to the user, not the alphabetical one used above. The list is
    // built on the first call and then shared by later ones.
    static const QStringList kLocales{QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
                                      QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("pt"),
                                      QStringLiteral("ro"), QStringLiteral("pl")};
    return kLocales;
}

} // namespace brivane
