// The settings page in the app as start-up builds it, over the in-memory preferences: what each
// row shows of its holder, what a change stores, and what the student is told when it fails.

#include "app/shell/tests/shell_fixtures.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/settings/app_version.h"
#include "app/settings/device_auth.h"
#include "app/settings/display_settings.h"
#include "app/settings/full_screen.h"
#include "app/settings/notification_settings.h"
#include "app/settings/privacy_settings.h"
#include "app/settings/profile_name.h"
#include "app/settings/settings_sections.h"
#include "app/settings_page/settings_actions.h"
#include "app/settings_page/settings_rows.h"
#include "app/settings_page/settings_screen.h"
#include "app/shell/app_root.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/theme/app_palette.h"
#include "platform/async/task_chain.h"
#include "platform/channels/method_channel.h"
#include "platform/router/router.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace brivane;
using namespace brivane::testing;

namespace {

// What the stored lookup returns for a key the backend does not hold. Comparing with it checks
// that a value was never written or has been removed.
const QString kNotWritten = QStringLiteral("<not written>");

// Keeps every report's label.
class RecordingReporter : public ErrorReporter {
public:
    mutable QStringList labels;
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        labels << label.value_or(QString());
    }
};

StartupValues englishStudent()
{
    StartupValues values = settledStudent();
    values.localeText = QStringLiteral("en");
    return values;
}

// Builds the whole app and leaves it on the settings page. The scope is declared last, so it is
// destroyed before the store and the reporter it uses.
struct SettingsApp {
    FakeStore fake;
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<AppScope> scope;

    explicit SettingsApp(std::vector<Override> extra = {}, StartupValues values = englishStudent(),
                         QMap<QString, QString> stored = {})
    {
        // The preferences are filled before the scope is built, so whatever reads them during
        // start-up or on the page's first build already finds these values. Later changes to the
        // backend would come too late for that.
        fake.backend->values = std::move(stored);
        extra.push_back(errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)));
        scope = scopeFor(values, fake.store, nullptr, std::move(extra));
        scope->resize(1440, 900);
        scope->mountRoot();
        scope->show();
        drainEvents();
        router().go(QStringLiteral("/settings"));
        drainEvents();
    }
    Router& router() { return static_cast<AppRoot*>(scope->root())->router(); }
    SnackBarHost* snacks() { return static_cast<AppRoot*>(scope->root())->snackBarHost(); }
    ProviderContainer& container() { return scope->container(); }
    // Looked up anew on each call, because the page can go away and come back as the router moves.
    // The result is null while no settings page exists.
    SettingsScreen* page() { return scope->findChild<SettingsScreen*>(); }
    template <typename W>
    W* find(const QString& name)
    {
        // Searches below the settings page only and gives null when there is no page or no such
        // child. Widgets of the frame or of other pages must be looked up through the scope
        // instead.
        return page() ? page()->findChild<W*>(name) : nullptr;
    }
    SettingsTile* tile(const char* name) { return find<SettingsTile>(QString::fromLatin1(name)); }
    OptionSwitchRow* toggle(const char* name) { return find<OptionSwitchRow>(QString::fromLatin1(name)); }
    QString stored(const char* key) const { return fake.backend->values.value(QString::fromLatin1(key), kNotWritten); }
    // The section headings in list order.
    QStringList headings()
    {
        // children() holds direct children only, in the order they were added, so this reads the
        // list's top level and not headings nested inside a section's own widget. The list must
        // exist when this is called.
        QStringList texts;
        QWidget* list = find<QWidget>(QStringLiteral("settingsList"));
        for (QObject* child : list->children())
            if (auto* heading = qobject_cast<SettingsSectionHeader*>(child))
                texts << heading->text();
        return texts;
    }
};

TEST(SettingsScreen, AppearanceStoresTheChosenModeAndShowsWhatIsStored)
{
    const auto en = lookupAppTexts(u"en");
    struct Shown {
        std::optional<QString> stored;
        QString subtitle;
    };
    // A missing value and the unknown word "blue" both fall back to light, so a damaged preference
    // still gives the row a valid subtitle.
    for (const Shown& c : {Shown{std::nullopt, en->settingsThemeLight()}, Shown{"blue", en->settingsThemeLight()},
                           Shown{"dark", en->settingsThemeDark()},
                           Shown{"system", en->settingsThemeSameAsDevice(QStringLiteral("computer"))}}) {
        SCOPED_TRACE(c.stored.value_or("none").toStdString());
        StartupValues values = englishStudent();
        values.themeModeText = c.stored;
        SettingsApp app({}, values);
        ASSERT_NE(app.tile("settings-theme"), nullptr);
        EXPECT_EQ(app.tile("settings-theme")->subtitle(), c.subtitle);
    }

    SettingsApp app;
    // Each mode differs from the one before it. The wait for the stored text can therefore not be
    // met by the value left from the previous round.
    for (const char* mode : {"system", "dark", "light"}) {
        QMenu* menu = app.page()->buildThemeMenu();
        const QList<QAction*> choices = menu->actions();
        ASSERT_EQ(choices.size(), 3);
        QAction* chosen = nullptr;
        for (QAction* action : choices)
            if (action->data().toString() == QLatin1String(mode))
                chosen = action;
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        // The test owns the menu and deletes it while the write may still be running, so storing
        // the choice must not depend on the menu staying alive.
        delete menu;
        ASSERT_TRUE(spinUntil([&] { return app.stored("app.theme_mode") == QLatin1String(mode); })) << mode;
        EXPECT_EQ(themeModeName(app.container().read(themeModeProvider)), QLatin1String(mode));
        // A second menu is built to see the new state, because the first is gone by now. Exactly
        // the action whose data equals the stored mode may carry the check.
        QMenu* again = app.page()->buildThemeMenu();
        for (QAction* action : again->actions())
            EXPECT_EQ(action->isChecked(), action->data().toString() == QLatin1String(mode)) << "one check, the mode's";
        delete again;
    }
}

// The pixel of the grab most unlike the background: the ink of a text.
QColor inkOf(const QImage& image, const QColor& background)
{
    // Drawn text is smoothed, so many of its pixels are blends of ink and background. The one
    // farthest from the background comes closest to the real text colour. An image without pixels
    // returns the background itself.
    QColor ink = background;
    // Starting below zero means the first pixel is taken even if it equals the background.
    // Distance is the sum of the three channel differences, for example 765 between black and
    // white.
    int farthest = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                std::abs(c.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = c;
            }
        }
    return ink;
}

// The limit applies to the sum over the three channels, not to each one: differences of 8, 8 and 8
// add up to 24 and pass, while 9, 8 and 8 add up to 25 and fail.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 24;
}

TEST(SettingsScreen, AThemeChosenOnThePageRepaintsItsBackgroundAndRows)
{
    SettingsApp app;
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "to dark" : "back to light");
        runDetached(selectThemeMode(app.container(), dark ? ThemeMode::dark : ThemeMode::light));
        // The choice runs detached, so the root is watched until it shows the new theme. The
        // events drained afterwards let the page rebuild its list before rows are looked up.
        ASSERT_TRUE(spinUntil([&] { return static_cast<AppRoot*>(app.scope->root())->darkThemeShown() == dark; }));
        drainEvents();
        const AppPalette& palette = dark ? darkAppPalette() : lightAppPalette();
        // The row is fetched inside the loop because each theme builds the list again; a pointer
        // from the previous round could refer to a deleted widget.
        SettingsTile* row = app.tile("settings-language");
        ASSERT_NE(row, nullptr);
        // What the window shows, as a student sees it; dialogs take its palette too.
        QWidget* window = app.page()->window();
        EXPECT_EQ(window->palette().color(QPalette::Window).rgb(), palette.background.rgb());
        // The page's place is translated into window coordinates and the window is grabbed, not
        // the page alone. The background painted by the widgets behind the page is thus part of
        // the picture.
        const QRect area(app.page()->mapTo(window, QPoint(0, 0)), app.page()->size());
        const QImage page = window->grab(area).toImage();
        // Below the last row and beside the centred list: only the page's background shows.
        EXPECT_EQ(page.pixelColor(4, page.height() - 4).rgb(), palette.background.rgb());
        EXPECT_EQ(page.pixelColor(4, page.height() / 2).rgb(), palette.background.rgb());
        QLabel* label = nullptr;
        // A row has several labels, among them its icon and subtitle, so the title's label is
        // recognised by its text.
        for (QLabel* candidate : row->findChildren<QLabel*>())
            if (candidate->text() == row->text())
                label = candidate;
        ASSERT_NE(label, nullptr);
        const QImage text = window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
        // The label's top left corner is taken as free of letters. It is checked against the
        // palette first, because the ink is then measured from this same pixel.
        EXPECT_EQ(text.pixelColor(0, 0).rgb(), palette.background.rgb()) << "the row's background";
        const QColor ink = inkOf(text, text.pixelColor(0, 0));
        EXPECT_TRUE(near(ink, palette.title)) << qPrintable(ink.name()) << " for " << qPrintable(palette.title.name());
        // One build comes from opening the page. The change to dark makes it two and the change
        // back to light three; a higher number would mean needless rebuilding.
        EXPECT_EQ(app.page()->buildCount(), dark ? 2 : 3) << "the list is built again once per theme";
    }
}

TEST(SettingsScreen, DailySwitchesRestWhileRemindersAreOffAndKeepTheirValues)
{
    // Only the morning key is stored, as off. The evening key is left out on purpose, so the test
    // covers both a stored value and the default.
    SettingsApp app({}, englishStudent(), {{QStringLiteral("notifications.morning_summary"), QStringLiteral("false")}});
    OptionSwitchRow* reminders = app.toggle("settings-reminders");
    OptionSwitchRow* morning = app.toggle("settings-morning-summary");
    OptionSwitchRow* evening = app.toggle("settings-evening-deadlines");
    ASSERT_TRUE(reminders && morning && evening);
    // The row first shows its default and turns off once the stored value has been read, so this
    // cannot be checked straight after the page opens.
    ASSERT_TRUE(spinUntil([&] { return !morning->isOn(); }));
    EXPECT_TRUE(reminders->isOn()) << "reminders are on until turned off";
    EXPECT_TRUE(evening->isOn()) << "a key never written shows on";
    EXPECT_TRUE(morning->isEnabled());

    reminders->click();
    ASSERT_TRUE(spinUntil([&] { return app.stored("notifications.enabled") == u"false"; }));
    EXPECT_FALSE(reminders->isOn());
    // Both daily rows show off and cannot be clicked, but this is display only. The two checks
    // after the loop confirm that the morning value is unchanged and the evening key is still
    // absent.
    for (OptionSwitchRow* daily : {morning, evening}) {
        EXPECT_FALSE(daily->isOn()) << daily->objectName().toStdString();
        EXPECT_FALSE(daily->isEnabled()) << daily->objectName().toStdString();
    }
    EXPECT_EQ(app.stored("notifications.morning_summary"), u"false");
    EXPECT_EQ(app.stored("notifications.evening_deadlines"), kNotWritten);

    reminders->click();
    ASSERT_TRUE(spinUntil([&] { return app.stored("notifications.enabled") == u"true"; }));
    // The rows return to their own values: morning off as stored, evening on by default. Had the
    // pause overwritten them, the evening row would now come back off.
    EXPECT_FALSE(morning->isOn()) << "the stored value again";
    EXPECT_TRUE(evening->isOn());
    EXPECT_TRUE(morning->isEnabled());

    evening->click();
    ASSERT_TRUE(spinUntil([&] { return app.stored("notifications.evening_deadlines") == u"false"; }));
    EXPECT_FALSE(evening->isOn());
    EXPECT_EQ(app.page()->buildCount(), 1) << "a switch changes its rows, not the list";
}

TEST(SettingsScreen, TurningASwitchOnAsksForPermissionOnlyAfterTheWrite)
{
    // The counter is declared before the app because the request refers to it; it must outlive
    // everything that may still call it.
    int asked = 0;
    NotificationPermissionRequest ask = [&asked](QWidget*, ProviderContainer*) -> QCoro::Task<> {
        ++asked;
        co_return;
    };
    SettingsApp app({ensureNotificationPermissionProvider.overrideWithValue(ask)});
    OptionSwitchRow* reminders = app.toggle("settings-reminders");
    ASSERT_NE(reminders, nullptr);
    reminders->click();
    ASSERT_TRUE(spinUntil([&] { return app.stored("notifications.enabled") == u"false"; }));
    EXPECT_EQ(asked, 0) << "turning off asks nothing";
    reminders->click();
    ASSERT_TRUE(spinUntil([&] { return asked == 1; }));
    // From here on writes fail. The morning switch starts on, so the first click turns it off and
    // the second turns it on, which is the direction that would ask for permission.
    app.fake.backend->failWrites = true;
    app.toggle("settings-morning-summary")->click(); // off
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    app.toggle("settings-morning-summary")->click(); // on, but not stored
    // The message from the first failure may still be showing, so it cannot mark the end of the
    // second one. Two reports can only mean that both clicks have been dealt with.
    ASSERT_TRUE(spinUntil([&] { return app.reporter->labels.size() == 2; }));
    EXPECT_EQ(asked, 1) << "a change that was not stored asks nothing";
}

TEST(SettingsScreen, FullScreenFollowsTheWindowAndTheShortcut)
{
    SettingsApp app;
    OptionSwitchRow* fullScreen = app.toggle("settings-full-screen");
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_FALSE(fullScreen->isOn());
    // Qt writes the shortcut the way the current platform does, so the comparison holds wherever
    // the test runs.
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F).toString(QKeySequence::NativeText);
    EXPECT_TRUE(fullScreen->subtitle().contains(shortcut)) << fullScreen->subtitle().toStdString();

    fullScreen->click();
    ASSERT_TRUE(spinUntil([&] { return app.stored("display.full_screen") == u"true"; }))
        << "the host does not answer here; the switch and the preference change all the same";
    EXPECT_TRUE(fullScreen->isOn());

    // This is the host's end of the window channel. Invoking on it plays the part of the platform
    // telling the app that the window has left full screen; the reply is ignored.
    const MethodChannel window(Messenger::instance().hostEnd(), QStringLiteral("varnelode/window"));
    window.invokeMethod(QStringLiteral("fullScreenChanged"), false, [](const MethodResult&) {});
    ASSERT_TRUE(spinUntil([&] { return app.stored("display.full_screen") == u"false"; }));
    EXPECT_FALSE(fullScreen->isOn()) << "left with the window's own control";

    // The keys go to the page and not to the switch, so the shortcut must work without the row
    // having focus. The change has to reach the preference just as a click does.
    QTest::keyClick(app.page(), Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_TRUE(spinUntil([&] { return app.stored("display.full_screen") == u"true"; }));
    EXPECT_TRUE(fullScreen->isOn());
    EXPECT_EQ(app.page()->buildCount(), 1);
}

TEST(SettingsScreen, TheCrashSwitchAndTheReportRowNeedWhatTheyStandFor)
{
    {
        // Empty strings stand for a build without a support address or web site. They are set
        // explicitly, so the result does not depend on what the test build contains.
        SettingsApp app(
            {supportAddressProvider.overrideWithValue(QString()), websiteHostProvider.overrideWithValue(QString())});
        ASSERT_NE(app.page(), nullptr);
        EXPECT_EQ(app.toggle("settings-crash-reports"), nullptr) << "no reporter configured";
        EXPECT_EQ(app.tile("settings-report-problem"), nullptr) << "no support address built in";
        // Links to the web site could only fail without a host built in.
        for (const char* name : {"settings-guide", "settings-privacy-policy", "settings-terms", "settings-support"})
            EXPECT_EQ(app.tile(name), nullptr) << name;
        // The help group may be missing or merely hidden when it has no rows; both are accepted,
        // since neither leaves an empty group on the page.
        const auto* help = app.page()->findChild<QWidget*>(QStringLiteral("settings-help"));
        EXPECT_TRUE(!help || !help->isVisible());
    }
    // An endpoint is enough for the crash switch to appear. It is still off, because being
    // configured does not count as the student's consent.
    CrashReporterOptions configured;
    configured.endpoint = QStringLiteral("http://127.0.0.1:9/crash");
    SettingsApp app({crashReporterOptionsProvider.overrideWithValue(configured),
                     supportAddressProvider.overrideWithValue(QStringLiteral("help@brivane.test")),
                     websiteHostProvider.overrideWithValue(QStringLiteral("brivane.test"))});
    ASSERT_NE(app.toggle("settings-crash-reports"), nullptr);
    EXPECT_FALSE(app.toggle("settings-crash-reports")->isOn()) << "never answered shows off";
    EXPECT_NE(app.tile("settings-report-problem"), nullptr);
    for (const char* name : {"settings-guide", "settings-privacy-policy", "settings-terms", "settings-support"})
        EXPECT_NE(app.tile(name), nullptr) << name;
    EXPECT_TRUE(app.page()->findChild<QWidget*>(QStringLiteral("settings-help"))->isVisible());
}

TEST(SettingsScreen, TheLanguageRowNamesTheChoiceInItsOwnLanguage)
{
    for (const auto& [chosen, subtitle] : {std::pair{"pl", "Polski"}, std::pair{"it", "Italiano"}}) {
        StartupValues values = settledStudent();
        values.localeText = QString::fromLatin1(chosen);
        SettingsApp app({}, values);
        ASSERT_NE(app.tile("settings-language"), nullptr);
        EXPECT_EQ(app.tile("settings-language")->subtitle(), QString::fromUtf8(subtitle));
    }
    // The device languages are not replaced in this fixture, so the interface language depends on
    // the machine. The expected text is therefore looked up in whatever language the app settled
    // on, and the line after it fixes the English wording.
    SettingsApp app({}, settledStudent()); // no language chosen: the device's
    const auto texts = lookupAppTexts(app.container().read(appLocaleProvider));
    EXPECT_EQ(app.tile("settings-language")->subtitle(), texts->settingsDeviceLanguage(QStringLiteral("computer")));
    EXPECT_EQ(lookupAppTexts(u"en")->settingsDeviceLanguage(QStringLiteral("computer")), u"System language");
}

// The dialog the profile tile opened.
ProfileNameDialog* openNameDialog(SettingsApp& app)
{
    app.tile("settings-profile-name")->click();
    ProfileNameDialog* dialog = nullptr;
    spinUntil([&] {
        // All widgets of the application are searched, so the dialog is found whatever its parent
        // is. The visibility test skips a dialog that is closed but not yet deleted.
        for (QWidget* top : QApplication::allWidgets())
            if (auto* found = qobject_cast<ProfileNameDialog*>(top); found && found->isVisible())
                dialog = found;
        return dialog != nullptr;
    });
    return dialog;
}

TEST(SettingsScreen, TheProfileNameIsStoredTrimmedAndItsInitialGoesHome)
{
    const auto en = lookupAppTexts(u"en");
    struct Case {
        QString typed;
        QString stored;
        QString subtitle;
    };
    // "  Ana " loses its outer spaces and is stored as "Ana". Three spaces leave nothing after
    // trimming, so the old key is removed instead of being set to an empty string, and the row
    // shows its hint again.
    for (const Case& c : {Case{QStringLiteral("  Ana "), QStringLiteral("Ana"), QStringLiteral("Ana")},
                          Case{QStringLiteral("   "), kNotWritten, en->settingsProfileInitialHint()}}) {
        SCOPED_TRACE(c.typed.toStdString());
        SettingsApp app({}, englishStudent(), {{QStringLiteral("profile.name"), QStringLiteral("Old")}});
        // The stored name arrives after the page is built. Opening the dialog earlier could show
        // an empty field instead of "Old".
        ASSERT_TRUE(spinUntil([&] { return app.tile("settings-profile-name")->subtitle() == u"Old"; }));
        ProfileNameDialog* dialog = openNameDialog(app);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->field()->text(), u"Old");
        dialog->field()->setText(c.typed);
        dialog->saveButton()->click();
        ASSERT_TRUE(spinUntil([&] { return app.tile("settings-profile-name")->subtitle() == c.subtitle; }));
        EXPECT_EQ(app.stored("profile.name"), c.stored);
        app.router().go(QStringLiteral("/home"));
        drainEvents();
        auto* profile = app.scope->findChild<QAbstractButton*>(QStringLiteral("home-profile"));
        ASSERT_NE(profile, nullptr);
        // The button's text holds the whole name, or nothing when there is none; reducing it to an
        // initial happens only in the drawing and is not checked here.
        EXPECT_EQ(profile->text(), c.stored == kNotWritten ? QString() : c.stored)
            << "the button draws its first letter";
    }
}

TEST(SettingsScreen, AFailedNameWriteKeepsTheOldNameAndSaysSo)
{
    SettingsApp app({}, englishStudent(), {{QStringLiteral("profile.name"), QStringLiteral("Old")}});
    ASSERT_TRUE(spinUntil([&] { return app.tile("settings-profile-name")->subtitle() == u"Old"; }));
    // Set only after the old name has been loaded, so the test has a known value to fall back to
    // and the failure belongs to the save.
    app.fake.backend->failWrites = true;
    ProfileNameDialog* dialog = openNameDialog(app);
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("Ana"));
    dialog->saveButton()->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    EXPECT_EQ(app.snacks()->currentMessage(), lookupAppTexts(u"en")->somethingWentWrongTryLater());
    EXPECT_EQ(app.reporter->labels, QStringList{QStringLiteral("settings")});
    // A name behaves differently from a switch: when the write fails, the holder goes back to or
    // stays at "Old". It must also hold a plain value and not an error, or the row would lose its
    // name.
    EXPECT_EQ(app.tile("settings-profile-name")->subtitle(), u"Old");
    const AsyncValue<std::optional<QString>> name = app.container().read(profileNameProvider);
    ASSERT_TRUE(name.hasValue());
    EXPECT_EQ(name.value(), std::optional<QString>(QStringLiteral("Old")));
}

TEST(SettingsScreen, AFailedSwitchWriteKeepsTheNewStateAndSaysSo)
{
    SettingsApp app;
    app.fake.backend->failWrites = true;
    OptionSwitchRow* reminders = app.toggle("settings-reminders");
    reminders->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    EXPECT_EQ(app.snacks()->currentMessage(), lookupAppTexts(u"en")->somethingWentWrongTryLater());
    EXPECT_EQ(app.reporter->labels, QStringList{QStringLiteral("settings")});
    // Unlike the profile name, the switch is not turned back. The row and the preference then
    // differ until a later write succeeds or the app is started again.
    EXPECT_FALSE(reminders->isOn()) << "the state holder keeps the change for this run";
    EXPECT_EQ(app.stored("notifications.enabled"), kNotWritten);
}

TEST(SettingsScreen, TheNameFieldTakesFortyCharactersAndNoHalfCharacter)
{
    SettingsApp app;
    ProfileNameDialog* dialog = openNameDialog(app);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* field = dialog->field();
    field->clear();
    // Typing goes through the field's own limit key by key, so the last five of the 45 letters are
    // dropped.
    QTest::keyClicks(field, QString(45, QLatin1Char('a')));
    EXPECT_EQ(field->text().size(), 40);

    field->setText(QString(39, QLatin1Char('b')));
    field->end(false);
    // 39 letters and the emoji's two units make 41. Cutting at 40 would leave half of a surrogate
    // pair, which is not a valid character, so the insertion has to be refused whole and the text
    // stays as it was.
    field->insert(QStringLiteral("\U0001F600")); // two UTF-16 units, one over the limit
    EXPECT_EQ(field->text(), QString(39, QLatin1Char('b')));
    // Closes the dialog and lets its events run while the app still exists, before the fixture is
    // torn down.
    dialog->reject();
    drainEvents();
}

TEST(SettingsScreen, TheVersionLineAndTheProblemReport)
{
    const AppVersionInfo version{QStringLiteral("1.4.2"), 57, QStringLiteral("Debian GNU/Linux 12")};
    QList<QUrl> opened;
    // Notes the address and then reports failure, so a single click shows both the mail that would
    // be written and the message for a student without a mail program. The list is declared before
    // the app because the lambda refers to it.
    UrlOpener opener = [&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return false;
    };
    StartupValues values = settledStudent();
    values.localeText = QStringLiteral("it");
    SettingsApp app(
        {appVersionSourceProvider.overrideWithValue([version]() -> QCoro::Task<AppVersionInfo> { co_return version; }),
         urlOpenerProvider.overrideWithValue(opener),
         supportAddressProvider.overrideWithValue(QStringLiteral("help@brivane.test"))},
        values);
    auto* line = app.find<QLabel>(QStringLiteral("settings-version"));
    ASSERT_NE(line, nullptr);
    // The line is in the page from the start but hidden until the version source has answered, so
    // visibility is what must be waited for.
    ASSERT_TRUE(spinUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), lookupAppTexts(u"it")->settingsVersionLabel(QStringLiteral("1.4.2 (57)")));

    app.tile("settings-report-problem")->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    ASSERT_EQ(opened.size(), 1);
    // Three line breaks leave room for the student's words above the dash. The signature then
    // gives the version with its build number, the system and the interface language, here "1.4.2
    // (57)", "Debian GNU/Linux 12" and "it".
    const QString body = QStringLiteral("\n\n\n—\nBrivane 1.4.2 (57) · Debian GNU/Linux 12 · it");
    // The fully encoded form is compared because line breaks, the dash and the middle dots must
    // reach the mail program as percent escapes. Only the start and the end are checked, which
    // leaves the subject's wording free.
    const QString encoded = opened[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith(QStringLiteral("mailto:help@brivane.test?subject="))) << encoded.toStdString();
    EXPECT_TRUE(encoded.endsWith(QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body))))
        << encoded.toStdString();
    EXPECT_EQ(app.snacks()->currentMessage(),
              lookupAppTexts(u"it")->settingsReportProblemNoEmailApp(QStringLiteral("help@brivane.test")));
}

TEST(SettingsScreen, WithoutVersionInformationTheLineIsAbsentAndTheReportGoesWithoutIt)
{
    QList<QUrl> opened;
    UrlOpener opener = [&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url;
        co_return true;
    };
    // The platform source of start-up finds no package information in a test.
    SettingsApp app({urlOpenerProvider.overrideWithValue(opener),
                     supportAddressProvider.overrideWithValue(QStringLiteral("help@brivane.test"))});
    // The error must have arrived first: while the version is still loading the line is hidden as
    // well, and the check below would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return app.container().read(appVersionProvider).hasError(); }));
    auto* line = app.find<QLabel>(QStringLiteral("settings-version"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    app.tile("settings-report-problem")->click();
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 1; }));
    // Without a version the signature shrinks to the language alone, with no leftover separators
    // from the missing parts.
    EXPECT_TRUE(opened[0]
                    .toString(QUrl::FullyEncoded)
                    .endsWith(QStringLiteral("&body=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("\n\n\n—\nen")))));
    // A message would appear only after the opener's answer has been handled, so pending events
    // are run before its absence is checked.
    drainEvents();
    EXPECT_FALSE(app.snacks()->isShowing()) << "a mail program opened it";

    ProviderContainer plain; // nothing supplied: the development version
    ASSERT_TRUE(spinUntil([&] { return plain.read(appVersionProvider).hasValue(); }));
    EXPECT_EQ(appVersionLabel(plain.read(appVersionProvider).value()), u"dev (0)");
}

TEST(SettingsScreen, UpdatesComeLastBeforeAboutOnlyInABuildThatUpdatesItself)
{
    const auto en = lookupAppTexts(u"en");
    for (const bool updates : {false, true}) {
        std::vector<Override> overrides = baseProviderOverrides();
        overrides.push_back(updatesSupportedProvider.overrideWithValue(updates));
        // The list of overrides is moved into the fixture, so it is built afresh in each round and
        // the two builds share nothing.
        SettingsApp app(std::move(overrides));
        const QStringList headings = app.headings();
        // Guards the next line, which reads the heading before the last one and needs at least two
        // entries.
        ASSERT_GE(headings.size(), 2);
        EXPECT_EQ(headings.at(headings.size() - 2) == en->settingsUpdatesTitle(), updates);
        EXPECT_EQ(app.find<QWidget>(QStringLiteral("updatesSettingsSection")) != nullptr, updates);
        // The banner belongs to the frame around the pages, so it is searched for in the whole
        // scope and not below the settings page.
        EXPECT_EQ(app.scope->findChild<QWidget*>(QStringLiteral("update-banner")) != nullptr, updates)
            << "the banner's place in the frame";
    }
}

TEST(SettingsScreen, SectionsStandUnderTheirHeadingsBetweenNotificationsAndAbout)
{
    const auto en = lookupAppTexts(u"en");
    {
        SettingsApp app({settingsSectionsProvider.overrideWithValue(std::vector<SettingsSection>{})});
        EXPECT_EQ(app.headings(),
                  (QStringList{en->settingsProfile(), en->settingsGeneralSection(), en->settingsNotifications(),
                               en->settingsAbout()}))
            << "no section and no account without their owners";
    }
    // The builder gives its widget no name, yet the label is later found as "settings-account":
    // the name is set by the page. The parent passed in takes ownership of the label.
    const SettingsSectionBuilder account = [](QWidget* parent, ProviderContainer&) -> QWidget* {
        return new QLabel(QStringLiteral("signed out"), parent);
    };
    std::vector<Override> overrides = baseProviderOverrides();
    overrides.push_back(accountSettingsSectionProvider.overrideWithValue(account));
    SettingsApp app(std::move(overrides));
    EXPECT_EQ(app.headings(),
              (QStringList{en->accountSectionTitle(), en->settingsProfile(), en->settingsGeneralSection(),
                           en->settingsNotifications(), en->lectureTranscript(), en->settingsSectionSearch(),
                           en->settingsPrivacyTitle(), en->backupTitle(), en->settingsIntroGuideSection(),
                           en->settingsAbout()}));
    ASSERT_NE(app.find<QLabel>(QStringLiteral("settings-account")), nullptr);

    // Each section's rows follow its heading.
    QWidget* list = app.find<QWidget>(QStringLiteral("settingsList"));
    // Headings enter by their text and other widgets by their object name, in one list, so "what
    // follows this heading" becomes a matter of index. Widgets without a name are left out and do
    // not shift the count.
    QStringList order;
    for (QObject* child : list->children())
        if (auto* heading = qobject_cast<SettingsSectionHeader*>(child))
            order << heading->text();
        else if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->objectName().isEmpty())
            order << widget->objectName();
    EXPECT_EQ(order.value(order.indexOf(en->settingsSectionSearch()) + 1), u"handwritingSearchTile");
    const qsizetype privacy = order.indexOf(en->settingsPrivacyTitle());
    // A heading that is not found gives -1, and the offsets below would then point at unrelated
    // entries near the start of the list.
    ASSERT_GE(privacy, 0);
    EXPECT_EQ(order.value(privacy + 1), u"settingsDataTiles");
    // The data page's link, then the recordings lock's switch.
    QStringList dataTiles;
    for (QObject* child : app.find<QWidget>(QStringLiteral("settingsDataTiles"))->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            dataTiles << widget->objectName();
    EXPECT_EQ(dataTiles, (QStringList{QStringLiteral("settings-your-data"), QStringLiteral("recordingsLockSwitch")}));
    // Counted from the privacy heading: 1 is the data tiles, 2 the backup heading, 3 the backup
    // rows, 4 the guide's heading and 5 its row. A new named row in between shifts these numbers.
    EXPECT_EQ(order.value(privacy + 3), u"backupSettingsRows");
    EXPECT_EQ(order.value(privacy + 5), u"settings-intro-guide");

    for (const auto& [tile, location] :
         {std::pair{"settings-your-data", "/settings/data"}, std::pair{"settings-intro-guide", "/welcome?again=1"},
          std::pair{"settings-language", "/settings/language"}, std::pair{"settings-input-setup", "/input?again=1"}}) {
        app.tile(tile)->click();
        ASSERT_TRUE(spinUntil([&] { return app.router().location() == QLatin1String(location); })) << tile;
        app.router().pop();
        // The next round looks up its tile on the page, so the page must be back and visible
        // before the loop goes on.
        ASSERT_TRUE(spinUntil([&] { return app.page() && app.page()->isVisible(); }));
    }
}

// A device that can authenticate, so that the recordings lock's switch is shown.
class AbleAuthenticator final : public DeviceAuthenticator {
public:
    bool canAuthenticate() const override { return true; }
    QCoro::Task<DeviceAuthResult> authenticate(QString) override { co_return DeviceAuthResult::ok; }
};

TEST(SettingsScreen, EverySwitchRowLinesUpWithTheTiles)
{
    std::vector<Override> overrides = baseProviderOverrides();
    overrides.push_back(deviceAuthServiceProvider.overrideWithValue(
        std::shared_ptr<DeviceAuthenticator>(std::make_shared<AbleAuthenticator>())));
    SettingsApp app(std::move(overrides));
    QWidget* list = app.find<QWidget>(QStringLiteral("settingsList"));
    ASSERT_NE(list, nullptr);
    // Where a row's leftmost label (its icon) starts, in the list's coordinates.
    const auto iconX = [list](QWidget* row) {
        int left = -1;
        for (QLabel* label : row->findChildren<QLabel*>())
            if (label->isVisible() && (left < 0 || label->mapTo(list, QPoint(0, 0)).x() < left))
                left = label->mapTo(list, QPoint(0, 0)).x();
        return left;
    };
    const int tileIcon = iconX(app.tile("settings-profile-name"));
    // A missing icon would give -1 for the reference. Requiring more than zero keeps the later
    // comparisons from passing merely because nothing was found on either side.
    ASSERT_GT(tileIcon, 0);
    const QList<OptionSwitchRow*> rows = list->findChildren<OptionSwitchRow*>();
    // The lock's row appears only with the authenticator supplied above. Checking for it makes
    // sure the loop really covers this row, which a section adds, and not just the page's own
    // switches.
    ASSERT_NE(list->findChild<OptionSwitchRow*>(QStringLiteral("recordingsLockRow")), nullptr);
    for (OptionSwitchRow* row : rows)
        EXPECT_EQ(iconX(row), tileIcon) << row->objectName().toStdString();
}

TEST(SettingsScreen, ALegalPageThatDoesNotOpenSaysSoAndThePageStays)
{
    // The opener answers "not opened" without starting anything. The host is supplied as well,
    // because without one the row for the terms would not exist.
    UrlOpener refuse = [](QUrl) -> QCoro::Task<bool> { co_return false; };
    SettingsApp app(
        {urlOpenerProvider.overrideWithValue(refuse), websiteHostProvider.overrideWithValue(QStringLiteral("a.test"))});
    app.tile("settings-terms")->click();
    ASSERT_TRUE(spinUntil([&] { return app.snacks()->isShowing(); }));
    EXPECT_EQ(app.snacks()->currentMessage(), lookupAppTexts(u"en")->webPageOpenFailed());
    EXPECT_EQ(app.router().location(), u"/settings");
}

} // namespace
