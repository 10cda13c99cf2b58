#pragma once

// The small pieces of state the whole app shares. Each holder takes its first state from a
// companion provider that start-up overrides with the stored value (the companion's default
// serves a container built without start-up); afterwards the holder is the truth, and the
// screens that change it write the preference too. All live in the current app scope's
// container and are rebuilt with it after a restart.

#include "app/base/theme_mode.h"
#include "platform/async/task_chain.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;
class SnackBarHost;

// Theme mode: the stored "app.theme_mode" text; "dark" and "system" as named, else light.
inline const Provider<std::optional<QString>> themeModeTextProvider{[](Ref&) { return std::optional<QString>(); },
                                                                    KeepAlive::yes, "themeModeText"};

class ThemeModeNotifier : public Notifier<ThemeMode> {
public:
    ThemeMode build(Ref& ref) override
    {
        return themeModeFromName(ref.watch(themeModeTextProvider).value_or(QString()));
    }
    void setThemeMode(ThemeMode mode) { setState(mode); }
};
inline const NotifierProvider<ThemeModeNotifier> themeModeProvider{KeepAlive::yes, "themeMode"};

// Chosen interface language: a member of supportedAppLocales, or none to follow the device.
inline const Provider<std::optional<QString>> initialLocaleTextProvider{[](Ref&) { return std::optional<QString>(); },
                                                                        KeepAlive::yes, "initialLocaleText"};

// The supported locale whose language code equals the text ("fr"), else none.
std::optional<QString> matchSupportedLocale(const std::optional<QString>& text);
// The chosen locale when given; else the first device locale whose canonical language is
// supported; else English.
QString resolveAppLocale(const std::optional<QString>& chosen, const QStringList& deviceLocales);

class ChosenLocaleNotifier : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref& ref) override
    {
        return matchSupportedLocale(ref.watch(initialLocaleTextProvider));
    }
    void setChosenLocale(std::optional<QString> locale) { setState(matchSupportedLocale(locale)); }
};
inline const NotifierProvider<ChosenLocaleNotifier> chosenLocaleProvider{KeepAlive::yes, "chosenLocale"};

// The device's preferred languages, most preferred first ("fr-CA", "en-US").
inline const Provider<QStringList> deviceLocalesProvider{[](Ref&) { return QLocale::system().uiLanguages(); },
                                                         KeepAlive::no, "deviceLocales"};

// The language the app runs in, over the chosen locale and the device's languages.
inline const Provider<QString> appLocaleProvider{
    [](Ref& ref) { return resolveAppLocale(ref.watch(chosenLocaleProvider), ref.watch(deviceLocalesProvider)); },
    KeepAlive::no, "appLocale"};

// The notification switch: the stored value, else on.
inline const Provider<std::optional<bool>> initialNotificationsEnabledProvider{
    [](Ref&) { return std::optional<bool>(); }, KeepAlive::yes, "initialNotificationsEnabled"};
class NotificationsEnabledNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override { return ref.watch(initialNotificationsEnabledProvider).value_or(true); }
    void setEnabled(bool on) { setState(on); }
};
inline const NotifierProvider<NotificationsEnabledNotifier> notificationsEnabledProvider{KeepAlive::yes,
                                                                                         "notificationsEnabled"};

// The shared-notebook presence switch: the stored value, else off.
inline const Provider<std::optional<bool>> initialSharingPresenceProvider{[](Ref&) { return std::optional<bool>(); },
                                                                          KeepAlive::yes, "initialSharingPresence"};
class SharingPresenceNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override { return ref.watch(initialSharingPresenceProvider).value_or(false); }
    void setPresence(bool on) { setState(on); }
};
inline const NotifierProvider<SharingPresenceNotifier> sharingPresenceProvider{KeepAlive::yes, "sharingPresence"};

// Whether the welcome pages were seen ("onboarding.seen"); a container without start-up has.
inline const Provider<bool> onboardingSeenProvider{[](Ref&) { return true; }, KeepAlive::yes, "onboardingSeen"};
class WelcomeSeenNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override { return ref.watch(onboardingSeenProvider); }
    void markSeen() { setState(true); }
};
inline const NotifierProvider<WelcomeSeenNotifier> welcomeSeenProvider{KeepAlive::yes, "welcomeSeen"};

// The outcome of the restore applied at start, none when nothing was staged; the app root shows
// a notice for it.
enum class RestoreOutcome { restored, failed };
inline const Provider<std::optional<RestoreOutcome>> restoreOutcomeProvider{
    [](Ref&) { return std::optional<RestoreOutcome>(); }, KeepAlive::yes, "restoreOutcome"};

// One serial queue of asynchronous tasks per container.
inline const Provider<std::shared_ptr<TaskChain>> serialTaskQueueProvider{
    [](Ref&) { return std::make_shared<TaskChain>(); }, KeepAlive::yes, "serialTaskQueue"};

// Desktop updates: whether this build supports them, and the install of a downloaded update
// that the exit path waits for (none until the update checker supplies one).
using BackgroundUpdateInstall = std::function<QCoro::Task<>()>;
inline const Provider<bool> updatesSupportedProvider{[](Ref&) { return false; }, KeepAlive::yes, "updatesSupported"};
inline const Provider<BackgroundUpdateInstall> backgroundUpdateInstallProvider{
    [](Ref&) { return BackgroundUpdateInstall(); }, KeepAlive::yes, "backgroundUpdateInstall"};
// How long closing the window waits for that install before it lets the app exit anyway.
inline const Provider<int> updateExitWaitMsProvider{[](Ref&) { return 15000; }, KeepAlive::yes, "updateExitWaitMs"};

// Where app-wide notices go: the app root's snack-bar host, for code without a screen of its
// own. Empty until the root is built and after it is gone.
struct ScaffoldMessenger {
    QPointer<SnackBarHost> host;
};
inline const Provider<std::shared_ptr<ScaffoldMessenger>> scaffoldMessengerProvider{
    [](Ref&) { return std::make_shared<ScaffoldMessenger>(); }, KeepAlive::yes, "scaffoldMessenger"};

// A short message (4 seconds unless told) in the app's notices, or, without them, in the
// snack-bar host of the screen's window; nothing when there is neither. With `above`, it stands
// over that widget instead of at the window's bottom.
void showAppMessage(ProviderContainer* scope, QWidget* screen, const QString& text, int durationMs = 4000,
                    QWidget* above = nullptr);

} // namespace brivane
