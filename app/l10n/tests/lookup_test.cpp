// Finding a catalogue: by locale, through the app root's scope, and the device kind that
// device-specific texts select on.

#include "app/l10n/app_localizations_de.h"
#include "app/l10n/app_localizations_pt.h"
#include "app/l10n/app_localizations_ro.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <new>
#include <string>

namespace brivane {
namespace {

TEST(LookupAppTexts, GivesTheLanguageOfTheLocaleWhateverItsCountry)
{
    // The spellings differ on purpose: underscore or hyphen, upper case, an encoding or "@"
    // suffix, and "mo", a deprecated code that leads to Romanian.
    const struct {
        const char16_t* locale;
        const char* language;
    } cases[] = {
        {u"pt_BR", "pt"}, {u"pt_PT", "pt"},  {u"mo", "ro"},          {u"ro_MD", "ro"}, {u"de_AT", "de"},
        {u"en_US", "en"}, {u"es-419", "es"}, {u"fr_CA.UTF-8", "fr"}, {u"IT", "it"},    {u"pl_PL@euro", "pl"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.locale);
        const auto fromText = lookupAppTexts(text);
        EXPECT_EQ(fromText->localeName(), QString::fromLatin1(c.language)) << text.toStdString();
        // The encoding suffix is cut off for QLocale, so "fr_CA.UTF-8" becomes "fr_CA"; the text
        // overload above gets the string whole.
        const auto fromLocale = lookupAppTexts(QLocale(text.section(u'.', 0, 0)));
        EXPECT_EQ(fromLocale->localeName(), QString::fromLatin1(c.language)) << text.toStdString();
        EXPECT_TRUE(isSupportedAppLanguage(text)) << text.toStdString();
    }
    // The temporary catalogue lives until the end of the full expression, so the raw pointer is
    // still valid during the cast.
    EXPECT_NE(dynamic_cast<const AppLocalizationsPt*>(lookupAppTexts(u"pt_BR").get()), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsRo*>(lookupAppTexts(u"mo").get()), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(lookupAppTexts(QLocale(QLocale::German, QLocale::Austria)).get()),
              nullptr);
    // A new object on every call.
    EXPECT_NE(lookupAppTexts(u"en").get(), lookupAppTexts(u"en").get());
}

TEST(LookupAppTexts, RejectsOtherLanguagesNamingTheLocale)
{
    const std::string prefix = "AppLocalizations.delegate failed to load unsupported locale ";
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one braced list.
    for (const auto& call :
         {+[] { lookupAppTexts(u"sv_SE"); }, +[] { lookupAppTexts(QLocale(QLocale::Swedish, QLocale::Sweden)); }}) {
        try {
            call();
            ADD_FAILURE() << "no error for Swedish";
        } catch (const UnsupportedAppLocale& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. Both overloads must report the locale as "sv_SE", quotes included.
            EXPECT_EQ(message.rfind(prefix + "\"sv_SE\"", 0), 0u) << message;
            // The quoted locale takes 7 characters, so a length above prefix + 8 means that at
            // least two more follow it.
            EXPECT_GT(message.size(), prefix.size() + 8) << "the sentence asking for a report is missing";
        }
    }
    // Deprecated codes lead to their current language, which here is not one of the eight.
    EXPECT_THROW(lookupAppTexts(u"iw_IL"), UnsupportedAppLocale);
    EXPECT_THROW(lookupAppTexts(u""), UnsupportedAppLocale);
}

TEST(LookupAppTexts, SupportTestAndLanguageLists)
{
    // Case and separator do not matter: "PT-br" counts as Portuguese.
    for (const char16_t* code : {u"ro", u"mo", u"en_US", u"de", u"PT-br"})
        EXPECT_TRUE(isSupportedAppLanguage(QStringView(code))) << QString::fromUtf16(code).toStdString();
    for (const char16_t* code : {u"sv", u"in", u"iw", u"nl_NL", u""})
        EXPECT_FALSE(isSupportedAppLanguage(QStringView(code))) << QString::fromUtf16(code).toStdString();
    EXPECT_TRUE(isSupportedAppLanguage(QLocale(QLocale::Romanian)));
    EXPECT_FALSE(isSupportedAppLanguage(QLocale(QLocale::Swedish)));
    EXPECT_EQ(canonicalLanguageCode(u"MO"), u"ro");
    // Canonical codes are independent of support: "jw" becomes "jv" although no catalogue exists
    // for that language.
    EXPECT_EQ(canonicalLanguageCode(u"jw"), u"jv");
    // List equality compares positions too, so reordering the supported locales fails here. This
    // order is not that of the AppLanguage enum.
    EXPECT_EQ(supportedAppLocales(),
              (QStringList{u"it"_qs, u"en"_qs, u"es"_qs, u"fr"_qs, u"de"_qs, u"pt"_qs, u"ro"_qs, u"pl"_qs}));
    // Ties the list to the lookup: a code listed without a catalogue would throw, and one leading
    // to another language would differ in name.
    for (const QString& code : supportedAppLocales())
        EXPECT_EQ(lookupAppTexts(code)->localeName(), code);

    const AppLocalizationsDelegate& delegate = appLocalizationsDelegate;
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Polish)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::Swedish)));
    EXPECT_EQ(delegate.load(QLocale(QLocale::French, QLocale::Canada))->localeName(), u"fr");
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationsDelegate{}));
}

TEST(AppTextsOf, FindsTheNearestInstalledCatalogueAndFailsOutsideOne)
{
    // The button sits two levels below the root, so finding the root's catalogue takes a walk past
    // a widget that has none. `stray` belongs to no tree.
    QWidget root;
    auto* screen = new QWidget(&root);
    auto* button = new QWidget(screen);
    QWidget stray;
    EXPECT_THROW(appTextsOf(button), AppTextsNotInstalled);
    EXPECT_THROW(appTextsOf(nullptr), AppTextsNotInstalled);

    installAppTexts(&root, lookupAppTexts(u"it"));
    EXPECT_EQ(appTextsOf(button).localeName(), u"it");
    // Compares addresses: both functions, asked from different widgets, must return the one
    // installed object.
    EXPECT_EQ(&textsFor(screen), &appTextsOf(&root));
    EXPECT_THROW(appTextsOf(&stray), AppTextsNotInstalled);

    // The student picks another language: the root's catalogue is replaced.
    installAppTexts(&root, lookupAppTexts(u"de"));
    // Nothing was done to the button itself; the new language reaches it through its ancestors at
    // the next lookup.
    EXPECT_EQ(appTextsOf(button).localeName(), u"de");
    // An inner scope wins over the root.
    installAppTexts(screen, lookupAppTexts(u"pl"));
    EXPECT_EQ(appTextsOf(button).localeName(), u"pl");
    // Installing null takes the screen's own scope away, so the lookup goes on to the root and
    // finds German again.
    installAppTexts(screen, nullptr);
    EXPECT_EQ(appTextsOf(button).localeName(), u"de");
}

TEST(AppTextsOf, AScopeGoesWithItsWidget)
{
    // Widgets made in turn at one place in memory: once a scope is gone, the next widget there
    // is no scope.
    alignas(QWidget) unsigned char place[sizeof(QWidget)];
    // The second round is the one that counts: its widget has the address of the destroyed first
    // scope, and the lookup before installing must still throw. A record kept by address alone and
    // not cleared would return the old catalogue.
    for (int round = 0; round < 2; ++round) {
        auto* scope = new (place) QWidget;
        auto* inside = new QWidget(scope);
        EXPECT_THROW(appTextsOf(inside), AppTextsNotInstalled) << round;
        installAppTexts(scope, lookupAppTexts(u"it"));
        EXPECT_EQ(appTextsOf(inside).localeName(), u"it");
        // Placement new has no matching delete, so the destructor is called by hand. It also
        // deletes `inside`, which is a child of the scope.
        scope->~QWidget();
    }
    QWidget holder;
    installAppTexts(&holder, lookupAppTexts(u"de"));
    auto* moved = new QWidget(&holder);
    QWidget elsewhere;
    // Ownership moves along with the parent: `elsewhere` now deletes the widget, while `holder`
    // keeps its German scope.
    moved->setParent(&elsewhere);
    EXPECT_THROW(appTextsOf(moved), AppTextsNotInstalled) << "a widget moved out of the scope leaves it";
}

TEST(AppTextsOf, EnglishStandsInOnlyOutsideEveryScope)
{
    QWidget root;
    auto* button = new QWidget(&root);
    QWidget stray;
    installAppTexts(&root, lookupAppTexts(u"de"));
    EXPECT_EQ(&appTextsOrEnglish(button), &appTextsOf(button)) << "the scope's own catalogue, not a copy";
    // A German scope exists at this point, but in another widget tree, so it must not affect
    // `stray`.
    EXPECT_EQ(appTextsOrEnglish(&stray).localeName(), u"en");
    EXPECT_EQ(appTextsOrEnglish(nullptr).localeName(), u"en");
    EXPECT_EQ(&appTextsOrEnglish(&stray), &appTextsOrEnglish(nullptr)) << "one English catalogue, built once";
}

TEST(DeviceKind, SizeRuleOfNonDesktopsAndTheDesktopAnswer)
{
    // The shorter side decides, with 600 included: 1024 x 600 is a tablet, whereas 599.5 x 2000 is
    // a phone despite its length. An unknown size counts as a phone.
    const struct {
        std::optional<QSizeF> size;
        DeviceKind expected;
    } cases[] = {
        {QSizeF(600, 900), DeviceKind::tablet},   {QSizeF(1024, 600), DeviceKind::tablet},
        {QSizeF(599.5, 2000), DeviceKind::phone}, {QSizeF(390, 844), DeviceKind::phone},
        {std::nullopt, DeviceKind::phone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deviceKindForScreen(c.size), c.expected);

    // By the size rule 320 x 480 would be a phone; expecting a computer shows that a desktop
    // ignores the widget's size.
    QWidget small;
    small.resize(320, 480);
    EXPECT_EQ(currentDeviceKind(&small), DeviceKind::computer);
    EXPECT_EQ(currentDeviceKind(nullptr), DeviceKind::computer);
    EXPECT_EQ(deviceKindName(&small), u"computer");
    // The text form carries the "DeviceKind." prefix and the member name does not. Message
    // selections accept either.
    EXPECT_EQ(deviceKindText(DeviceKind::tablet), u"DeviceKind.tablet");
    EXPECT_EQ(deviceKindMemberName(DeviceKind::phone), u"phone");
}

} // namespace
} // namespace brivane
