// The language screen the settings page opens, in the app as start-up builds it over in-memory
// preferences: the search, the rows, what a choice stores and when the screen leaves; and the
// address of the legal pages.

#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings_page/language_screen.h"
#include "app/settings_page/settings_rows.h"
#include "app/shell/app_root.h"
#include "app/ui/components/search_pill.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace brivane;
using namespace brivane::testing;

namespace {

class LabelReporter : public ErrorReporter {
public:
    mutable QStringList labels;
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels << label.value_or(QString());
    }
};

QCoro::Task<> pushPage(Router& router, QString location)
{
    auto pushing = router.push(location);
    co_await std::move(pushing);
}

StartupValues studentIn(const char* locale)
{
    StartupValues values = settledStudent();
    if (locale)
        values.localeText = QString::fromLatin1(locale);
    return values;
}

// The app on "/settings" with one page pushed over it.
struct PagesApp {
    FakeStore fake;
    std::shared_ptr<LabelReporter> reporter = std::make_shared<LabelReporter>();
    std::unique_ptr<AppScope> scope;

    PagesApp(const char* location, StartupValues values, std::vector<Override> extra = {})
    {
        extra.push_back(errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)));
        extra.push_back(deviceLocalesProvider.overrideWithValue({QStringLiteral("fr-CA"), QStringLiteral("en-US")}));
        scope = scopeFor(values, fake.store, nullptr, std::move(extra));
        scope->resize(1440, 900);
        scope->mountRoot();
        scope->show();
        drainEvents();
        router().go(QStringLiteral("/settings"));
        drainEvents();
        runDetached(pushPage(router(), QString::fromLatin1(location)));
        drainEvents();
    }
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    SnackBarHost* snacks() { return static_cast<AppRoot*>(scope->root())->snackBarHost(); }
    ProviderContainer& container() { return scope->container(); }
    template <typename W>
    W* find(const QString& name)
    {
        return scope->findChild<W*>(name);
    }
    QString stored(const char* key) const
    {
        return fake.backend->values.value(QString::fromLatin1(key), QStringLiteral("<not written>"));
    }
};

struct LanguageApp : PagesApp {
    explicit LanguageApp(StartupValues values = studentIn("en"))
        : PagesApp("/settings/language", std::move(values))
    {
    }
    LanguageScreen* screen() { return scope->findChild<LanguageScreen*>(); }
    void type(const QString& query)
    {
        // As the student types: the field reports edits, not texts set by the program.
        QLineEdit* field = screen()->search()->field();
        field->selectAll();
        QTest::keyClicks(field, query);
        drainEvents();
    }
    // The rows left visible: "device", the language codes, or "none" for the empty note.
    QStringList shown()
    {
        QStringList rows;
        if (find<SettingsTile>(QStringLiteral("language-device"))->isVisibleTo(screen()))
            rows << QStringLiteral("device");
        for (const QString& code : supportedAppLocales())
            if (find<LanguageTile>(QStringLiteral("language-") + code)->isVisibleTo(screen()))
                rows << code;
        if (find<QLabel>(QStringLiteral("language-none"))->isVisibleTo(screen()))
            rows << QStringLiteral("none");
        return rows;
    }
    LanguageTile* tile(const char* code) { return find<LanguageTile>(QStringLiteral("language-") + code); }
};

TEST(LanguageScreen, TheSearchFiltersAtEachKeystroke)
{
    LanguageApp app;
    ASSERT_NE(app.screen(), nullptr);
    struct Case {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"ESPAÑOL", {QStringLiteral("es")}}, {"francais", {QStringLiteral("fr")}},
        {"rumano", {QStringLiteral("ro")}},  {"system", {QStringLiteral("device")}},
        {"zzz", {QStringLiteral("none")}},
    };
    for (const Case& c : cases) {
        app.type(QString::fromUtf8(c.query));
        EXPECT_EQ(app.shown(), c.rows) << c.query;
    }
    app.type(QStringLiteral("de"));
    EXPECT_TRUE(app.shown().contains(QStringLiteral("de")));
    EXPECT_FALSE(app.shown().contains(QStringLiteral("none")));

    // The clear button empties the field and every row is back.
    QToolButton* clear = app.screen()->search()->clearButton();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), u"Clear");
    clear->click();
    drainEvents();
    QStringList all{QStringLiteral("device")};
    all << supportedAppLocales();
    EXPECT_EQ(app.shown(), all);
}

TEST(LanguageScreen, NamesEachLanguageInItsOwnAndTheInterfaceLanguage)
{
    LanguageApp app;
    EXPECT_EQ(app.tile("en")->title(), u"English");
    EXPECT_EQ(app.tile("en")->subtitle(), QString());
    EXPECT_EQ(app.tile("it")->title(), u"Italiano");
    EXPECT_EQ(app.tile("it")->subtitle(), u"Italian");
    auto* device = app.find<SettingsTile>(QStringLiteral("language-device"));
    EXPECT_EQ(device->title(), u"System language");
    EXPECT_EQ(device->subtitle(), u"Français"); // the device's fr-CA, en-US
    EXPECT_TRUE(app.tile("en")->isChosen());
    EXPECT_EQ(app.screen()->search()->hint(), u"Search for a language");

    // "rumano" is the Spanish name: it finds Romanian whatever the interface speaks.
    for (const QString& interface : supportedAppLocales()) {
        LanguageApp other(studentIn(interface.toLatin1().constData()));
        other.type(QStringLiteral("rumano"));
        EXPECT_EQ(other.shown(), QStringList{QStringLiteral("ro")}) << interface.toStdString();
    }
}

TEST(LanguageScreen, AChoiceIsStoredBeforeTheScreenCloses)
{
    LanguageApp app;
    app.tile("it")->click();
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/settings"; }));
    EXPECT_EQ(app.stored("app.locale"), u"it");
    EXPECT_EQ(app.container().read(appLocaleProvider), u"it");

    runDetached(pushPage(app.router(), QStringLiteral("/settings/language")));
    ASSERT_TRUE(spinUntil([&] { return app.screen() != nullptr; }));
    EXPECT_TRUE(app.tile("it")->isChosen());
    app.find<SettingsTile>(QStringLiteral("language-device"))->click();
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/settings"; }));
    EXPECT_EQ(app.stored("app.locale"), u"<not written>");
    EXPECT_EQ(app.container().read(appLocaleProvider), u"fr");
}

TEST(LanguageScreen, AFailedWriteKeepsTheScreenAndSaysSo)
{
    LanguageApp app;
    app.fake.backend->failWrites = true;
    app.tile("pl")->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    // Told in the words of the screen that was tapped; the new language stays for this run.
    EXPECT_EQ(app.snacks()->currentMessage(), u"Something went wrong. Try again later.");
    EXPECT_EQ(app.container().read(appLocaleProvider), u"pl");
    EXPECT_EQ(app.router().location(), u"/settings/language");
    EXPECT_EQ(app.reporter->labels, QStringList{QStringLiteral("settings")});
}

TEST(LegalDocuments, TheAddressCarriesTheDocumentAndTheInterfaceLanguage)
{
    const QUrl terms = legalDocumentUri(AppPage::terms, QStringLiteral("it"), QStringLiteral("example.test"));
    EXPECT_EQ(terms.scheme(), u"https");
    EXPECT_EQ(terms.host(), u"example.test");
    EXPECT_EQ(terms.path(), u"/brivane/terms/");
    EXPECT_EQ(QUrlQuery(terms).queryItemValue(QStringLiteral("lang")), u"it");
}

} // namespace
