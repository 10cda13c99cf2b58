/*
 * Builds the two password cards and the coroutines that open them and wait for an answer. Both
 * cards work alike: confirm() checks the input and starts a detached coroutine, which sets the
 * card busy, awaits the function given to the constructor, and then either records success and
 * closes or makes the card usable again. As that wait can outlast the card, the coroutine keeps a
 * QPointer to it. The functions at the end connect the cards to the password service, and
 * ensureBackupPassword puts a question before the set-password card when no password exists yet.
 */
#include "app/backup_ui/backup_password_dialogs.h"

#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/spinning_indicator.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {
namespace {

constexpr int kDialogWidth = 400;
// Compared with QString::size(), which counts UTF-16 units: 7 letters are refused and 8 pass,
// while an emoji outside the basic plane counts as two.
constexpr int kMinimumPasswordLength = 8;

// A zero timer fires on the next turn of the event loop, after the show event has been handled, so
// the focus is not moved again by the dialog's own opening. With the field as context the call is
// dropped if the field is destroyed first.
void focusSoon(QLineEdit* field)
{
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

// The theme comes from the dialog's window: the content is not in a window yet.
QLabel* noteLabel(const QString& text, QWidget* parent, const AppTheme& theme,
                  std::optional<QColor> color = std::nullopt)
{
    QLabel* label = plainWrappedLabel(text, parent);
    styleLabel(label, theme.text.bodyMedium, color.value_or(theme.scheme.onSurface));
    return label;
}

} // namespace

// The texts are kept by reference for the tooltips that setShown changes later, so they must
// outlive the field. The theme is used only here.
BackupPasswordField::BackupPasswordField(const AppLocalizations& texts, const AppTheme& theme, const QString& label,
                                         QWidget* parent)
    : QWidget(parent)
    , texts_(texts)
    , line_(new QLineEdit(this))
    , eye_(appBarButton(QStringLiteral("visibility"), texts.accountShowPassword(), this))
    , error_(plainWrappedLabel(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, this);
    styleLabel(caption, theme.text.bodyMedium, theme.scheme.onSurface);
    caption->setBuddy(line_);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    line_->setEchoMode(QLineEdit::Password);
    line_->setAccessibleName(label);
    // The typed password never goes to an input method's dictionary.
    line_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    eye_->setObjectName(QStringLiteral("backupPasswordEye"));
    // The echo mode is the only record of whether the password is visible, so the click reads it:
    // Password means hidden, and the click shows it.
    connect(eye_, &QToolButton::clicked, this, [this] { setShown(line_->echoMode() == QLineEdit::Password); });
    row->addWidget(line_, 1);
    row->addWidget(eye_);
    column->addLayout(row);
    styleLabel(error_, theme.text.bodySmall, theme.scheme.error);
    // Hidden until there is an error, so the empty label takes no room in the column.
    error_->hide();
    column->addWidget(error_);
}

// The icon and the tooltip describe what the next click does: with the password visible they offer
// to hide it.
void BackupPasswordField::setShown(bool shown)
{
    line_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setText(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    eye_->setToolTip(shown ? texts_.backupPasswordHide() : texts_.accountShowPassword());
}

void BackupPasswordField::setError(const QString& error)
{
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
}

// isVisible() also requires every ancestor to be visible, so this returns an empty string while
// the dialog is not on screen, even if setError has stored a text.
QString BackupPasswordField::error() const
{
    return error_->isVisible() ? error_->text() : QString();
}

// The texts and theme are looked up through the parent, and the content gets its styles before it
// belongs to a window.
EnterBackupPasswordDialog::EnterBackupPasswordDialog(const QString& message, VerifyPassword verify, QWidget* parent)
    : CardDialog(parent)
    , verify_(std::move(verify))
{
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    setObjectName(QStringLiteral("backupPasswordDialog"));
    setDismissible(false);
    setTitle(texts.backupPasswordTitle());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(noteLabel(message, body, theme));
    field_ = new BackupPasswordField(texts, theme, texts.accountPasswordLabel(), body);
    field_->line()->setObjectName(QStringLiteral("backupPasswordField"));
    column->addWidget(field_);
    spinner_ = new SpinningIndicator(20, body);
    spinner_->hide();
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    setContent(body, narrowedDialogWidth(parent, kDialogWidth));
    // Cancel closes with Rejected and leaves accepted_ false. Continue has no fixed result: it
    // runs confirm(), and the card closes with Accepted only after verify has agreed.
    cancel_ = addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected);
    cancel_->setObjectName(QStringLiteral("backupPasswordCancel"));
    confirm_ = addAction(texts.continueButton(), ThemedButton::Kind::filled, [this] { confirm(); });
    confirm_->setObjectName(QStringLiteral("backupPasswordConfirm"));
}

void EnterBackupPasswordDialog::showEvent(QShowEvent* event)
{
    CardDialog::showEvent(event);
    focusSoon(field_->line());
}

// Cancel is disabled too, so no button can end the card while a check is running. The flag also
// stops confirm(), which is public and can be called without the button.
void EnterBackupPasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    // The casts give the braced list a single element type; with three different pointer types the
    // loop would not compile.
    for (QWidget* widget :
         {static_cast<QWidget*>(field_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(confirm_)})
        widget->setEnabled(!busy);
    spinner_->setVisible(busy);
}

// An empty field is ignored without an error. The text is copied into the coroutine, so later
// changes to the field do not affect the check.
void EnterBackupPasswordDialog::confirm()
{
    if (busy_ || field_->line()->text().isEmpty())
        return;
    runDetached(verifyTyped(field_->line()->text()));
}

QCoro::Task<> EnterBackupPasswordDialog::verifyTyped(QString password)
{
    // The card can be destroyed while verify is pending; after the wait, self is tested before any
    // member is touched.
    const QPointer<EnterBackupPasswordDialog> self(this);
    setBusy(true);
    field_->setError(QString());
    bool ok = false;
    std::exception_ptr failure;
    try {
        auto verifying = verify_(password);
        ok = co_await std::move(verifying);
    } catch (...) {
        // A throw leaves ok false, so the card reacts as it does to a rejected password; the
        // exception itself is passed on at the end.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (ok) {
        // Set before done(), because done() emits finished and a listener may read answer() at
        // that moment.
        accepted_ = true;
        done(QDialog::Accepted);
        co_return;
    }
    // Must come before the focus call: a disabled widget cannot take the focus. Selecting the text
    // lets the next typing replace the rejected password.
    setBusy(false);
    field_->setError(appTextsOf(this).backupPasswordWrong());
    field_->line()->setFocus(Qt::OtherFocusReason);
    field_->line()->selectAll();
    // Thrown last, when the card can be used again, so that the error leaves through the detached
    // task without keeping the card busy.
    if (failure)
        std::rethrow_exception(failure);
}

// exists selects the title and adds the note about older backups. keyStoreAvailable only chooses
// between two notes, that the password is stored on the device or that it is asked for each time.
SetBackupPasswordDialog::SetBackupPasswordDialog(bool exists, bool keyStoreAvailable, Save save,
                                                 std::function<void(std::exception_ptr)> onError, QWidget* parent)
    : CardDialog(parent)
    , save_(std::move(save))
    , onError_(std::move(onError))
{
    const AppLocalizations& texts = appTextsOf(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    setObjectName(QStringLiteral("setBackupPasswordDialog"));
    setDismissible(false);
    setTitle(exists ? texts.backupPasswordChangeTitle() : texts.backupPasswordSetTitle());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    password_ = new BackupPasswordField(texts, theme, texts.accountPasswordLabel(), body);
    password_->line()->setObjectName(QStringLiteral("newBackupPassword"));
    repeat_ = new BackupPasswordField(texts, theme, texts.backupPasswordRepeatLabel(), body);
    repeat_->line()->setObjectName(QStringLiteral("repeatBackupPassword"));
    column->addWidget(password_);
    column->addWidget(repeat_);
    column->addWidget(noteLabel(texts.backupPasswordForgetWarning(), body, theme, theme.scheme.tertiary));
    column->addWidget(noteLabel(
        keyStoreAvailable ? texts.backupPasswordStoredOnDevice() : texts.backupPasswordAskedEachTime(), body, theme));
    if (exists)
        column->addWidget(noteLabel(texts.backupPasswordOldBackupsNote(), body, theme));
    spinner_ = new SpinningIndicator(20, body);
    spinner_->hide();
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    setContent(body, narrowedDialogWidth(parent, kDialogWidth));
    // Enter in the first field moves on; in the second it saves.
    connect(password_->line(), &QLineEdit::returnPressed, repeat_->line(),
            [this] { repeat_->line()->setFocus(Qt::TabFocusReason); });
    cancel_ = addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected);
    cancel_->setObjectName(QStringLiteral("setBackupPasswordCancel"));
    confirm_ = addAction(texts.backupPasswordSave(), ThemedButton::Kind::filled, [this] { confirm(); });
    confirm_->setObjectName(QStringLiteral("setBackupPasswordSave"));
}

void SetBackupPasswordDialog::showEvent(QShowEvent* event)
{
    CardDialog::showEvent(event);
    focusSoon(password_->line());
}

// Disables both fields and both buttons together, so the password cannot be edited or the card
// cancelled by its button during a save.
void SetBackupPasswordDialog::setBusy(bool busy)
{
    busy_ = busy;
    for (QWidget* widget : {static_cast<QWidget*>(password_), static_cast<QWidget*>(repeat_),
                            static_cast<QWidget*>(cancel_), static_cast<QWidget*>(confirm_)})
        widget->setEnabled(!busy);
    spinner_->setVisible(busy);
}

void SetBackupPasswordDialog::confirm()
{
    if (busy_)
        return;
    const AppLocalizations& texts = appTextsOf(this);
    const QString typed = password_->line()->text();
    // The length is judged first, and the repeat is compared only when it passes. Typing "abc"
    // twice, or "abc" and "abd", gives just the length hint; "longenough" and "longenuogh" give
    // just the mismatch under the second field.
    const bool tooShort = typed.size() < kMinimumPasswordLength;
    const bool mismatch = !tooShort && typed != repeat_->line()->text();
    // Both errors are set on each attempt, so one left from the previous attempt disappears when
    // its cause is gone.
    password_->setError(tooShort ? texts.accountPasswordRuleHint() : QString());
    repeat_->setError(mismatch ? texts.backupPasswordMismatch() : QString());
    if (tooShort || mismatch)
        return;
    runDetached(saveTyped(typed));
}

QCoro::Task<> SetBackupPasswordDialog::saveTyped(QString password)
{
    const QPointer<SetBackupPasswordDialog> self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        auto saving = save_(password);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && onError_)
        onError_(failure);
    if (!self)
        co_return;
    // A failed save leaves both typed passwords in place, so the student can try again without
    // typing them anew.
    if (failure) {
        setBusy(false);
        co_return;
    }
    // Set before done(), for the same reason as accepted_ in the other dialog.
    saved_ = true;
    done(QDialog::Accepted);
}

AskPassword askBackupPassword(QWidget* screen, QString message)
{
    // The flow may call the returned function much later than this one, so the screen is held by a
    // QPointer and tested at the time of the call.
    const QPointer<QWidget> guarded(screen);
    // The captures belong to this function object, not to the coroutine's frame, and
    // runPasswordAction calls it as a temporary that is gone while the dialog is open. They may
    // therefore be read only before the first co_await, as they are here.
    return [guarded, message](VerifyPassword verify) -> QCoro::Task<bool> {
        if (!guarded)
            co_return false;
        auto* dialog = new EnterBackupPasswordDialog(message, std::move(verify), dialogParent(guarded));
        auto asking = awaitAnswer(dialog);
        co_return co_await std::move(asking);
    };
}

// The screen must still exist when this is called; both callers make sure of that after their own
// waits. The two lambdas own shared pointers to the service and the reporter, so the dialog does
// not need the container for them.
QCoro::Task<bool> askNewBackupPassword(QWidget* screen, ProviderContainer* scope, bool exists)
{
    const std::shared_ptr<BackupPasswordService> service = scope->read(backupPasswordServiceProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    auto* dialog = new SetBackupPasswordDialog(
        exists, service->keyStore->isAvailable(),
        [service](QString password) { return setBackupPassword(service, std::move(password)); },
        [reporter](std::exception_ptr error) { reporter->reportError(error, QString(), QStringLiteral("backup")); },
        dialogParent(screen));
    auto asking = awaitAnswer(dialog);
    co_return co_await std::move(asking);
}

QCoro::Task<bool> ensureBackupPassword(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const std::shared_ptr<BackupPasswordService> service = scope->read(backupPasswordServiceProvider);
    auto reading = readBackupLockState(service);
    // Any state other than off means that a password exists, including the one where its key is
    // missing on this device, so nothing is asked.
    if (co_await std::move(reading) != BackupLockState::off)
        co_return true;
    if (!shown)
        co_return false;
    const AppLocalizations& texts = appTextsOf(screen);
    auto asking = askQuestion(screen,
                              {QStringLiteral("backupNeedsPassword"), texts.backupDrivePasswordNeeded(),
                               texts.backupDrivePasswordExplained(), texts.backupChoosePassword()});
    // The question is a wait of its own, so a yes counts only if the screen is still there to
    // carry the next dialog.
    if (!co_await std::move(asking) || !shown)
        co_return false;
    // Passes false because the lock state was off, so the dialog speaks of a new password and
    // leaves out the note about older backups.
    auto choosing = askNewBackupPassword(screen, scope, false);
    co_return co_await std::move(choosing);
}

} // namespace brivane
