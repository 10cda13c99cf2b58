/*
 * Shows the settings list and keeps its rows in step with the stored settings. The constructor
 * sets up the frame and the listeners; the first retranslate with texts at hand builds the rows,
 * and refresh then fills them from the container. A click starts a detached task that writes to a
 * holder, whose listener refreshes the row, so rows display stored values and keep none of their
 * own. A language or palette change rebuilds the whole list, once per burst of events. The row
 * pointers stay null until rebuild sets them, which is why refresh tests them.
 */
#include "app/settings_page/settings_screen.h"

#include "app/base/app_state.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/l10n/device_kind.h"
#include "app/settings/app_version.h"
#include "app/settings/display_settings.h"
#include "app/settings/full_screen.h"
#include "app/settings/input_setup.h"
#include "app/settings/notification_settings.h"
#include "app/settings/privacy_settings.h"
#include "app/settings/profile_name.h"
#include "app/settings/settings_sections.h"
#include "app/settings_page/settings_actions.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/toolkit_labels.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kListMaxWidth = 760;

// A change, then, when it completed, the page is still shown and the switch was turned on, the
// request for permission to notify.
QCoro::Task<> changeNotificationSetting(QPointer<QWidget> page, ProviderContainer* container,
                                        std::function<QCoro::Task<>()> change, bool turnedOn)
{
    // Fetched before the write is awaited, so the container is not asked for it afterwards.
    const NotificationPermissionRequest ask = container->read(ensureNotificationPermissionProvider);
    auto changing = runSettingChange(page, container, std::move(change));
    const bool done = co_await std::move(changing);
    // The request needs a living page to attach to, so a page closed during the write ends the
    // matter. Switching off never asks, and neither does a failed write.
    if (done && turnedOn && page) {
        auto asking = ask(page.data(), container);
        co_await std::move(asking);
    }
}

// Adapts a Task<bool> to the Task<> that runOnPage takes. The answer can be dropped because
// runSettingChange has already told of a failure.
QCoro::Task<> discardResult(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

void runOnPage(QCoro::Task<> task)
{
    // Starts the task without anyone waiting for it, so a click handler returns at once and the
    // task may outlive the page.
    runDetached(std::move(task), [](std::exception_ptr) {
        // Every setting change reports its own failures; nothing else is left to tell.
    });
}

QString themeModeLabel(const AppLocalizations& texts, ThemeMode mode, const QWidget* context)
{
    // There is no default label, so compilers that check enum switches can point here when a mode
    // is added. The system mode leaves the switch and takes the final return, which also gives
    // every other value a text.
    switch (mode) {
    case ThemeMode::light:
        return texts.settingsThemeLight();
    case ThemeMode::dark:
        return texts.settingsThemeDark();
    case ThemeMode::system:
        break;
    }
    return texts.settingsThemeSameAsDevice(deviceKindName(context));
}

QString inputSetupLabel(const AppLocalizations& texts, InputSetup setup)
{
    switch (setup) {
    case InputSetup::pen:
        return texts.inkInputPenTitle();
    case InputSetup::keyboard:
        return texts.inkInputKeyboardTitle();
    case InputSetup::touch:
        break;
    }
    return texts.inkInputTouchTitle();
}

QString inputSetupIcon(InputSetup setup)
{
    // The same names the Material font draws as glyphs; touch is the result for whatever is not
    // pen or keyboard.
    switch (setup) {
    case InputSetup::pen:
        return QStringLiteral("edit");
    case InputSetup::keyboard:
        return QStringLiteral("keyboard");
    case InputSetup::touch:
        break;
    }
    return QStringLiteral("touch_app");
}

QString timeText(const AppLocalizations& texts, int hour, int minute)
{
    // The formatter wants a full date and time, so a fixed day carries the hour and minute: 7 and
    // 30 become half past seven on that day, and only the time is formatted.
    return DateTexts(texts).formatTimeOfDay(QDateTime(QDate(2024, 1, 1), QTime(hour, minute)));
}

} // namespace

// No rows are made here. They need the app's texts, which findAppTexts may not find yet, so
// building waits for retranslate.
SettingsScreen::SettingsScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("settingsScreen"));
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    // The tooltip is left empty here and set by styleHeader, again on every language change.
    helpButton_ = appBarButton(QStringLiteral("help_outline"), QString(), this);
    helpButton_->setObjectName(QStringLiteral("settings-help"));
    ProviderContainer* scope = &container_;
    connect(helpButton_, &QToolButton::clicked, this,
            [this, scope] { runOnPage(openGuidePage(this, scope, GuideTopic::settings)); });
    // The guide is on the web site: without one the button could only fail.
    if (!container_.read(websiteHostProvider).isEmpty())
        bar_->addButton(helpButton_);
    else
        helpButton_->hide();

    // Each holder refreshes only the rows that show it.
    const auto on = [this](Part part) { return [this, part](const auto&, const auto&) { refresh(part); }; };
    // The callbacks ignore the old and new values they are given and let refresh read the
    // container, so one path serves the listeners and the first fill. The main switch and both
    // daily ones share a part because the daily rows depend on the main one. keepWhileAlive ties
    // each subscription to the page.
    keepWhileAlive(this, container_.listen(notificationsEnabledProvider, on(Part::reminders)));
    keepWhileAlive(this, container_.listen(morningSummaryProvider, on(Part::reminders)));
    keepWhileAlive(this, container_.listen(eveningDeadlinesProvider, on(Part::reminders)));
    keepWhileAlive(this, container_.listen(fullScreenProvider, on(Part::fullScreen)));
    keepWhileAlive(this, container_.listen(themeModeProvider, on(Part::theme)));
    keepWhileAlive(this, container_.listen(chosenLocaleProvider, on(Part::language)));
    keepWhileAlive(this, container_.listen(inputSetupProvider, on(Part::input)));
    keepWhileAlive(this, container_.listen(profileNameProvider, on(Part::profile)));
    keepWhileAlive(this, container_.listen(crashReportConsentProvider, on(Part::crashReports)));
    keepWhileAlive(this, container_.listen(appVersionProvider, on(Part::version)));
}

void SettingsScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts nothing can be worded yet; builds_ stays 0 and a later call does the building.
    if (!texts)
        return;
    styleHeader(*texts);
    // Only the first call builds. Later ones refresh the values, while the fixed titles are
    // renewed by the rebuild that changeEvent queues.
    if (builds_ == 0)
        rebuild();
    else
        refreshStates();
}

void SettingsScreen::changeEvent(QEvent* event)
{
    TranslatedScreen::changeEvent(event);
    // A new language or theme: the list is built again once, after the change has reached the
    // whole window (the theme arrives in several steps).
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && builds_ > 0 &&
        !rebuildPending_) {
        // Further events before the timer fires find the flag set and queue nothing: three palette
        // changes in a row give one rebuild. Before the first build there is no list to renew,
        // hence the test of builds_.
        rebuildPending_ = true;
        // With the page as context, the timer's call is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the work, so a change arriving during the rebuild can queue another.
            rebuildPending_ = false;
            if (const AppLocalizations* texts = findAppTexts(this)) {
                styleHeader(*texts);
                rebuild();
            }
        });
    }
}

void SettingsScreen::styleHeader(const AppLocalizations& texts)
{
    bar_->restyle(texts.settingsTitle(), texts.localeName());
    helpButton_->setToolTip(texts.guide());
}

void SettingsScreen::rebuild()
{
    const AppLocalizations& texts = appTextsOf(this);
    // Raised before the rows are made because refresh does nothing while the count is 0, and the
    // refreshStates call at the end has to get through.
    ++builds_;
    ProviderContainer* scope = &container_;
    // The tasks started by clicks can outlast the page, so they are given this guarded pointer and
    // not a bare this.
    QPointer<QWidget> page = this;

    // Built inside the page's theme, so the rows take its colours from the start.
    auto* content = setCentredScrollColumn(scroll_, kListMaxWidth);
    content->setObjectName(QStringLiteral("settingsList"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(8, 0, 8, 24);
    list->setSpacing(0);

    const auto heading = [&](const QString& text) { list->addWidget(new SettingsSectionHeader(text, content)); };
    // The helper captures locals by reference and is used only during this call. The action is
    // moved into the connection with the row as context, so it goes when the row goes. Rows appear
    // in the order of the calls.
    const auto tile = [&](const char* name, const QString& icon, const QString& title, const QString& subtitle,
                          const QString& trailing, std::function<void()> action) {
        auto* row = new SettingsTile(icon, title, subtitle, content);
        row->setObjectName(QString::fromLatin1(name));
        row->setTrailingIcon(trailing);
        connect(row, &QAbstractButton::clicked, row, std::move(action));
        list->addWidget(row);
        return row;
    };
    const auto toggle = [&](const char* name, const QString& icon, const QString& title, const QString& subtitle,
                            std::function<void(bool)> change) {
        // Each switch starts off; its stored value is set by the refreshStates call that ends the
        // build.
        auto* row = new OptionSwitchRow(title, subtitle, false, std::move(change), content);
        row->setObjectName(QString::fromLatin1(name));
        row->setLeadingIcon(icon);
        row->setContentsMargins(kSettingsSwitchRowInset, 0, kSettingsSwitchRowInset, 0);
        list->addWidget(row);
        return row;
    };
    const QString device = deviceKindName(this);
    const QString external = QStringLiteral("open_in_new");

    // Without a registered builder neither the heading nor the section appears. The builder may
    // also return null, and then nothing is added below the heading.
    if (const std::optional<SettingsSectionBuilder> account = container_.read(accountSettingsSectionProvider)) {
        heading(texts.accountSectionTitle());
        if (QWidget* section = (*account)(content, container_)) {
            section->setObjectName(QStringLiteral("settings-account"));
            list->addWidget(section);
        }
    }

    heading(texts.settingsProfile());
    // Icon, title and action are fixed here, while the subtitle stays empty until refresh fills
    // it. The language, theme and input rows work the same way, the last two with their icon too.
    profile_ = tile("settings-profile-name", QStringLiteral("person"), texts.settingsYourName(), QString(), QString(),
                    [page, scope] { runOnPage(editProfileName(page.data(), scope)); });

    heading(texts.settingsGeneralSection());
    language_ = tile("settings-language", QStringLiteral("language"), texts.settingsLanguage(), QString(),
                     QStringLiteral("chevron_right"),
                     [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings/language")); });
    theme_ = tile("settings-theme", QString(), texts.settingsAppearance(), QString(), QString(),
                  [this] { openThemeMenu(); });
    auto* menuButton = appBarButton(QStringLiteral("expand_more"), texts.settingsAppearance(), theme_);
    menuButton->setObjectName(QStringLiteral("settings-theme-menu"));
    // The button lies on top of the tile and takes its own clicks, so both get a handler, and one
    // click opens one menu.
    connect(menuButton, &QToolButton::clicked, this, [this] { openThemeMenu(); });
    theme_->setTrailingWidget(menuButton);
    themeButton_ = menuButton;
    // Qt swaps these two modifiers on macOS, where CTRL means Command and META means Control. The
    // native format therefore names the keys as the user's keyboard does.
    const QString shortcut = QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F).toString(QKeySequence::NativeText);
    fullScreen_ = toggle("settings-full-screen", QStringLiteral("fullscreen"), texts.settingsFullScreen(),
                         texts.settingsFullScreenDesktopHint(shortcut), [page, scope](bool on) {
                             // The holder is looked up at the click, not while the list is built.
                             auto holder = scope->readNotifier(fullScreenProvider);
                             runOnPage(discardResult(runSettingChange(
                                 page, scope, [holder, on] { return holder->applyFullScreenSetting(on); })));
                         });
    input_ =
        tile("settings-input-setup", QString(), texts.settingsHowYouWrite(), QString(), QStringLiteral("chevron_right"),
             [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/input?again=1")); });

    heading(texts.settingsNotifications());
    reminders_ = toggle("settings-reminders", QStringLiteral("notifications"), texts.settingsRemindersAlerts(),
                        texts.settingsRemindersAlertsHint(), [page, scope](bool on) {
                            // The value is used twice: inside the function as the value to store,
                            // and as the last argument to decide whether permission is asked for
                            // afterwards.
                            runOnPage(changeNotificationSetting(
                                page, scope, [scope, on] { return setNotificationsEnabled(*scope, on); }, on));
                        });
    const auto daily = [&](const char* name, const QString& icon, const QString& title, const QString& subtitle,
                           const NotifierProvider<DailySummarySetting>& provider) {
        // The provider is captured by reference and read on later clicks, so whatever is passed to
        // this helper has to outlive the row. A provider local to this function would not.
        return toggle(name, icon, title, subtitle, [page, scope, &provider](bool on) {
            auto holder = scope->readNotifier(provider);
            runOnPage(changeNotificationSetting(
                page, scope, [holder, on] { return holder->setDailySummary(on); }, on));
        });
    };
    // The times here and in the next row only word the hints; changing them moves no reminder.
    morning_ = daily("settings-morning-summary", QStringLiteral("wb_sunny"), texts.focusMorningDigestSettingTitle(),
                     texts.focusMorningDigestSettingHint(timeText(texts, 7, 30)), morningSummaryProvider);
    evening_ =
        daily("settings-evening-deadlines", QStringLiteral("calendar_today"), texts.focusEveningDigestSettingTitle(),
              texts.focusEveningDigestSettingHint(timeText(texts, 18, 0)), eveningDeadlinesProvider);

    // Contributed sections follow in the order the provider gives them. Both functions of a
    // section may be empty: without a title the header has no text, and without rows the header
    // stands alone.
    for (const SettingsSection& section : container_.read(settingsSectionsProvider)) {
        auto* header = new SettingsSectionHeader(section.title ? section.title(this) : QString(), content);
        header->setObjectName(QStringLiteral("settings-section"));
        list->addWidget(header);
        if (QWidget* rows = section.build ? section.build(content, container_) : nullptr)
            list->addWidget(rows);
    }

    heading(texts.settingsAbout());
    // Without a web site host every one of these links could only fail: no rows then.
    if (!container_.read(websiteHostProvider).isEmpty()) {
        // The returned row is not kept, as nothing on it changes with a setting. The same goes for
        // the other links below.
        tile("settings-guide", QStringLiteral("menu_book"), texts.settingsGuideTitle(), texts.settingsGuideSubtitle(),
             external, [page, scope] { runOnPage(openGuidePage(page.data(), scope, GuideTopic::start)); });
        tile("settings-privacy-policy", QStringLiteral("privacy_tip"), texts.settingsPrivacyPolicy(), QString(),
             external, [page, scope] { runOnPage(openInfoPage(page.data(), scope, AppPage::privacy)); });
        tile("settings-terms", QStringLiteral("description"), texts.settingsTermsOfUse(), QString(), external,
             [page, scope] { runOnPage(openInfoPage(page.data(), scope, AppPage::terms)); });
        tile("settings-support", QStringLiteral("help_outline"), texts.settingsSupport(), texts.settingsFaqContact(),
             external, [page, scope] { runOnPage(openInfoPage(page.data(), scope, AppPage::support)); });
    }
    // Cleared first because the row is made only under a condition; refresh then skips it when
    // this build has none.
    crashReports_ = nullptr;
    if (container_.read(crashReporterOptionsProvider).configured()) {
        crashReports_ =
            toggle("settings-crash-reports", QStringLiteral("health_and_safety"), texts.settingsCrashReportsToggle(),
                   texts.settingsCrashReportsDescription(device), [page, scope](bool on) {
                       auto holder = scope->readNotifier(crashReportConsentProvider);
                       runOnPage(discardResult(
                           runSettingChange(page, scope, [holder, on] { return holder->setCrashReportConsent(on); })));
                   });
    }
    // Without an address the note would name none: no report row then.
    if (!container_.read(supportAddressProvider).isEmpty()) {
        auto* report = tile("settings-report-problem", QStringLiteral("report_problem"), texts.settingsReportProblem(),
                            texts.settingsReportProblemSubtitle(device), QStringLiteral("mail"),
                            [page, scope] { runOnPage(reportProblemByMail(page.data(), scope)); });
        Q_UNUSED(report);
    }
    // Created without text. refresh sets it and keeps the label hidden while the version is
    // unknown.
    auto* version = new QLabel(content);
    version->setObjectName(QStringLiteral("settings-version"));
    version->setContentsMargins(16, 16, 16, 0);
    styleLabel(version, smallTextStyle(this));
    list->addWidget(version);
    version_ = version;
    list->addStretch(1);

    // Has to come last: refresh passes over rows whose pointers are not set yet, and a row missed
    // here would keep its blank subtitle or off position until its holder next changes.
    refreshStates();
}

void SettingsScreen::refreshStates()
{
    // Names the parts by hand, so a new Part has to be added here as well or its row stays
    // unfilled after a rebuild.
    for (Part part : {Part::profile, Part::language, Part::theme, Part::fullScreen, Part::input, Part::reminders,
                      Part::crashReports, Part::version})
        refresh(part);
}

void SettingsScreen::refresh(Part part)
{
    const AppLocalizations* texts = findAppTexts(this);
    // A holder may change before the first build. Skipping that loses nothing, since the build
    // reads the current values.
    if (!texts || builds_ == 0)
        return;
    switch (part) {
    case Part::profile:
        if (profile_) {
            const AsyncValue<std::optional<QString>> name = container_.read(profileNameProvider);
            // A name still loading, a missing name and a stored empty one all show the hint.
            const std::optional<QString> shown = name.hasValue() ? name.value() : std::nullopt;
            profile_->setSubtitle(shown && !shown->isEmpty() ? *shown : texts->settingsProfileInitialHint());
        }
        break;
    case Part::language:
        if (language_) {
            // A chosen language appears under its own name for itself; without a choice the row
            // says that it follows the device.
            const std::optional<QString> chosen = container_.read(chosenLocaleProvider);
            language_->setSubtitle(chosen ? nativeLanguageName(*chosen)
                                          : texts->settingsDeviceLanguage(deviceKindName(this)));
        }
        break;
    case Part::theme:
        if (theme_) {
            theme_->setSubtitle(themeModeLabel(*texts, container_.read(themeModeProvider), this));
            // The subtitle tells the chosen mode, the icon the theme in effect. With the system
            // mode on a dark device the row reads "same as device" beside the dark icon.
            theme_->setIcon(appThemeOrLight(this).dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
        }
        break;
    case Part::fullScreen:
        if (fullScreen_)
            fullScreen_->setOn(container_.read(fullScreenProvider));
        break;
    case Part::input:
        if (input_) {
            // Resolved once for both uses, so the label and the icon cannot disagree.
            const InputSetup setup = effectiveInputSetup(container_.read(inputSetupProvider));
            input_->setSubtitle(inputSetupLabel(*texts, setup));
            input_->setIcon(inputSetupIcon(setup));
        }
        break;
    case Part::reminders: {
        const bool reminders = container_.read(notificationsEnabledProvider);
        if (reminders_)
            reminders_->setOn(reminders);
        // With reminders off the daily switches show off and rest; their own values stay stored.
        const auto daily = [&](OptionSwitchRow* row, const NotifierProvider<DailySummarySetting>& provider) {
            if (!row)
                return;
            row->setEnabled(reminders);
            // With reminders on and nothing stored, the switch shows on; a stored false shows off.
            // With reminders off it shows off whatever is stored, and the stored value is back
            // once reminders are on again.
            row->setOn(reminders && container_.read(provider).value_or(true));
        };
        daily(morning_, morningSummaryProvider);
        daily(evening_, eveningDeadlinesProvider);
        break;
    }
    case Part::crashReports:
        if (crashReports_)
            crashReports_->setOn(container_.read(crashReportConsentProvider));
        break;
    case Part::version:
        if (version_) {
            const AsyncValue<AppVersionInfo> version = container_.read(appVersionProvider);
            // Loading and failure look the same here: the line is hidden, not shown empty. The
            // listener on the version brings it in when it arrives.
            version_->setVisible(version.hasValue());
            if (version.hasValue())
                version_->setText(texts->settingsVersionLabel(appVersionLabel(version.value())));
        }
        break;
    }
}

// Made anew for each opening, so its wording and check mark match the current language and mode
// without any refreshing.
QMenu* SettingsScreen::buildThemeMenu()
{
    const AppLocalizations& texts = appTextsOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("settings-theme-choices"));
    // The menu deletes itself on closing. The page is its parent as well and would delete it if it
    // went first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An action group is exclusive by default, so one mode is checked at a time. As a child of the
    // menu it goes with it.
    auto* group = new QActionGroup(menu);
    const ThemeMode current = container_.read(themeModeProvider);
    ProviderContainer* scope = &container_;
    QPointer<QWidget> page = this;
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark, ThemeMode::system}) {
        QAction* action = menu->addAction(themeModeLabel(texts, mode, this));
        action->setCheckable(true);
        action->setChecked(mode == current);
        action->setData(themeModeName(mode));
        group->addAction(action);
        // Captures nothing of the menu, which may be deleted while the write is still running. The
        // theme row is updated by the listener on the mode, not from here.
        connect(action, &QAction::triggered, this, [page, scope, mode] {
            runOnPage(
                discardResult(runSettingChange(page, scope, [scope, mode] { return selectThemeMode(*scope, mode); })));
        });
    }
    return menu;
}

void SettingsScreen::openThemeMenu()
{
    QMenu* menu = buildThemeMenu();
    // The menu opens at the anchor's lower left corner: a button 40 pixels high whose top left is
    // at (500, 200) on the screen gives (500, 240). Without the button the row is the anchor, and
    // without either the mouse position is used.
    QWidget* anchor = themeButton_ ? static_cast<QWidget*>(themeButton_.data()) : theme_.data();
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

} // namespace brivane
