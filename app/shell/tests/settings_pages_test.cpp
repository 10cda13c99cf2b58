// The two pages the settings page opens, in the app as start-up builds it over in-memory
// preferences: the language screen (search, rows, what a choice stores and when it leaves) and
// the data page (storage figures, the age choice, the cases and the privacy policy).

#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/privacy_settings.h"
#include "app/settings/settings_sections.h"
#include "app/settings/storage_usage.h"
#include "app/settings_page/language_screen.h"
#include "app/settings_page/privacy_data_page.h"
#include "app/settings_page/settings_rows.h"
#include "app/shell/app_root.h"
#include "app/ui/components/search_pill.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <stdexcept>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Records only the label of a report and turns a missing one into an empty string, so the length
// of the list also counts the reports. The list is mutable because reportError is const.
class LabelReporter : public ErrorReporter {
public:
    mutable QStringList labels;
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels << label.value_or(QString());
    }
};

// The location is taken by value because callers run this detached: the copy lives in the
// coroutine's own frame, so a temporary string at the call may die while the push is still
// waiting.
QCoro::Task<> pushPage(Router& router, QString location)
{
    auto pushing = router.push(location);
    co_await std::move(pushing);
}

// A null locale leaves the language text as settledStudent set it. Any other code is stored
// unchecked, as the text a start-up would have read.
StartupValues studentIn(const char* locale)
{
    StartupValues values = settledStudent();
    if (locale)
        values.localeText = QString::fromLatin1(locale);
    return values;
}

// The app on "/settings" with one page pushed over it.
struct PagesApp {
    // Members are destroyed in reverse order, so the scope goes first, while the store it was
    // built over and the reporter still exist. Keep it declared last.
    FakeStore fake;
    std::shared_ptr<LabelReporter> reporter = std::make_shared<LabelReporter>();
    std::unique_ptr<AppScope> scope;

    PagesApp(const char* location, StartupValues values, std::vector<Override> extra = {})
    {
        extra.push_back(errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)));
        // Fixed device languages keep the expectations independent of the machine: when no
        // language is chosen, fr-CA comes first and gives "fr".
        extra.push_back(deviceLocalesProvider.overrideWithValue({QStringLiteral("fr-CA"), QStringLiteral("en-US")}));
        scope = scopeFor(values, fake.store, nullptr, std::move(extra));
        scope->resize(1440, 900);
        scope->mountRoot();
        scope->show();
        drainEvents();
        // The settings page is put in place before the push, so the pushed page has something to
        // go back to. Tests read "/settings" as the sign that a page closed.
        router().go(QStringLiteral("/settings"));
        drainEvents();
        runDetached(pushPage(router(), QString::fromLatin1(location)));
        drainEvents();
    }
    // The cast is unchecked and relies on the constructor having mounted an AppRoot as the scope's
    // root.
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    SnackBarHost* snacks() { return static_cast<AppRoot*>(scope->root())->snackBarHost(); }
    ProviderContainer& container() { return scope->container(); }
    template <typename W>
    W* find(const QString& name)
    {
        return scope->findChild<W*>(name);
    }
    // A missing key gives the marker text instead of an empty string, so a test can tell "never
    // written or removed" from "written as empty".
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
        // Selecting everything makes the first key replace the old query. Without it "francais"
        // would be appended to "ESPAÑOL". An empty query types no key and so would leave the old
        // text standing.
        field->selectAll();
        QTest::keyClicks(field, query);
        drainEvents();
    }
    // The rows left visible: "device", the language codes, or "none" for the empty note.
    QStringList shown()
    {
        // The result has a fixed order: the device row, then the codes as supportedAppLocales
        // lists them, then the note. Tests can therefore compare whole lists. Visibility is asked
        // relative to the screen, so only hiding at or below the row's own level counts, not the
        // state of the window.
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
    // The queries cover different ways to match: capitals with an accent, a name typed without its
    // cedilla, a name in a language other than the interface's, the device row's own title, and no
    // match at all.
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
    // Two letters may also occur inside other languages' names, so this checks only that German is
    // among the rows and that the empty note is gone.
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
    // The name in its own language and in the interface's language are the same word here, so the
    // second line stays empty. Italian, shown as "Italiano" over "Italian", is the opposite case.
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
        // The byte array behind constData is a temporary that lives until the end of this
        // statement. That is long enough, because studentIn copies the characters into a QString.
        LanguageApp other(studentIn(interface.toLatin1().constData()));
        other.type(QStringLiteral("rumano"));
        EXPECT_EQ(other.shown(), QStringList{QStringLiteral("ro")}) << interface.toStdString();
    }
}

TEST(LanguageScreen, AChoiceIsStoredBeforeTheScreenCloses)
{
    LanguageApp app;
    app.tile("it")->click();
    // Only the location is waited for. The stored value is then read without further waiting, so a
    // screen that left before its write had finished could fail the next check.
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/settings"; }));
    EXPECT_EQ(app.stored("app.locale"), u"it");
    EXPECT_EQ(app.container().read(appLocaleProvider), u"it");

    runDetached(pushPage(app.router(), QStringLiteral("/settings/language")));
    ASSERT_TRUE(spinUntil([&] { return app.screen() != nullptr; }));
    EXPECT_TRUE(app.tile("it")->isChosen());
    app.find<SettingsTile>(QStringLiteral("language-device"))->click();
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/settings"; }));
    // Choosing the device's language removes the key instead of storing a code. The interface
    // language then comes from the device list again, where fr-CA gives "fr".
    EXPECT_EQ(app.stored("app.locale"), u"<not written>");
    EXPECT_EQ(app.container().read(appLocaleProvider), u"fr");
}

TEST(LanguageScreen, AFailedWriteKeepsTheScreenAndSaysSo)
{
    LanguageApp app;
    // Writes fail only from here on, after start-up, so the tap below is what meets the failure.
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

// ASSERT_TRUE inside a helper returns from the helper only; the calling test carries on with a
// failure recorded. The file is flushed and closed when the QFile goes out of scope, before the
// page measures it.
void writeFile(const QString& path, qint64 length)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(length, 'x'));
}

struct DataApp : PagesApp {
    explicit DataApp(std::vector<Override> extra = {}, StartupValues values = studentIn("en"))
        : PagesApp("/settings/data", std::move(values), std::move(extra))
    {
    }
    PrivacyDataPage* page() { return scope->findChild<PrivacyDataPage*>(); }
    // An absent row gives a marker text, so the comparison fails with a readable message. A row
    // that exists must hold a label named "size".
    QString sizeOf(const char* row)
    {
        auto* line = page()->findChild<QWidget*>(QString::fromLatin1(row));
        return line ? line->findChild<QLabel*>(QStringLiteral("size"))->text() : QStringLiteral("<no row>");
    }
};

TEST(PrivacyDataPage, ShowsWhatTheDataTakesAndNoCardWhenALengthCannotBeRead)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The lengths are chosen around units of 1024. 1000 bytes are about 0.98 of a unit and show as
    // 1 KB; 2621440 is 2.5 × 1024 × 1024 and shows as 2.5 MB, where units of 1000 would give 2.6.
    // The recordings and models get no files at all and must still show a row with 0 KB.
    writeFile(root.filePath(QStringLiteral("varnelode.sqlite")), 1000);
    root.mkpath(QStringLiteral("assets"));
    writeFile(root.filePath(QStringLiteral("assets/a.pdf")), 2621440);
    {
        DataApp app({storageFolderProvider.overrideWithValue(dir.path())});
        ASSERT_NE(app.page(), nullptr);
        // The figures are worked out after the page is built, so the card must be waited for
        // before its rows are read.
        ASSERT_TRUE(spinUntil([&] { return app.page()->findChild<QWidget*>(QStringLiteral("privacy-storage")); }));
        EXPECT_EQ(app.sizeOf("privacy-storage-database"), u"1 KB");
        EXPECT_EQ(app.sizeOf("privacy-storage-assets"), u"2.5 MB");
        EXPECT_EQ(app.sizeOf("privacy-storage-recordings"), u"0 KB");
        EXPECT_EQ(app.sizeOf("privacy-storage-models"), u"0 KB");
        EXPECT_EQ(app.page()->findChild<QWidget*>(QStringLiteral("privacy-office")), nullptr);
        // No web site host in the test build: the policy link could only fail.
        EXPECT_EQ(app.page()->findChild<QWidget*>(QStringLiteral("privacy-read-policy")), nullptr);
    }
    // The co_return makes this lambda a coroutine. The exception is therefore kept in the task and
    // reaches whoever awaits it, instead of leaving the call that creates the task.
    auto unreadable = storageUsageProvider.overrideWith([](Ref) -> QCoro::Task<StorageUsage> {
        const bool unreadable = true;
        if (unreadable)
            throw std::runtime_error("length unreadable");
        co_return StorageUsage{};
    });
    DataApp app({unreadable, officeConversionAvailableProvider.overrideWithValue(true),
                 websiteHostProvider.overrideWithValue(QStringLiteral("a.test"))});
    // The card is also absent while the figures are loading, so its absence proves something only
    // once the provider holds the error and the page has handled its events.
    ASSERT_TRUE(spinUntil([&] { return app.container().read(storageUsageProvider).hasError(); }));
    drainEvents();
    EXPECT_EQ(app.page()->findChild<QWidget*>(QStringLiteral("privacy-storage")), nullptr);
    for (const char* row : {"privacy-online-ai", "privacy-transcription", "privacy-account", "privacy-sharing",
                            "privacy-backup", "privacy-office", "privacy-app-errors", "privacy-read-policy"})
        EXPECT_NE(app.page()->findChild<QWidget*>(QString::fromLatin1(row)), nullptr) << row;
}

TEST(PrivacyDataPage, UnderFourteenLeadsToThePrivacySetUp)
{
    DataApp app;
    auto* under14 = app.page()->findChild<ChipButton*>(QStringLiteral("privacy-age-under14"));
    ASSERT_NE(under14, nullptr);
    EXPECT_TRUE(app.page()->findChild<ChipButton*>(QStringLiteral("privacy-age-adult"))->isChecked());
    under14->click();
    ASSERT_TRUE(spinUntil([&] { return app.router().location() == u"/privacy-setup"; }));
    EXPECT_EQ(app.stored("privacy.age_band"), u"under14");
}

TEST(PrivacyDataPage, ARaiseWithinADayIsRefusedAndTheBandStays)
{
    StartupValues values = studentIn("en");
    values.ageBand = AgeBand::minor;
    // The last change is put one hour back, 3600 seconds, which is well inside the day during
    // which a raise from minor to adult is refused.
    values.ageBandChangedAt = QDateTime::currentDateTime().addSecs(-3600);
    DataApp app({}, values);
    app.page()->findChild<ChipButton*>(QStringLiteral("privacy-age-adult"))->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    EXPECT_EQ(app.snacks()->currentMessage(), u"You can correct it in 24 hours.");
    EXPECT_EQ(app.container().read(ageBandProvider), AgeBand::minor);
    EXPECT_TRUE(app.page()->findChild<ChipButton*>(QStringLiteral("privacy-age-minor"))->isChecked());
    // The minor band came in through the start-up values and not through the store, so the missing
    // key shows that the refused tap wrote nothing.
    EXPECT_EQ(app.stored("privacy.age_band"), u"<not written>");
    EXPECT_EQ(app.router().location(), u"/settings/data");
}

TEST(PrivacyDataPage, ThePolicyThatDoesNotOpenSaysSoAndThePageStays)
{
    // Stands in for the system's opener: it reports failure at once and no browser is started.
    UrlOpener refuse = [](QUrl) -> QCoro::Task<bool> { co_return false; };
    DataApp app(
        {urlOpenerProvider.overrideWithValue(refuse), websiteHostProvider.overrideWithValue(QStringLiteral("a.test"))});
    app.page()->findChild<SettingsTile*>(QStringLiteral("privacy-read-policy"))->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    EXPECT_EQ(app.snacks()->currentMessage(), u"Couldn't open the page");
    EXPECT_EQ(app.router().location(), u"/settings/data");
}

} // namespace
