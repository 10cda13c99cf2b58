// The interface language: which of the eight the app runs in, what a choice stores, the names
// the language screen shows and the terms its search matches.

#include "app/base/app_state.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/language_settings.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace brivane;
using brivane::testing::await;

namespace {

// Keeps preferences in a map that the test reads directly through its own shared pointer. With
// failWrites set, write and remove throw while both reads go on answering.
class MemoryPreferences : public PreferencesBackend {
public:
    QMap<QString, QString> values;
    bool failWrites = false;
    std::optional<QString> read(const QString& key) override
    {
        // QMap::value gives an empty QString for a key that is absent, so contains decides first;
        // an absent key then reads as nullopt and not as a stored empty text.
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    void write(const QString& key, const QString& value) override
    {
        // Throwing before the map is touched leaves the earlier value in place, as a failed write
        // should.
        if (failWrites)
            throw PreferencesError("not writable");
        values.insert(key, value);
    }
    void remove(const QString& key) override
    {
        if (failWrites)
            throw PreferencesError("not writable");
        values.remove(key);
    }
    QMap<QString, QString> readAll() override { return values; }
};

TEST(AppLocale, ResolvesTheChoiceElseTheFirstSupportedDeviceLanguageElseEnglish)
{
    // The device list is walked in order until a supported language turns up: for "ja-JP",
    // "pl_PL.UTF-8" the first is passed over and the second gives "pl". Region and encoding are
    // dropped, whether they follow a hyphen or an underscore.
    struct Case {
        std::optional<QString> stored;
        QStringList devices;
        const char* expected;
    } cases[] = {
        {std::nullopt, {QStringLiteral("fr-CA"), QStringLiteral("en-US")}, "fr"},
        {std::nullopt, {QStringLiteral("ja"), QStringLiteral("ko")}, "en"},
        {std::nullopt, {QStringLiteral("mo")}, "ro"},
        {std::nullopt, {QStringLiteral("ja-JP"), QStringLiteral("pl_PL.UTF-8")}, "pl"},
        {std::nullopt, {}, "en"},
        {QStringLiteral("xx"), {QStringLiteral("de-AT")}, "de"}, // not one of the eight: the device's
        {QStringLiteral("it"), {QStringLiteral("de-AT")}, "it"},
        {QStringLiteral("mo"), {QStringLiteral("en")}, "ro"}, // stored codes are normalised too
    };
    for (const Case& c : cases) {
        // A new container for each case keeps the overridden choice and devices of one case out of
        // the next.
        ProviderContainer container({initialLocaleTextProvider.overrideWithValue(c.stored),
                                     deviceLocalesProvider.overrideWithValue(c.devices)});
        EXPECT_EQ(container.read(appLocaleProvider), QString::fromLatin1(c.expected))
            << c.stored.value_or(QStringLiteral("-")).toStdString() << " " << c.devices.join(',').toStdString();
    }
}

TEST(AppLocale, DeprecatedLanguageSubtagsTakeTheirPreferredCode)
{
    // "IW" shows that case is ignored. The last two pairs show that a current code and an unknown
    // one come back unchanged.
    for (const auto& [deprecated, preferred] :
         {std::pair{"mo", "ro"}, std::pair{"IW", "he"}, std::pair{"in", "id"}, std::pair{"aam", "aas"},
          std::pair{"adp", "dz"}, std::pair{"yuu", "yug"}, std::pair{"ro", "ro"}, std::pair{"xyz", "xyz"}})
        EXPECT_EQ(canonicalLanguageCode(QString::fromLatin1(deprecated)), QString::fromLatin1(preferred)) << deprecated;
}

TEST(AppLocale, AChoiceSwitchesAtOnceAndIsStoredOrRemoved)
{
    auto backend = std::make_shared<MemoryPreferences>();
    // A real PreferenceStore sits over the map, so the key and value it writes can be checked. The
    // device speaks French so that dropping the choice gives a result different from the chosen
    // "it".
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(backend)),
                                 deviceLocalesProvider.overrideWithValue({QStringLiteral("fr-FR")})});
    await(setChosenLocale(container, QStringLiteral("it")));
    EXPECT_EQ(container.read(appLocaleProvider), u"it");
    EXPECT_EQ(backend->values.value(QStringLiteral("app.locale")), u"it");

    // No choice removes the key instead of storing an empty value, and the language falls back to
    // the device's "fr".
    await(setChosenLocale(container, std::nullopt));
    EXPECT_EQ(container.read(appLocaleProvider), u"fr");
    EXPECT_FALSE(backend->values.contains(QStringLiteral("app.locale")));

    // A failed write propagates; the new language stays for this run.
    backend->failWrites = true;
    EXPECT_THROW(await(setChosenLocale(container, QStringLiteral("pl"))), PreferencesError);
    EXPECT_EQ(container.read(appLocaleProvider), u"pl");
}

// Gives the codes the search would show for a raw query, in the order of supportedAppLocales. The
// query is folded here because languageMatchesQuery takes it already folded.
QStringList matches(const QString& query)
{
    QStringList found;
    for (const QString& code : supportedAppLocales())
        if (languageMatchesQuery(code, foldLanguageQuery(query)))
            found << code;
    return found;
}

TEST(LanguageSearch, MatchesNamesInEveryLanguageWithoutAccentsOrCase)
{
    EXPECT_EQ(matches(QStringLiteral("ESPAÑOL")), QStringList{QStringLiteral("es")});
    EXPECT_EQ(matches(QStringLiteral("francais")), QStringList{QStringLiteral("fr")});
    EXPECT_EQ(matches(QStringLiteral("rumano")), QStringList{QStringLiteral("ro")});
    // Only containment is checked, since two letters may also occur in the names of other
    // languages.
    EXPECT_TRUE(matches(QStringLiteral("de")).contains(QStringLiteral("de")));
    // Blanks around the query are dropped, and part of a name is enough.
    EXPECT_EQ(matches(QStringLiteral("  pol ")), QStringList{QStringLiteral("pl")});
    EXPECT_TRUE(matches(QStringLiteral("zzz")).isEmpty());
    // An empty query matches every language, so the whole list shows before anything is typed.
    EXPECT_EQ(matches(QString()), supportedAppLocales());
    // Every language's own catalogue names every language, so each finds itself in each.
    for (const QString& interface : supportedAppLocales()) {
        const auto texts = lookupAppTexts(interface);
        for (const QString& code : supportedAppLocales())
            EXPECT_TRUE(matches(languageNameInInterface(*texts, code)).contains(code))
                << interface.toStdString() << " " << code.toStdString();
    }
}

TEST(LanguageSearch, NamesInTheInterfaceLanguage)
{
    const auto en = lookupAppTexts(u"en");
    EXPECT_EQ(languageNameInInterface(*en, QStringLiteral("it")), u"Italian");
    EXPECT_EQ(languageNameInInterface(*en, QStringLiteral("en")), u"English");
    // The deprecated "mo" is normalised to "ro" before the name is looked up.
    EXPECT_EQ(languageNameInInterface(*en, QStringLiteral("mo")), u"Romanian");
    // A code outside the supported set has no name in the catalogue and comes back as it is.
    EXPECT_EQ(languageNameInInterface(*en, QStringLiteral("ja")), u"ja");
}

} // namespace
