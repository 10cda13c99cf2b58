#pragma once

// The view the current app scope shows, alive for the whole life of its container. It keeps the
// app's background services alive by listening to their providers, installs the theme and the
// texts of the current language (again when they change), shows the router, routes tapped
// notifications through openMainSection, shows the outcome of a restore made at start, and,
// where desktop updates are supported, lets the window close only after a downloaded update
// was installed or a bounded wait has passed.

#include "app/base/app_state.h"
#include "app/focus/focus_timer_state.h"
#include "app/l10n/app_localizations.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/stream.h"

#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QTranslator;

namespace brivane {

class AppLocalizations;
class ProviderContainer;
class Router;
class RouterView;
class SnackBarHost;

class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppRoot() override;

    Router& router() const { return *router_; }
    RouterView* routerView() const { return view_; }
    SnackBarHost* snackBarHost() const { return snacks_; }
    bool darkThemeShown() const { return dark_; }
    // Starts the background services: a second after the root is built at the latest, sooner once
    // its first frame is painted. Tests fire it instead of waiting.
    QTimer& backgroundServicesTimer() { return backgroundServices_; }

    // The notice of the restore applied at start (4 seconds), in the app's language.
    void showRestoreOutcomeNotice(RestoreOutcome outcome);
    void showPreferencesResetNotice();
    // Puts the theme and the texts on the window the root sits in, once that window is shown.
    void installOnWindow();
    // The theme the scope's root will show, put on `window` before the root is built in it, so
    // that everything inside is polished once, under the window's sheet.
    static void installThemeBeforeRoot(QWidget* window, ProviderContainer& container);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme(ThemeMode mode);
    void applyLocale(const QString& locale);
    const AppTheme& theme() const;
    void keepServicesAlive();
    void startBackgroundServices();
    // The note of a ringing phase end, with its "Stop"; hidden when nothing rings.
    void announceFocusPhaseEnd(const std::optional<FocusPhase>& phase);
    void listenToNotifications();
    bool holdExitForUpdate(QWidget* window);
    // Escape, Alt+Left, the Back key and the mouse's back button leave the top pushed page.
    static bool isBackRequest(const QEvent* event);
    bool backRequestApplies(QObject* watched) const;

    ProviderContainer& container_;
    std::shared_ptr<Router> router_;
    RouterView* view_ = nullptr;
    SnackBarHost* snacks_ = nullptr;
    StreamSubscription taps_;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWidget> themedWindow_; // the window that carries the theme's style sheet
    std::optional<QPalette> appPaletteBefore_;
    bool dark_ = false;
    std::shared_ptr<const AppLocalizations> texts_;
    static constexpr int kBackgroundServicesAfterFrameMs = 150;
    static constexpr int kBackgroundServicesLatestMs = 1000;
    QTimer backgroundServices_;
    bool exitAllowed_ = false;
    bool exitPending_ = false;
    std::unique_ptr<QTranslator> qtTexts_; // Qt's own texts in the app's language
};

} // namespace brivane
