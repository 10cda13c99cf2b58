#include "app/shell/app_root.h"

#include "app/backup/auto_backup.h"
#include "app/focus/focus_alarm.h"
#include "app/focus/focus_lock.h"
#include "app/focus/reminder_scheduler.h"

#include "app/ai/pending_study_jobs.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/transcription_queue.h"
#include "app/library/handwriting/handwriting_index_scheduler.h"
#include "app/library/pdf_text_index_job.h"
#include "app/settings/full_screen.h"
#include "app/shell/routes.h"
#include "app/shell/startup_values.h"
#include "app/sync/planner_sync_engine.h"
#include "app/sync/sync_providers.h"
#include "app/updates/update_checker.h"
#include "app/updates_ui/update_views.h"
#include "platform/async/task_chain.h"
#include "platform/router/router_view.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/snack_bar_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace brivane {

AppRoot::AppRoot(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("appRoot"));
    setAutoFillBackground(true);
    keepServicesAlive();

    keepWhileAlive(this,
                   container_.listen(
                       themeModeProvider, [this](const auto&, ThemeMode mode) { applyTheme(mode); }, true));
    keepWhileAlive(this,
                   container_.listen(
                       appLocaleProvider, [this](const auto&, const QString& locale) { applyLocale(locale); }, true));

    router_ = container_.read(appRouterProvider);
    view_ = new RouterView(*router_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // While the running build may no longer be used, the required-update screen takes the place
    // of everything the router shows.
    if (container_.read(updatesSupportedProvider))
        layout->addWidget(new RequiredUpdateGate(container_, view_, this));
    else
        layout->addWidget(view_);
    snacks_ = new SnackBarHost(this);
    container_.read(scaffoldMessengerProvider)->host = snacks_;
    // Re-arms the automatic backup once per start where the platform schedules it.
    container_.read(autoBackupKeeperProvider);

    listenToNotifications();
    // Back navigation by key and mouse button. Screens that use a key themselves (the editor
    // clears its selection on Escape) filter the events before this one: they install later.
    qApp->installEventFilter(this);
    if (const std::optional<RestoreOutcome> outcome = container_.read(restoreOutcomeProvider)) {
        const RestoreOutcome shown = *outcome;
        QTimer::singleShot(0, this, [this, shown] { showRestoreOutcomeNotice(shown); });
    }
    if (container_.read(startupValuesProvider).preferencesSetAside)
        QTimer::singleShot(0, this, [this] { showPreferencesResetNotice(); });
}

AppRoot::~AppRoot()
{
    taps_.cancel();
    if (appPaletteBefore_)
        QApplication::setPalette(*appPaletteBefore_);
    if (qtTexts_)
        QCoreApplication::removeTranslator(qtTexts_.get());
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
}

void AppRoot::keepServicesAlive()
{
    // Listening is what creates a background service's provider and keeps it while the root
    // lives. The window's full-screen state, the focus lock and the ringing phase end belong to
    // what the window shows from its first frame.
    keepWhileAlive(this, container_.listen(fullScreenProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(focusLockStatusProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this,
                   container_.listen(focusAlarmProvider, [this](const auto&, const std::optional<FocusPhase>& phase) {
                       announceFocusPhaseEnd(phase);
                   }));
    // The others show nothing in the first frame and together cost the start milliseconds:
    // they follow a moment after it, or after a second when the root is not painted (a window
    // started hidden).
    backgroundServices_.setSingleShot(true);
    connect(&backgroundServices_, &QTimer::timeout, this, [this] { startBackgroundServices(); });
    backgroundServices_.start(kBackgroundServicesLatestMs);
}

void AppRoot::startBackgroundServices()
{
    // The services of later subsystems (sync drivers, automatic backups, update checker) join
    // this list as they arrive.
    keepWhileAlive(this, container_.listen(pdfTextIndexJobProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(handwritingIndexSchedulerProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(transcriptionQueueProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(pendingStudyJobsProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(notificationSchedulerProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(updateCheckerProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(sharedRefreshDriverProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this, container_.listen(sharingNamePropagationProvider, [](const auto&, const auto&) {}));
    // Planner sync runs while the root lives; its question comes each time it becomes due (at
    // start when it already is).
    keepWhileAlive(this, container_.listen(plannerSyncDriverProvider, [](const auto&, const auto&) {}));
    keepWhileAlive(this,
                   container_.listen(
                       plannerSyncOfferProvider,
                       [this](const std::optional<bool>& before, bool now) {
                           if (!now || before == std::optional<bool>(true))
                               return;
                           const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
                           runDetached(askPlannerSyncChoice(this, &container_), [reporter](std::exception_ptr error) {
                               reporter->reportError(error, QString(), QStringLiteral("planner_sync"));
                           });
                       },
                       true));
}

void AppRoot::announceFocusPhaseEnd(const std::optional<FocusPhase>& phase)
{
    SnackBarHost* host = container_.read(scaffoldMessengerProvider)->host;
    if (!host)
        return;
    // The note stands for the ringing: a new one replaces whatever shows, none hides it.
    host->hideCurrent();
    if (!phase)
        return;
    const auto texts = lookupAppTexts(container_.read(appLocaleProvider));
    SnackBarRequest request;
    request.message = *phase == FocusPhase::focus ? texts->focusWellDoneTakeBreak() : texts->focusBreakOverTitle();
    request.durationMs = 60'000;
    request.actionLabel = texts->focusStop();
    ProviderContainer* container = &container_;
    request.onAction = [container] { runDetached(container->readNotifier(focusAlarmProvider)->dismissFocusAlarm()); };
    host->showSnackBar(std::move(request));
}

void AppRoot::listenToNotifications()
{
    const std::shared_ptr<NotificationService> service = container_.read(notificationServiceProvider);
    QPointer<Router> router = router_.get();
    taps_ = service->taps().listen([router](const QString& route) {
        if (router)
            openMainSection(*router, route);
    });
    runDetached([](QPointer<AppRoot> self, std::shared_ptr<NotificationService> from) -> QCoro::Task<> {
        auto asking = from->launchRoute();
        const std::optional<QString> route = co_await std::move(asking);
        if (route && self)
            openMainSection(self->router(), *route);
    }(this, service));
}

namespace {

// The one choice of theme for a mode: the window themed before the root is built must carry
// the theme the root then applies, or everything in it is polished a second time.
bool showsDarkTheme(ThemeMode mode)
{
    return isDarkThemeMode(mode, QGuiApplication::palette());
}

const AppTheme& appThemeFor(bool dark)
{
    return dark ? darkAppTheme() : lightAppTheme();
}

} // namespace

void AppRoot::installThemeBeforeRoot(QWidget* window, ProviderContainer& container)
{
    installAppTheme(window, appThemeFor(showsDarkTheme(container.read(themeModeProvider))));
}

const AppTheme& AppRoot::theme() const
{
    return appThemeFor(dark_);
}

void AppRoot::applyTheme(ThemeMode mode)
{
    dark_ = showsDarkTheme(mode);
    const AppTheme& shown = theme();
    setAppThemeScope(this, shown);
    // The palette goes to the whole application: under a style sheet Qt lets no widget inherit
    // its parent's palette, only the application's, which also tells every widget of a change.
    if (!appPaletteBefore_)
        appPaletteBefore_ = QApplication::palette();
    if (QApplication::palette() != shown.qtPalette)
        QApplication::setPalette(shown.qtPalette);
    installOnWindow();
}

void AppRoot::installOnWindow()
{
    // The style sheet is set once, on the window: sheets and overlays are placed over the whole
    // window, beside the root rather than inside it, and take the theme and the texts from there.
    // A sheet set on a window polishes everything in it again, so it waits for the window that
    // is shown. At start that window has the theme already (installThemeBeforeRoot), and this
    // changes nothing.
    QWidget* top = window();
    if (!top || !testAttribute(Qt::WA_WState_Polished) ||
        !(top->isVisible() || top->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return;
    if (themedWindow_ && themedWindow_ != top && themedWindow_->isAncestorOf(this))
        themedWindow_->setStyleSheet(QString());
    themedWindow_ = top;
    installAppTheme(top, theme());
    if (top != this)
        installAppTexts(top, texts_);
}

void AppRoot::applyLocale(const QString& locale)
{
    std::shared_ptr<const AppLocalizations> texts = lookupAppTexts(locale);
    // Qt's own texts (file dialogs, standard buttons) and number formats follow the language.
    QLocale::setDefault(QLocale(locale));
    if (qtTexts_)
        QCoreApplication::removeTranslator(qtTexts_.get());
    qtTexts_ = std::make_unique<QTranslator>();
    if (qtTexts_->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts_.get());
    else
        qtTexts_.reset();
    setWindowTitle(texts->appName());
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(texts->appName());
    texts_ = texts;
    installAppTexts(this, std::move(texts));
    installOnWindow();
    // Screens rebuild their texts on a language change, as they would for a new translator.
    // A screen may replace some of its children meanwhile (the rail's tiles): those are skipped.
    const QList<QWidget*> children = findChildren<QWidget*>();
    const QList<QPointer<QWidget>> widgets(children.begin(), children.end());
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

void AppRoot::showRestoreOutcomeNotice(RestoreOutcome outcome)
{
    const auto texts = lookupAppTexts(container_.read(appLocaleProvider));
    SnackBarHost* host = container_.read(scaffoldMessengerProvider)->host;
    if (!host)
        return;
    SnackBarRequest request;
    request.message = outcome == RestoreOutcome::restored ? texts->backupRestored() : texts->backupRestoreFailed();
    request.durationMs = 4000;
    host->showSnackBar(std::move(request));
}

void AppRoot::showPreferencesResetNotice()
{
    const auto texts = lookupAppTexts(container_.read(appLocaleProvider));
    SnackBarHost* host = container_.read(scaffoldMessengerProvider)->host;
    if (!host)
        return;
    SnackBarRequest request;
    request.message = texts->preferencesReset();
    request.durationMs = 8000; // longer than a plain notice: it explains a screen seen again
    host->showSnackBar(std::move(request));
}

void AppRoot::showEvent(QShowEvent* event)
{
    installOnWindow();
    QWidget* top = window();
    if (top != watchedWindow_ && top != this && container_.read(updatesSupportedProvider)) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    if (QWidget* shown = window(); shown && shown != this)
        shown->setWindowTitle(windowTitle());
    QWidget::showEvent(event);
}

bool AppRoot::event(QEvent* event)
{
    // The root is polished before anything inside it: the window's sheet set now reaches its
    // pages at their first polish.
    if (event->type() == QEvent::Polish) {
        const bool result = QWidget::event(event);
        installOnWindow();
        return result;
    }
    // The single-shot timer runs until the services start.
    if (event->type() == QEvent::Paint && backgroundServices_.isActive() &&
        backgroundServices_.remainingTime() > kBackgroundServicesAfterFrameMs)
        backgroundServices_.start(kBackgroundServicesAfterFrameMs);
    return QWidget::event(event);
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == watchedWindow_ && type == QEvent::Close && holdExitForUpdate(watchedWindow_)) {
        event->ignore();
        return true;
    }
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress) {
        if (isBackRequest(event) && backRequestApplies(watched) && router_->requestBack())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool AppRoot::isBackRequest(const QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) || key->key() == Qt::Key_Back ||
        (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier);
}

bool AppRoot::backRequestApplies(QObject* watched) const
{
    // Only for this window's pages: a dialog, menu or sheet over them takes its keys itself, and
    // a text field keeps Escape and Alt+Left for its editing.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible() || widget->window() != window())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        ModalBottomSheet::anyOpenOver(window()))
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return !(focus && focus->window() == window() && focus->testAttribute(Qt::WA_InputMethodEnabled));
}

bool AppRoot::holdExitForUpdate(QWidget* window)
{
    if (exitAllowed_)
        return false;
    const BackgroundUpdateInstall install = container_.read(backgroundUpdateInstallProvider);
    if (!install)
        return false;
    if (exitPending_)
        return true;
    exitPending_ = true;
    // The exit waits for the install, but never longer than the limit: a hanging download or
    // installer must not keep the app from closing.
    auto finished = std::make_shared<bool>(false);
    QPointer<AppRoot> self(this);
    QPointer<QWidget> target(window);
    auto finish = [finished, self, target] {
        if (*finished)
            return;
        *finished = true;
        if (self)
            self->exitAllowed_ = true;
        // Queued: an install that ends at once ends inside the close being held, and a close
        // asked for during a close does nothing, so the app would stay open.
        if (target)
            QMetaObject::invokeMethod(target, &QWidget::close, Qt::QueuedConnection);
    };
    QTimer::singleShot(container_.read(updateExitWaitMsProvider), this, finish);
    runDetached([](BackgroundUpdateInstall run, std::function<void()> then) -> QCoro::Task<> {
        try {
            auto installing = run();
            co_await std::move(installing);
        } catch (...) {
            // A failing install does not block the exit.
        }
        then();
    }(install, finish));
    return true;
}

} // namespace brivane
