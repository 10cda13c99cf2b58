/*
 * Drives creating a backup, restoring one and managing the backup password as coroutines that
 * suspend at each dialog or service call. The services are read from the ProviderContainer and
 * held as shared pointers, while a StillShown made on entry tells after a wait whether the screen
 * may still be used. The backup work itself is done by functions from app/backup, which receive
 * lambdas from here that ask for the password and open the progress card. A restore has two
 * phases, staging and committing, and the commit starts only after the student has agreed to the
 * summary that staging returned.
 */
#include "app/backup_ui/backup_flows.h"

#include "app/backup/auto_backup.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_password.h"
#include "app/backup/backup_service.h"
#include "app/backup/recording_flag.h"
#include "app/backup_ui/backup_password_dialogs.h"
#include "app/backup_ui/backup_texts.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/spinning_indicator.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace brivane {
namespace {

// Takes the pointer by reference to clear the caller's copy, so a second call, or a call for a
// flow that never opened a card, finds null and does nothing. The QPointer is also null once the
// card was destroyed with its parent. done() ends the dialog and deleteLater() frees it after the
// current event.
void closeProgress(QPointer<BackupProgressDialog>& dialog)
{
    if (dialog) {
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }
    dialog = nullptr;
}

// Joins the localized date and time with a comma, in the form "<date>, <time>".
QString backupDateText(const AppLocalizations& texts, const QDateTime& at)
{
    const DateTexts dates(texts);
    return dates.formatMediumDate(at) + QStringLiteral(", ") + dates.formatTimeOfDay(at);
}

// The label tells the reporter which flow failed: the callers here pass "backup" or "restore".
void report(ProviderContainer* scope, std::exception_ptr error, const char* label)
{
    scope->read(errorReporterProvider)->reportError(error, QString(), QString::fromLatin1(label));
}

} // namespace

BackupProgressDialog::BackupProgressDialog(const QString& title, const QString& message, QWidget* parent)
    : ProgressCardDialog(title, 360, parent)
{
    setObjectName(QStringLiteral("backupProgress"));
    setExplanation(message);
}

void BackupProgressDialog::setProgress(double fraction, const QString& label)
{
    setStatus(label);
    setFraction(fraction);
}

// open() shows the card and returns at once, so the flow goes on while the card is up. The caller
// must later hand the result to closeProgress; the QPointer turns null by itself if the parent
// takes the card down first.
QPointer<BackupProgressDialog> showBackupProgress(QWidget* screen, const QString& title, const QString& message)
{
    if (!screen)
        return nullptr;
    QPointer<BackupProgressDialog> dialog = new BackupProgressDialog(title, message, dialogParent(screen));
    dialog->open();
    return dialog;
}

// The summary is read only while the card is built, so the dialog keeps no reference to it.
RestoreConfirmDialog::RestoreConfirmDialog(const RestoreSummary& summary, QWidget* parent)
    : CardDialog(parent)
{
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    setObjectName(QStringLiteral("restoreConfirm"));
    setDismissible(false);
    setTitle(texts.backupRestoreConfirmTitle());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Adds one line to the column and returns its label, so that a line can be restyled
    // afterwards, as the warning is with the error colour.
    const auto line = [&](const QString& text, const char* name) {
        QLabel* label = plainWrappedLabel(text, body);
        label->setObjectName(QString::fromLatin1(name));
        styleLabel(label, theme.text.bodyMedium, theme.scheme.onSurface);
        column->addWidget(label);
        return label;
    };
    line(texts.backupFromDate(backupDateText(texts, summary.createdAt)), "restoreDate");
    column->addSpacing(6);
    const QString bullet = QStringLiteral("• ");
    // The plural texts take an int while the summary counts in qint64. Clamping keeps a huge count
    // positive: 3,000,000,000 is shown as 2,147,483,647 instead of being narrowed to a wrong
    // number.
    const auto count = [](qint64 n) { return static_cast<int>(std::min<qint64>(n, std::numeric_limits<int>::max())); };
    line(bullet + texts.backupContentsNotebooks(count(summary.notebooks)), "restoreNotebooks");
    line(bullet + texts.backupContentsRecordings(count(summary.recordings)), "restoreRecordings");
    line(bullet + texts.backupContentsStudySheets(count(summary.studyDocs)), "restoreStudySheets");
    line(bullet + texts.backupContentsPlannerItems(count(summary.plannerItems)), "restorePlannerItems");
    column->addSpacing(6);
    QLabel* warning = line(texts.backupRestoreReplaceWarning(), "restoreWarning");
    styleLabel(warning, theme.text.bodyMedium, theme.scheme.error);
    setContent(body, narrowedDialogWidth(parent, 420));
    addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("restoreConfirmCancel"));
    addAction(texts.backupRestoreReplaceButton(), ThemedButton::Kind::filled, QDialog::Accepted)
        ->setObjectName(QStringLiteral("restoreConfirmReplace"));
}

// Any result other than Accepted counts as a no, so a card that ends in some other way cannot
// start a replace.
QCoro::Task<bool> askRestoreConfirmation(QWidget* screen, RestoreSummary summary)
{
    if (!screen)
        co_return false;
    auto* dialog = new RestoreConfirmDialog(summary, dialogParent(screen));
    auto asking = awaitDialog(dialog);
    co_return co_await std::move(asking) == QDialog::Accepted;
}

QCoro::Task<> backupNowAction(QWidget* screen, ProviderContainer* scope)
{
    // Made before the first co_await, while the screen still exists. It has to be asked again
    // after a wait, because the screen may close during it.
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    if (scope->read(recordingInProgressProvider)) {
        showAppMessage(scope, screen, texts.backupStopRecordingFirst());
        co_return;
    }
    const std::shared_ptr<BackupService> service = scope->read(backupServiceProvider);
    const std::shared_ptr<BackupPasswordService> passwords = scope->read(backupPasswordServiceProvider);
    const BackupFiles files = scope->read(backupFilesProvider);
    QPointer<BackupProgressDialog> progress;
    bool ok = false;
    std::optional<BackupException> failure;
    try {
        // The progress card opens when backupNow calls the last lambda, not before, so it does not
        // cover the password prompt. That lambda captures by reference: the locals live in this
        // coroutine's frame, which stays until the co_await below has finished.
        auto backingUp =
            backupNow(service, passwords, files.files, askBackupPassword(screen, texts.backupPasswordPrompt()), [&] {
                if (shown)
                    progress = showBackupProgress(screen, texts.backupPreparing(), texts.backupMayTakeMinutes());
            });
        ok = co_await std::move(backingUp);
    } catch (const BackupException& error) {
        report(scope, std::current_exception(), "backup");
        // Copied out of the handler because the message is shown later, after the progress card
        // has closed.
        failure = error;
    }
    // Comes before the shown check, so a card that is still open is closed even when the screen is
    // no longer shown.
    closeProgress(progress);
    if (!shown)
        co_return;
    // Three outcomes: a failure shows its text, true shows the saved message, and false without an
    // exception ends silently.
    if (failure)
        showAppMessage(scope, screen, backupFailureText(texts, failure->failure()));
    else if (ok)
        showAppMessage(scope, screen, texts.backupSaved());
}

QCoro::Task<> restoreFromFileAction(QWidget* screen, ProviderContainer* scope, std::optional<PickBackupInto> pickInto)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    if (scope->read(recordingInProgressProvider)) {
        showAppMessage(scope, screen, texts.backupStopRecordingFirst());
        co_return;
    }
    const std::shared_ptr<AutoBackupScheduler> scheduler = scope->read(autoBackupSchedulerProvider);
    // Where automatic backups are supported, a restore must not start while one is running.
    // Elsewhere isRunning() is not asked and the flow goes on without this wait.
    if (scheduler->isSupported()) {
        auto asking = scheduler->isRunning();
        if (co_await std::move(asking)) {
            if (shown)
                showAppMessage(scope, screen, texts.backupAutoInProgress());
            co_return;
        }
        if (!shown)
            co_return;
    }
    const std::shared_ptr<BackupService> service = scope->read(backupServiceProvider);
    // A picker given by the caller wins; the provider's picker is read only when none was given.
    const PickBackupInto pick = pickInto ? *pickInto : scope->read(backupFilesProvider).pickInto;
    QPointer<BackupProgressDialog> progress;
    std::optional<RestoreSummary> summary;
    try {
        // Staging asks for the password through the first callback and opens the checking card
        // through the last one. Its result is the summary for the confirmation; nothing has been
        // committed at this point.
        auto staging =
            stageRestoreFromFile(service, askBackupPassword(screen, texts.backupPasswordPromptRestore()), pick, [&] {
                if (shown)
                    progress = showBackupProgress(screen, texts.backupChecking());
            });
        summary = co_await std::move(staging);
    } catch (const BackupException& error) {
        report(scope, std::current_exception(), "restore");
        closeProgress(progress);
        if (shown)
            showAppMessage(scope, screen, backupFailureText(texts, error.failure()));
        co_return;
    }
    closeProgress(progress);
    if (!shown || !summary)
        co_return;
    auto confirming = askRestoreConfirmation(screen, *summary);
    const bool confirmed = co_await std::move(confirming);
    // Staged data must not stay behind after a no. A screen that closed while the question was
    // open is treated in the same way, even if the answer was yes.
    if (!confirmed || !shown) {
        auto discarding = discardStagedRestore(service);
        co_await std::move(discarding);
        co_return;
    }
    // No wait lies between the shown check and this line, so the screen can be used without asking
    // again.
    progress = showBackupProgress(screen, texts.backupRestoring());
    // The messages go to the app's notices, which outlive this screen.
    bool failed = false;
    // Catches everything, not just BackupException, so that the staged data is discarded after any
    // failed commit. The handler only sets a flag because C++ does not allow co_await inside a
    // catch block; the discard therefore follows below.
    try {
        auto committing = commitStagedRestore(service);
        co_await std::move(committing);
    } catch (...) {
        report(scope, std::current_exception(), "restore");
        failed = true;
    }
    if (!failed) {
        // A restart that did not replace this screen leaves the card to close here.
        closeProgress(progress);
        co_return;
    }
    // The restoring card stays up until the discard is done, and only then does the failure
    // message appear.
    auto discarding = discardStagedRestore(service);
    co_await std::move(discarding);
    closeProgress(progress);
    if (shown)
        showAppMessage(scope, screen, texts.backupRestoreFailed());
}

// With the lock off there is nothing to choose, so the flow goes straight to setting a password.
// In the other states a small card asks for the action first, and its button is carried back as
// the dialog's result code.
QCoro::Task<bool> runPasswordAction(QWidget* screen, ProviderContainer* scope, BackupLockState state)
{
    const StillShown shown(screen);
    const AppLocalizations& texts = appTextsOf(screen);
    PasswordAction action = PasswordAction::set;
    if (state != BackupLockState::off) {
        auto* dialog = new CardDialog(dialogParent(screen));
        dialog->setObjectName(QStringLiteral("backupPasswordActions"));
        dialog->setTitle(texts.backupPasswordProtect());
        auto* options = new QWidget;
        auto* column = new QVBoxLayout(options);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        const auto option = [&](const QString& text, PasswordAction choice, const char* name) {
            auto* button = new ThemedButton(text, ThemedButton::Kind::text);
            button->setObjectName(QString::fromLatin1(name));
            // The offset keeps the choices clear of QDialog::Rejected (0) and Accepted (1). An
            // action with the value 2 closes the card with 12, and subtracting 10 below gives 2
            // again.
            const int result = 10 + static_cast<int>(choice);
            QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
            column->addWidget(button);
        };
        if (state == BackupLockState::keyMissing)
            option(texts.backupPasswordReenterTitle(), PasswordAction::rewrite, "passwordActionRewrite");
        option(texts.backupPasswordChange(), PasswordAction::change, "passwordActionChange");
        option(texts.backupPasswordRemove(), PasswordAction::remove, "passwordActionRemove");
        dialog->setContent(options, narrowedDialogWidth(dialogParent(screen), 320));
        auto choosing = awaitDialog(dialog);
        const int result = co_await std::move(choosing);
        // A dismissed card gives a result below 10 and ends here. The upper bound relies on remove
        // having the highest value of the offered actions; an action added after it needs this
        // check extended.
        if (result < 10 || result > 10 + static_cast<int>(PasswordAction::remove) || !shown)
            co_return false;
        action = static_cast<PasswordAction>(result - 10);
    }
    const std::shared_ptr<BackupPasswordService> service = scope->read(backupPasswordServiceProvider);
    switch (action) {
    // Setting and changing share one dialog; the flag passed to it is what makes it speak of a
    // change.
    case PasswordAction::set:
    case PasswordAction::change: {
        auto asking = askNewBackupPassword(screen, scope, action == PasswordAction::change);
        if (!co_await std::move(asking))
            co_return false;
        if (shown)
            showAppMessage(scope, screen, texts.backupPasswordSetDone());
        co_return true;
    }
    case PasswordAction::rewrite: {
        // Checks the typed password against the stored lock: its check value, parameters and salt
        // go to tryBackupPasswordFor, and getting a key back means the password fits. With no lock
        // stored the answer is false, which the dialog shows as a wrong password.
        const VerifyPassword verify = [service](QString password) -> QCoro::Task<bool> {
            auto reading = readBackupLock(service);
            const std::optional<BackupLock> lock = co_await std::move(reading);
            if (!lock)
                co_return false;
            auto trying = tryBackupPasswordFor(service, password, lock->check, lock->params, lock->salt);
            const std::optional<QByteArray> key = co_await std::move(trying);
            co_return key.has_value();
        };
        auto asking = askBackupPassword(screen, texts.backupPasswordPromptCurrent())(verify);
        co_return co_await std::move(asking);
    }
    // Once the question is answered with yes the removal runs even if the screen has closed
    // meanwhile, since it needs only the service. The notice then gets a null screen in place of
    // the pointer to the closed one.
    case PasswordAction::remove: {
        auto asking = askQuestion(screen,
                                  {QStringLiteral("removeBackupPassword"), texts.backupPasswordRemoveTitle(),
                                   texts.backupPasswordRemoveBody(), texts.backupPasswordRemove()});
        if (!co_await std::move(asking))
            co_return false;
        auto removing = removeBackupPassword(service);
        co_await std::move(removing);
        showAppMessage(scope, shown ? screen : nullptr, texts.backupPasswordRemoved());
        co_return true;
    }
    }
    // Reached only for a value that no case above handles; a coroutine returning bool must not run
    // off its end.
    co_return false;
}

} // namespace brivane
