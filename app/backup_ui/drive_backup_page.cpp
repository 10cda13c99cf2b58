/*
 * Shows the Drive backup page and carries out its actions: connect, save, restore, delete and
 * disconnect. The actions are free coroutines that talk to the services, tell the user the outcome
 * and mostly answer whether something changed. The page holds what it knows in account_, backups_
 * and listError_, and rebuild() draws the whole content from these three. Buttons start an action
 * through run() and then call reload() or reloadList(), which number their reads through reads_ so
 * that an outdated answer is dropped. Since the page can close during any wait, it is checked
 * again before it is used.
 */
#include "app/backup_ui/drive_backup_page.h"

#include "app/backup/auto_backup.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_backups.h"
#include "app/backup/recording_flag.h"
#include "app/backup_ui/backup_flows.h"
#include "app/backup_ui/backup_password_dialogs.h"
#include "app/backup_ui/backup_texts.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/components/spinning_indicator.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/anchored_menu.h"
#include "platform/widgets/themed_button.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brivane {
namespace {

constexpr int kPageMaxWidth = 720;

// Copes with a dialog that was never opened or is already destroyed, as the QPointer is null then.
// It also clears the caller's own pointer, so a progress callback that tests it afterwards does
// nothing. done() just closes the dialog; deleteLater() frees it.
void closeProgress(QPointer<BackupProgressDialog>& dialog)
{
    if (dialog) {
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }
    dialog = nullptr;
}

void report(ProviderContainer* scope, std::exception_ptr error)
{
    scope->read(errorReporterProvider)->reportError(error, QString(), QStringLiteral("drive"));
}

// Rounds down, so 0.999 shows 99 and 100 is kept for a finished transfer. Fractions outside the
// range are pulled in first: 1.2 gives 100 and -0.1 gives 0.
int percentOf(double fraction)
{
    return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
}

// Rethrows the stored error to find out its type: a BackupException has its own text, anything
// else gets the general one. The pointer must not be null, since rethrowing a null exception_ptr
// is undefined.
QString failureTextOf(const AppLocalizations& texts, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackupException& e) {
        return backupFailureText(texts, e.failure());
    } catch (...) {
        return texts.backupFailedUnknown();
    }
}

// The restore flow's fetch step: the download with its own progress card, closed on every way out.
QCoro::Task<bool> fetchWithProgress(QPointer<QWidget> screen, std::shared_ptr<DriveBackupService> drive,
                                    DriveBackupEntry entry, QString path)
{
    // The page may have closed before the restore flow reached this step; then nothing is
    // downloaded and the answer is false.
    if (!screen)
        co_return false;
    const AppLocalizations& texts = appTextsOf(screen);
    QPointer<BackupProgressDialog> progress = showBackupProgress(screen, texts.backupChecking());
    if (progress)
        progress->setProgress(0, texts.backupDriveDownloadProgress(0));
    // Refers to locals of this coroutine, which stay valid because the frame waits for the fetch
    // to end. The dialog is tested at each report, as it can be destroyed with its page during the
    // download.
    const DriveProgress onProgress = [&progress, &texts](double fraction) {
        if (progress)
            progress->setProgress(fraction, texts.backupDriveDownloadProgress(percentOf(fraction)));
    };
    std::exception_ptr failure;
    try {
        auto fetching = fetchBackupFromDrive(drive, entry, path, onProgress);
        co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing comes before the rethrow, so the restore flow can show its own message without the
    // card still standing there.
    closeProgress(progress);
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

} // namespace

// Gives the connected account, or none after a failure and when connect() itself returned none.
// The second case passes without a message. A failure is reported even if the screen has gone, but
// shown to the user just while it is there.
QCoro::Task<std::optional<DriveAccount>> connectDriveFromSettings(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    std::optional<DriveAccount> account;
    std::exception_ptr failure;
    try {
        auto connecting = drive->connect();
        account = co_await std::move(connecting);
    } catch (...) {
        failure = std::current_exception();
    }
    // Done after success and failure alike, so that readers of these providers do not keep an
    // account or list from before the attempt.
    scope->invalidate(driveAccountProvider);
    scope->invalidate(driveBackupsProvider);
    if (failure) {
        report(scope, failure);
        if (shown)
            showAppMessage(scope, screen, failureTextOf(texts, failure));
        co_return std::nullopt;
    }
    if (account && shown)
        showAppMessage(scope, screen, texts.backupDriveConnectedNotice());
    co_return account;
}

// Puts the conditions for Drive backups in order: a backup password first, then an account that is
// already connected, and the connect step just when there is none. True means both are in place.
QCoro::Task<bool> ensureDriveReady(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    auto ensuring = ensureBackupPassword(screen, scope);
    // Each step needs the screen for its dialogs, so it is checked again after a wait and not just
    // at the start.
    if (!co_await std::move(ensuring) || !shown)
        co_return false;
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    auto reading = drive->account();
    // An error from account() is not caught here and goes on to the caller; it is not taken for
    // "not connected".
    if (co_await std::move(reading))
        co_return true;
    if (!shown)
        co_return false;
    auto connecting = connectDriveFromSettings(screen, scope);
    co_return (co_await std::move(connecting)).has_value();
}

// Saves one backup to Drive. True means that it was saved and the screen is still shown, which is
// the page's cue to read the list again. A BackupException is turned into a message and false.
QCoro::Task<bool> saveToDriveNow(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    // Tested before the password step, so the user is not asked for a password when a recording
    // rules the backup out anyway.
    if (scope->read(recordingInProgressProvider)) {
        showAppMessage(scope, screen, texts.backupStopRecordingFirst());
        co_return false;
    }
    auto ensuring = ensureBackupPassword(screen, scope);
    if (!co_await std::move(ensuring) || !shown)
        co_return false;
    const std::shared_ptr<BackupService> service = scope->read(backupServiceProvider);
    const std::shared_ptr<BackupPasswordService> passwords = scope->read(backupPasswordServiceProvider);
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    // Stays empty until backupToDrive calls the function passed as its last argument, which opens
    // the card. A progress report before that finds no dialog and does nothing.
    QPointer<BackupProgressDialog> progress;
    const DriveProgress onProgress = [&progress, &texts](double fraction) {
        if (progress)
            progress->setProgress(fraction, texts.backupDriveUploadProgress(percentOf(fraction)));
    };
    bool saved = false;
    std::optional<BackupException> failure;
    try {
        // Both callbacks refer to locals of this coroutine. That holds because the coroutine stays
        // suspended, with its frame alive, until backupToDrive is done.
        auto backingUp = backupToDrive(
            service, passwords, drive, askBackupPassword(screen, texts.backupPasswordPrompt()), onProgress, [&] {
                if (!shown)
                    return;
                progress = showBackupProgress(screen, texts.backupPreparing(), texts.backupMayTakeMinutes());
                // Puts the card at 0 percent right after it opens, without waiting for the first
                // report of the upload.
                onProgress(0);
            });
        saved = co_await std::move(backingUp);
    } catch (const BackupException& error) {
        // current_exception() has a value just inside the handler, so the report is made here. The
        // copy in failure lets the message wait until the card is closed.
        report(scope, std::current_exception());
        failure = error;
    }
    closeProgress(progress);
    if (!shown)
        co_return false;
    if (failure) {
        showAppMessage(scope, screen, backupFailureText(texts, failure->failure()));
        co_return false;
    }
    // Neither saved nor failed: the flow ended without a backup, so there is nothing to announce.
    if (!saved)
        co_return false;
    scope->invalidate(driveBackupsProvider);
    showAppMessage(scope, screen, texts.backupDriveSaved());
    co_return true;
}

// Runs the same flow as a restore from a file, with the step that picks the file replaced by a
// download of this entry.
QCoro::Task<> restoreFromDrive(QWidget* screen, ProviderContainer* scope, DriveBackupEntry entry)
{
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    const QPointer<QWidget> page(screen);
    // The lambda is no coroutine itself: it passes copies to fetchWithProgress, whose frame keeps
    // them. The download therefore does not need the lambda to live on, and the QPointer tells it
    // if the page has closed.
    const PickBackupInto fetch = [page, drive, entry](QString path) {
        return fetchWithProgress(page, drive, entry, std::move(path));
    };
    auto restoring = restoreFromFileAction(screen, scope, fetch);
    co_await std::move(restoring);
}

// Nothing is deleted unless the question was accepted and the screen is still there. True means
// the entry is gone from Drive, even if the screen closed meanwhile; after a BackupException the
// answer is false and the page keeps its list.
QCoro::Task<bool> confirmDeleteDriveBackup(QWidget* screen, ProviderContainer* scope, DriveBackupEntry entry)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    auto asking = askQuestion(screen,
                              {QStringLiteral("driveDeleteBackup"), texts.backupDriveDeleteQuestion(),
                               texts.backupDriveDeleteHint(), texts.libraryVersionDelete()});
    if (!co_await std::move(asking) || !shown)
        co_return false;
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    try {
        auto deleting = drive->remove(entry.id, true);
        co_await std::move(deleting);
    } catch (const BackupException& error) {
        if (shown)
            showAppMessage(scope, screen, backupFailureText(texts, error.failure()));
        co_return false;
    }
    scope->invalidate(driveBackupsProvider);
    if (shown)
        showAppMessage(scope, screen, texts.backupDriveDeleted());
    co_return true;
}

// After a yes the rest does not touch the screen, so it runs to its end even if the page is
// closed. False means the question was declined; errors go to the caller.
QCoro::Task<bool> confirmDisconnectDrive(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    auto asking = askQuestion(screen,
                              {QStringLiteral("driveDisconnect"), texts.backupDriveDisconnectQuestion(),
                               texts.backupDriveDisconnectHint(), texts.backupDriveDisconnect()});
    if (!co_await std::move(asking))
        co_return false;
    const std::shared_ptr<DriveBackupService> drive = scope->read(driveBackupServiceProvider);
    const BackupPreferences preferences = scope->read(backupPreferencesProvider);
    const std::shared_ptr<AutoBackupScheduler> scheduler = scope->read(autoBackupSchedulerProvider);
    // Disconnecting comes first: if it throws, the automatic backup settings stay as they were.
    auto disconnecting = drive->disconnect();
    co_await std::move(disconnecting);
    auto loading = loadAutoBackupSettings(preferences);
    AutoBackupSettings settings = co_await std::move(loading);
    // Automatic backup is switched off just where Drive was its destination, because it would have
    // no account to upload to. A schedule that saves elsewhere is left alone.
    if (settings.enabled && settings.destination == AutoBackupDestination::drive) {
        settings.enabled = false;
        auto saving = preferences.write(QString::fromLatin1(kAutoBackupKey), encodeAutoBackupSettings(settings));
        co_await std::move(saving);
        // Gets the settings with enabled already false, so the scheduler learns of the change as
        // well as the stored preferences.
        auto cancelling = rescheduleAutoBackup(scheduler, settings, QDateTime::currentDateTime(), true);
        co_await std::move(cancelling);
    }
    scope->invalidate(driveAccountProvider);
    scope->invalidate(driveBackupsProvider);
    co_return true;
}

// scroll_ has to be set before rebuild(), which fills it. As account_ is still empty, the first
// rebuild() draws the waiting indicator, and reload() then replaces it with the real view.
DriveBackupPage::DriveBackupPage(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("driveBackupPage"));
    // The parameter was moved into back_ above, so from here on the member has to be used.
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    // The guide is on the web site: without one the button could only fail.
    if (!container_.read(websiteHostProvider).isEmpty()) {
        QToolButton* help = appBarButton(QStringLiteral("help_outline"), QString(), this);
        help->setObjectName(QStringLiteral("drive-help"));
        ProviderContainer* scope = &container_;
        connect(help, &QToolButton::clicked, this,
                [this, scope] { run(openGuidePage(this, scope, GuideTopic::backup)); });
        bar_->addButton(help);
    }
    rebuild();
    run(reload());
}

// Starts a task nobody waits for. The error handler owns the reporter and does not capture the
// page, so a task that fails after the page was closed still reports.
void DriveBackupPage::run(QCoro::Task<> task)
{
    std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    runDetached(std::move(task), [reporter](std::exception_ptr error) {
        reporter->reportError(error, QString(), QStringLiteral("drive"));
    });
}

// Reads the account and, with one connected, the list of backups. Used at the start and after
// connecting or disconnecting, when the whole view may have to change.
QCoro::Task<> DriveBackupPage::reload()
{
    const QPointer<DriveBackupPage> self(this);
    // Shares its counter with reloadList(). If this read takes 5, the list read it starts takes 6;
    // a reload that begins meanwhile takes 7, and the answer to 6 is dropped.
    const int mine = ++reads_;
    const std::shared_ptr<DriveBackupService> drive = container_.read(driveBackupServiceProvider);
    std::optional<DriveAccount> account;
    try {
        auto reading = drive->account();
        account = co_await std::move(reading);
    } catch (...) {
        // An account that cannot be read shows the way to connect.
    }
    // self must be tested first, because reads_ belongs to the page and cannot be read once the
    // page is destroyed.
    if (!self || mine != reads_)
        co_return;
    // The outer optional is set from now on, even when it holds no account. That is how rebuild()
    // tells "not connected" from "not read yet".
    account_ = account;
    // Clears the old list and error before drawing, so the connected view shows the list as
    // loading and not the backups of an earlier account.
    backups_.reset();
    listError_ = nullptr;
    rebuild();
    if (account) {
        auto listing = reloadList();
        co_await std::move(listing);
    }
}

// Reads the backups without touching the account. The rows on screen stay until the answer is
// there, since nothing is cleared beforehand.
QCoro::Task<> DriveBackupPage::reloadList()
{
    const QPointer<DriveBackupPage> self(this);
    const int mine = ++reads_;
    const std::shared_ptr<DriveBackupService> drive = container_.read(driveBackupServiceProvider);
    std::optional<QList<DriveBackupEntry>> list;
    std::exception_ptr error;
    try {
        auto listing = drive->list(false);
        list = co_await std::move(listing);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || mine != reads_)
        co_return;
    // One of the two is set and the other empty, so a good answer also takes away an earlier error
    // and the reverse.
    backups_ = list;
    listError_ = error;
    rebuild();
}

// Renews the texts of the bar and the content. Without texts, as before the page is in a window,
// there is nothing to draw with and the call does nothing.
void DriveBackupPage::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    bar_->restyle(texts->backupDestinationDrive(), texts->localeName());
    rebuild();
}

// Finds a widget of the current content by object name, or null. The pointer is good until the
// next rebuild(), which replaces the content as a whole.
QWidget* DriveBackupPage::part(const QString& name) const
{
    QWidget* content = scroll_->widget();
    return content ? content->findChild<QWidget*>(name) : nullptr;
}

void DriveBackupPage::rebuild()
{
    // Before the page is in a window there are no texts and no theme: showing it rebuilds.
    if (account_ && !findAppTexts(this))
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("driveBackupContent"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 8, 16, 24);
    // In the scroll area first, so that the rows take the page's theme as they are made.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    // The old content was taken out and marked for later deletion. setWidget() alone would delete
    // it at once, and perhaps with it the button whose click is still being handled.
    scroll_->setWidget(content);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kPageMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // account_ has three cases: empty while the first read runs, holding no account when not
    // connected, and holding one when connected. The waiting view needs no texts, which is why it
    // can be drawn before the page is in a window.
    if (!account_) {
        auto* waiting = new SpinningIndicator(32, column);
        waiting->setObjectName(QStringLiteral("driveAccountLoading"));
        layout->addWidget(waiting, 0, Qt::AlignHCenter);
    } else if (*account_) {
        layout->addWidget(buildConnected(column));
    } else {
        layout->addWidget(buildNotConnected(column));
    }
    layout->addStretch(1);
    outer->addWidget(column, 1, Qt::AlignTop);
}

QWidget* DriveBackupPage::buildNotConnected(QWidget* parent)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("driveNotConnected"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);
    QLabel* icon = glyphLabel(icons::cloud, 56, view, GlyphLook{.color = theme.scheme.primary});
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* text = plainWrappedLabel(texts.backupDriveExplanation(), view);
    text->setObjectName(QStringLiteral("driveExplanation"));
    styleLabel(text, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    column->addWidget(text);
    auto* connectButton = new ThemedButton(texts.backupDriveConnect(), ThemedButton::Kind::filled, view);
    connectButton->setObjectName(QStringLiteral("driveConnect"));
    ProviderContainer* scope = &container_;
    connect(connectButton, &QPushButton::clicked, this, [this, scope] {
        run([](QPointer<DriveBackupPage> self, ProviderContainer* scope) -> QCoro::Task<> {
            auto connecting = connectDriveFromSettings(self, scope);
            co_await std::move(connecting);
            // Reloads whatever came of the attempt: the view follows what the service says about
            // the account, not the result of this call.
            if (self) {
                auto reloading = self->reload();
                co_await std::move(reloading);
            }
        }(this, scope));
    });
    column->addWidget(connectButton, 0, Qt::AlignHCenter);
    return view;
}

// Needs an account in account_, because the email is read from it without a test; rebuild() makes
// sure of that.
QWidget* DriveBackupPage::buildConnected(QWidget* parent)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    ProviderContainer* scope = &container_;
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("driveConnected"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* accountRow =
        new SettingsTile(QStringLiteral("cloud_done"), texts.backupDriveConnected(), (*account_)->email, view);
    accountRow->setObjectName(QStringLiteral("driveAccountRow"));
    auto* disconnectButton = new ThemedButton(texts.backupDriveDisconnect(), ThemedButton::Kind::text, accountRow);
    disconnectButton->setObjectName(QStringLiteral("driveDisconnect"));
    connect(disconnectButton, &QPushButton::clicked, this, [this, scope] {
        run([](QPointer<DriveBackupPage> self, ProviderContainer* scope) -> QCoro::Task<> {
            auto asking = confirmDisconnectDrive(self, scope);
            // Declining leaves the page as it is. After a disconnect the account itself has
            // changed, so reload() is needed and not just reloadList().
            if (co_await std::move(asking) && self) {
                auto reloading = self->reload();
                co_await std::move(reloading);
            }
        }(this, scope));
    });
    accountRow->setTrailingWidget(disconnectButton);
    column->addWidget(accountRow);

    QLabel* text = plainWrappedLabel(texts.backupDriveExplanation(), view);
    text->setObjectName(QStringLiteral("driveExplanation"));
    styleLabel(text, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
    column->addWidget(text);
    auto* save = new ThemedButton(texts.backupDriveSaveNow(), ThemedButton::Kind::filled, view);
    save->setObjectName(QStringLiteral("driveSaveNow"));
    connect(save, &QPushButton::clicked, this, [this, scope] {
        run([](QPointer<DriveBackupPage> self, ProviderContainer* scope) -> QCoro::Task<> {
            auto saving = saveToDriveNow(self, scope);
            // The list is read again after a save that succeeded; otherwise the rows on screen are
            // still right.
            if (co_await std::move(saving) && self) {
                auto listing = self->reloadList();
                co_await std::move(listing);
            }
        }(this, scope));
    });
    column->addWidget(save, 0, Qt::AlignLeft);

    auto* divider = new QFrame(view);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);
    QLabel* header = plainWrappedLabel(texts.backupDriveListTitle(), view);
    header->setObjectName(QStringLiteral("driveListTitle"));
    styleLabel(header, theme.text.titleSmall, theme.scheme.primary);
    column->addWidget(header);
    // The rows get a layout of their own, so addListRows() can add to it and return early while
    // the footer still follows below.
    auto* list = new QVBoxLayout;
    list->setSpacing(0);
    addListRows(list, view);
    column->addLayout(list);

    // The note takes its number from the constant, so text and constant cannot drift apart.
    QLabel* footer = plainWrappedLabel(texts.backupDriveRetentionNote(kManualDriveBackupsKept), view);
    footer->setObjectName(QStringLiteral("driveRetention"));
    styleLabel(footer, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    column->addWidget(footer);
    return view;
}

// Draws one of four things: an error with a button, a waiting indicator, the "empty" text, or the
// rows. The error is tested first, because backups_ is empty after a failed read too and would
// otherwise show as loading for good.
void DriveBackupPage::addListRows(QVBoxLayout* column, QWidget* parent)
{
    const AppLocalizations& texts = appTextsOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    ProviderContainer* scope = &container_;
    if (listError_) {
        // Stands for errors that are not a BackupException, which carry no failure of their own.
        BackupFailure failure = BackupFailure::cloudUnavailable;
        try {
            std::rethrow_exception(listError_);
        } catch (const BackupException& e) {
            failure = e.failure();
        } catch (...) {
        }
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("driveListError"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 8, 8);
        line->setSpacing(16);
        line->addWidget(glyphLabel(icons::cloudOff, 24, row, GlyphLook{.color = theme.scheme.error}));
        QLabel* title = plainWrappedLabel(backupFailureText(texts, failure), row);
        title->setObjectName(QStringLiteral("driveListErrorText"));
        styleLabel(title, theme.text.bodyMedium, theme.scheme.onSurface);
        line->addWidget(title, 1);
        // A lost connection is not cured by reading again, so the button then connects first. For
        // other failures it just repeats the read.
        const bool reconnect = failure == BackupFailure::cloudDisconnected;
        auto* retry = new ThemedButton(reconnect ? texts.backupDriveReconnect() : texts.tryAgain(),
                                       ThemedButton::Kind::text, row);
        retry->setObjectName(QStringLiteral("driveListRetry"));
        connect(retry, &QPushButton::clicked, this, [this, scope, reconnect] {
            run([](QPointer<DriveBackupPage> self, ProviderContainer* scope, bool reconnect) -> QCoro::Task<> {
                if (reconnect) {
                    auto connecting = connectDriveFromSettings(self, scope);
                    co_await std::move(connecting);
                }
                // The list is read even if connecting failed, and the answer then decides whether
                // the error row stays. The page may have closed during the connect step, hence the
                // test.
                if (self) {
                    auto listing = self->reloadList();
                    co_await std::move(listing);
                }
            }(this, scope, reconnect));
        });
        line->addWidget(retry);
        column->addWidget(row);
        return;
    }
    if (!backups_) {
        auto* waiting = new SpinningIndicator(24, parent);
        waiting->setObjectName(QStringLiteral("driveListLoading"));
        column->addWidget(waiting, 0, Qt::AlignHCenter);
        return;
    }
    if (backups_->isEmpty()) {
        QLabel* empty = plainWrappedLabel(texts.backupDriveListEmpty(), parent);
        empty->setObjectName(QStringLiteral("driveListEmpty"));
        styleLabel(empty, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        column->addWidget(empty);
        return;
    }
    const DateTexts dates(texts);
    for (qsizetype i = 0; i < backups_->size(); ++i) {
        // A copy, which the actions below copy again: the click can come after a new read has
        // replaced backups_.
        const DriveBackupEntry entry = backups_->at(i);
        const QString title =
            dates.formatMediumDate(entry.createdTime) + QStringLiteral(", ") + dates.formatTimeOfDay(entry.createdTime);
        const QString size = backupSizeText(texts, entry.size);
        auto* row = new SettingsTile(
            entry.isAuto ? QStringLiteral("schedule_send") : QStringLiteral("backup"), title,
            entry.isAuto ? texts.backupDriveAutomaticSize(size) : texts.backupDriveManualSize(size), parent);
        // Names count from 0 in the order of the list, so the first row is "driveBackupRow0" and
        // its menu button "driveBackupMenu0".
        row->setObjectName(QStringLiteral("driveBackupRow%1").arg(i));
        // Used by both the row's click and the menu. The list is not read again afterwards, as a
        // restore does not go through the list of backups on Drive.
        const auto restore = [this, scope, entry] {
            run([](QPointer<DriveBackupPage> self, ProviderContainer* scope, DriveBackupEntry entry) -> QCoro::Task<> {
                auto restoring = restoreFromDrive(self, scope, entry);
                co_await std::move(restoring);
            }(this, scope, entry));
        };
        // Offered in the menu alone, so a tap on the row cannot delete. The list is read again
        // after a deletion that went through.
        const auto remove = [this, scope, entry] {
            run([](QPointer<DriveBackupPage> self, ProviderContainer* scope, DriveBackupEntry entry) -> QCoro::Task<> {
                auto deleting = confirmDeleteDriveBackup(self, scope, entry);
                if (co_await std::move(deleting) && self) {
                    auto listing = self->reloadList();
                    co_await std::move(listing);
                }
            }(this, scope, entry));
        };
        connect(row, &QAbstractButton::clicked, this, restore);
        QToolButton* menuButton = appBarButton(QStringLiteral("more_vert"), QString(), row);
        menuButton->setObjectName(QStringLiteral("driveBackupMenu%1").arg(i));
        // Holds copies of both actions, so it does not depend on this function's locals. The menu
        // belongs to the page and not to the row, so a rebuild that removes the row leaves an open
        // menu alive; it deletes itself on closing.
        connect(menuButton, &QToolButton::clicked, this, [this, menuButton, restore, remove] {
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("driveBackupMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            const AppLocalizations& texts = appTextsOf(this);
            menu->addAction(texts.backupDriveRestore(), this, restore)->setObjectName(QStringLiteral("driveRestore"));
            menu->addAction(texts.libraryVersionDelete(), this, remove)->setObjectName(QStringLiteral("driveDelete"));
            popupMenuUnder(menu, menuButton);
        });
        row->setTrailingWidget(menuButton);
        column->addWidget(row);
    }
}

} // namespace brivane
