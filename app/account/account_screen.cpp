/*
 * Shows the account page and runs its dialogs and server calls, and builds the settings row that
 * leads to it. The page listens to the account state and hands what arrives to show(), which keeps
 * or replaces the body: a sign-in form, or a details view built from one state. Click handlers
 * start coroutines through detach(). Their owner may be destroyed while they wait, so they copy
 * what they need first and check a QPointer before touching the widget again. The two dialogs that
 * call the server hold a busy flag and a message, which their refresh() copies into the controls.
 */
#include "app/account/account_screen.h"

#include "app/account/account_client.h"
#include "app/account/account_providers.h"
#include "app/account/device_facts.h"
#include "app/account/sign_in_form.h"
#include "app/backup/export_file_service.h"
#include "app/base/app_state.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/see_through_scroll.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

#include <stdexcept>

namespace brivane {

namespace {

constexpr int kBodyMaxWidth = 560;
// In milliseconds: the notes shown from here stay for four seconds.
constexpr int kNoteMs = 4000;

// Starts a flow from a click handler, which cannot await it. Exceptions end here without a trace,
// so a flow must put its own controls back before it lets one out, as deleteNow() and
// AccountScreen::refresh() do.
void detach(QCoro::Task<> task)
{
    runDetached(std::move(task), [](std::exception_ptr) {
        // The flows tell their own failures; an error thrown past them has nothing left to show.
    });
}

// A confirmation with cancel and one action; true only when the action was chosen.
QCoro::Task<bool> confirm(QWidget* context, QString title, QString text, QString action)
{
    // The parent is the top-level window and not the context widget, so the question stays open
    // when the page body behind it is replaced by a newer account state. Without a context the
    // dialog has no parent.
    auto* dialog = new CardDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("account-confirm"));
    dialog->setTitle(title);
    QLabel* body = plainWrappedLabel();
    body->setText(text);
    dialog->setContent(body, fittedDialogWidth(context, 400));
    const AppLocalizations& texts = appTextsOrEnglish(context);
    dialog->addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
    dialog->addAction(action, ThemedButton::Kind::filled, QDialog::Accepted)
        ->setObjectName(QStringLiteral("dialogConfirm"));
    // Only Accepted counts as yes; a result of Rejected, as the cancel button gives, means that
    // the caller must do nothing.
    const int result = co_await awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

// Without a message the label is hidden and takes no room in its column. A message that is present
// but empty would still show it, so callers clear the optional itself and not just its text.
void styleErrorLabel(QLabel* label, const std::optional<QString>& message)
{
    label->setVisible(message.has_value());
    label->setText(message.value_or(QString()));
    styleLabel(label, appThemeOrLight(label).text.bodySmall, appThemeOrLight(label).scheme.error);
}

} // namespace

// The context widget may be destroyed during the fetch or while the save dialog is open, so the
// services, the folder function and the failure text are all taken before the first wait. The
// container is used again afterwards and must outlive the whole flow.
QCoro::Task<> exportAccountData(QWidget* context, ProviderContainer* container)
{
    QPointer<QWidget> screen = context;
    const std::shared_ptr<AccountService> client = container->read(accountClientProvider);
    const std::shared_ptr<ExportFileService> files = container->read(exportFileServiceProvider);
    const TemporaryDirectory temporary = container->read(temporaryDirectoryProvider);
    const QString failed = appTextsOrEnglish(context).accountExportFailed();

    auto fetching = client->fetchAccountExport();
    const std::optional<nlohmann::ordered_json> data = co_await std::move(fetching);
    // The client reports a failed fetch as an empty optional. Nothing has been written at this
    // point, so there is no folder to remove.
    if (!data) {
        showAppMessage(container, screen.data(), failed, kNoteMs);
        co_return;
    }
    // The handler below only clears this flag. Every failure after the fetch therefore takes the
    // same way out: first the folder is removed, then the note is shown.
    bool ok = true;
    // The export holds personal data: it is written only in the app's own folder (mode 0700),
    // and the folder goes with the function, whatever happens on the way.
    std::unique_ptr<QTemporaryDir> folder;
    try {
        // An empty base has to be refused, because QDir takes an empty path as the current working
        // directory and the export would land there. mkpath() also succeeds when the folder
        // already exists.
        const QString base = temporary();
        if (base.isEmpty() || !QDir().mkpath(base))
            throw std::runtime_error("no temporary folder");
        // QTemporaryDir replaces the six X characters with random ones, so two exports running at
        // once get separate folders.
        folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("brivane-account-XXXXXX")));
        if (!folder->isValid())
            throw std::runtime_error("cannot create the export folder");
        const QString path = folder->filePath(QStringLiteral("brivane-account.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the export");
        // dump() throws when a string in the data is not valid UTF-8; that lands in the handler
        // below like a failed write.
        const QByteArray text = QByteArray::fromStdString(data->dump(2));
        // The order matters: flush() moves QFile's own buffer to the system, and only then can
        // fsync() push those bytes to the disk. A short write is a failure too: 4096 bytes taken
        // of 5000 would leave a file cut off in the middle.
        if (file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0)
            throw std::runtime_error("cannot write the export");
        file.close();
        // No share sheet on this desktop: the save dialog.
        auto choosing = files->create(QStringLiteral("brivane-account.json"), QStringLiteral("application/json"));
        const std::optional<QString> target = co_await std::move(choosing);
        // No target means that nothing was chosen. The flag stays true, so the flow ends without a
        // note.
        if (target) {
            // The source path lies inside the temporary folder, so the folder must stay until this
            // write has been awaited to its end.
            auto writing = files->write(*target, path);
            co_await std::move(writing);
        }
    } catch (...) {
        ok = false;
    }
    // Destroying the QTemporaryDir deletes the folder with its contents. If the base folder was
    // refused, the pointer is still null and this does nothing.
    folder.reset();
    if (!ok)
        showAppMessage(container, screen.data(), failed, kNoteMs);
}

// Offers the current name for editing. Only the save button sets answer_, so it stays empty
// however else the dialog is closed. The text is passed on as typed; renameDeviceFlow() does the
// checking.
RenameDeviceDialog::RenameDeviceDialog(const QString& currentName, QWidget* parent)
    : CardDialog(parent)
    , field_(new QLineEdit(currentName))
{
    setObjectName(QStringLiteral("account-rename-device"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    setTitle(texts.accountDeviceName());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint = plainWrappedLabel({}, content);
    hint->setText(texts.accountDeviceNameHint());
    column->addWidget(hint);
    field_->setObjectName(QStringLiteral("account-device-name"));
    // The limit also cuts the text already in the field: a current name of 45 characters is shown
    // with its first 40.
    field_->setMaxLength(40);
    // The field is made in the initialiser list, before there is a content widget, so it gets its
    // parent and owner only here.
    field_->setParent(content);
    column->addWidget(field_);
    setContent(content, fittedDialogWidth(parent, 420));
    addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
    // The default button: Enter in the field closes with its text too.
    addAction(texts.save(), ThemedButton::Kind::filled, [this] {
        // Stored before done(), so that the answer is in place by the time the dialog reports its
        // result.
        answer_ = field_->text();
        done(QDialog::Accepted);
    })->setObjectName(QStringLiteral("dialogSave"));
    // Runs from the event loop, after the constructor has returned. With the field as the timer's
    // context, the call is dropped if the field is destroyed first. Selecting everything lets the
    // first key typed replace the old name.
    QTimer::singleShot(0, field_, [field = field_] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

// For an account without a password no field is made: password_ stays null, refresh() skips it and
// deleteNow() sends no password.
DeleteAccountDialog::DeleteAccountDialog(ProviderContainer& container, bool hasPassword, QWidget* parent)
    : CardDialog(parent)
    , container_(container)
    , client_(container.read(accountClientProvider))
    , hasPassword_(hasPassword)
{
    setObjectName(QStringLiteral("account-delete-dialog"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    setTitle(texts.accountDeleteQuestion());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* text = plainWrappedLabel({}, content);
    text->setText(texts.accountDeleteExplanation());
    column->addWidget(text);
    if (hasPassword_) {
        password_ = new QLineEdit(content);
        password_->setObjectName(QStringLiteral("account-delete-password"));
        password_->setEchoMode(QLineEdit::Password);
        password_->setPlaceholderText(texts.accountTypePasswordToConfirm());
        column->addWidget(password_);
        connect(password_, &QLineEdit::returnPressed, this, [this] { detach(deleteNow()); });
    }
    error_ = plainWrappedLabel({}, content);
    error_->setObjectName(QStringLiteral("account-delete-error"));
    column->addWidget(error_);
    setContent(content, fittedDialogWidth(parent, 420));
    cancel_ = addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected);
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    delete_ = addAction(texts.accountDeleteButton(), ThemedButton::Kind::filled, [this] { detach(deleteNow()); });
    delete_->setObjectName(QStringLiteral("account-delete-confirm"));
    delete_->setFillColor(appThemeOrLight(parent).scheme.error);
    // Enter in the password field deletes through its own handler, not the default button too.
    delete_->setAutoDefault(false);
    delete_->setDefault(false);
    // Sets the idle state and hides the error label, which has no message yet.
    refresh();
}

// Copies busy_ and message_ into the controls, so each change to either must be followed by a
// call. While a deletion is running the dialog cannot be dismissed or confirmed again, which keeps
// it there to show the outcome.
void DeleteAccountDialog::refresh()
{
    setDismissible(!busy_);
    if (password_)
        password_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    delete_->setEnabled(!busy_);
    styleErrorLabel(error_, message_);
}

// Both the delete button and Enter in the password field lead here, and the busy check makes a
// second start return at once. An empty outcome means success; a failure leaves the dialog open,
// unlocked and with a message, for another try.
QCoro::Task<> DeleteAccountDialog::deleteNow()
{
    if (busy_)
        co_return;
    QPointer<DeleteAccountDialog> self = this;
    ProviderContainer* scope = &container_;
    QPointer<QWidget> window = parentWidget();
    const AppLocalizations& texts = appTextsOrEnglish(this);
    const QString deleted = texts.accountDeleted();
    const QString wrongPassword = texts.accountWrongPassword();
    busy_ = true;
    message_.reset();
    refresh();
    const std::shared_ptr<AccountService> client = client_;
    // Empty means that the account has no password. A password field left blank is something else:
    // it is sent as an empty string, and the answer decides.
    std::optional<QString> password;
    if (hasPassword_)
        password = password_->text();
    AccountOutcome outcome;
    try {
        auto deleting = client->deleteAccount(password);
        outcome = co_await std::move(deleting);
    } catch (...) {
        // Unlocks the dialog before the exception goes on to detach(), which drops it. Without
        // this the dialog would stay busy, with its buttons disabled and no way to dismiss it.
        if (self) {
            busy_ = false;
            refresh();
        }
        throw;
    }
    if (!outcome) {
        // The account is gone even if the dialog no longer exists, so the note is shown in both
        // cases. It uses only the local copies, because the dialog need not survive done().
        if (self)
            done(QDialog::Accepted);
        showAppMessage(scope, window.data(), deleted, kNoteMs);
        co_return;
    }
    if (!self)
        co_return;
    busy_ = false;
    // A bad login can only concern the password here, so it gets its own wording in place of the
    // general sign-in text.
    message_ =
        *outcome == AccountFailure::badLogin ? wrongPassword : signInErrorText(appTextsOrEnglish(this), *outcome);
    refresh();
}

// Both fields are made at once in the same column, and refresh() shows the one that belongs to the
// phase. A single button serves both steps, with a label that changes along with them.
ChangeEmailDialog::ChangeEmailDialog(ProviderContainer& container, QWidget* parent)
    : CardDialog(parent)
    , container_(container)
    , client_(container.read(accountClientProvider))
{
    setObjectName(QStringLiteral("account-change-email-dialog"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    setTitle(texts.accountChangeEmail());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* text = plainWrappedLabel({}, content);
    text->setText(texts.accountNewEmailHint());
    column->addWidget(text);
    email_ = new QLineEdit(content);
    email_->setObjectName(QStringLiteral("account-new-email"));
    email_->setPlaceholderText(texts.accountNewEmailLabel());
    // The hints help an on-screen keyboard choose its layout. They do not validate: advance()
    // passes the text on as it was typed.
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(email_);
    code_ = new QLineEdit(content);
    code_->setObjectName(QStringLiteral("account-new-email-code"));
    code_->setPlaceholderText(texts.accountCheckEmail());
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(code_);
    error_ = plainWrappedLabel({}, content);
    error_->setObjectName(QStringLiteral("account-change-email-error"));
    column->addWidget(error_);
    setContent(content, fittedDialogWidth(parent, 420));
    cancel_ = addAction(cancelText(texts), ThemedButton::Kind::text, QDialog::Rejected);
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    primary_ = addAction(texts.accountSendCode(), ThemedButton::Kind::filled, [this] { detach(advance()); });
    primary_->setObjectName(QStringLiteral("account-change-email-next"));
    refresh();
}

// Shows the dialog's phase, busy state and message, and must follow each change to them. The phase
// only moves forward, from the e-mail to the code; to enter a different address the dialog has to
// be cancelled and opened again.
void ChangeEmailDialog::refresh()
{
    const AppLocalizations& texts = appTextsOrEnglish(parentWidget());
    setDismissible(!busy_);
    email_->setVisible(phase_ == Phase::email);
    code_->setVisible(phase_ == Phase::code);
    email_->setEnabled(!busy_);
    code_->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    primary_->setEnabled(!busy_);
    primary_->setText(phase_ == Phase::email ? texts.accountSendCode() : texts.accountConfirm());
    styleErrorLabel(error_, message_);
}

// Each press runs one step. The first sends the address and, on success, moves on to the code; the
// second sends the code and, on success, closes the dialog. A failure keeps the phase, so the same
// step can be tried again with corrected text.
QCoro::Task<> ChangeEmailDialog::advance()
{
    if (busy_)
        co_return;
    QPointer<ChangeEmailDialog> self = this;
    ProviderContainer* scope = &container_;
    QPointer<QWidget> window = parentWidget();
    const QString changed = appTextsOrEnglish(this).accountEmailChanged();
    const std::shared_ptr<AccountService> client = client_;
    busy_ = true;
    message_.reset();
    refresh();
    // Remembered so that the outcome is judged by the step that was actually sent.
    const Phase phase = phase_;
    auto calling =
        phase == Phase::email ? client->changeAccountEmail(email_->text()) : client->confirmAccountEmail(code_->text());
    const AccountOutcome outcome = co_await std::move(calling);
    if (!self)
        co_return;
    // An empty outcome finishes the change only in the code step; in the e-mail step it just means
    // that the code was requested. After done() only local copies are used, as in deleteNow().
    if (!outcome && phase == Phase::code) {
        done(QDialog::Accepted);
        showAppMessage(scope, window.data(), changed, kNoteMs);
        co_return;
    }
    busy_ = false;
    if (outcome) {
        message_ = signInErrorText(appTextsOrEnglish(this), *outcome);
    } else {
        phase_ = Phase::code;
        // The code field is still hidden and disabled here and could not take the focus. The timer
        // fires after the refresh() below has shown and enabled it.
        QTimer::singleShot(0, code_, [field = code_] { field->setFocus(Qt::OtherFocusReason); });
    }
    refresh();
}

// Builds the whole view from one state and does not update it afterwards. A change of state,
// language or theme is shown by making a new object, which AccountScreen::show() does.
AccountDetails::AccountDetails(ProviderContainer& container, AccountState state, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , client_(container.read(accountClientProvider))
    , state_(std::move(state))
{
    setObjectName(QStringLiteral("account-details"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    const AppTheme& theme = appThemeOrLight(parent);
    const AppPalette& palette = appPaletteOf(parent);
    ProviderContainer* scope = &container_;
    QPointer<AccountDetails> self = this;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);

    auto* account =
        new SettingsTile(QStringLiteral("account_circle"), state_.user.email,
                         state_.user.google ? texts.accountLinkedToGoogle() : texts.accountServiceTitle(), this);
    account->setObjectName(QStringLiteral("account-email-row"));
    // This row only informs and has no click handler, so the Tab key passes over it.
    account->setFocusPolicy(Qt::NoFocus);
    column->addWidget(account);

    // Without a toggle the row is left out. The switch gets its value when it is built; a later
    // change of the provider makes AccountScreen build this view again.
    if (const std::optional<PlannerSyncToggle> toggle = container_.read(plannerSyncToggleProvider)) {
        auto* sync = new OptionSwitchRow(texts.sharingPlannerSyncTitle(), texts.sharingPlannerSyncExplained(),
                                         toggle->value, toggle->change, this);
        sync->setObjectName(QStringLiteral("account-planner-sync"));
        sync->setLeadingIcon(QStringLiteral("sync"));
        sync->setContentsMargins(kSettingsSwitchRowInset, 0, kSettingsSwitchRowInset, 0);
        column->addWidget(sync);
    }

    auto* heading = plainWrappedLabel({}, this);
    heading->setText(texts.accountYourDevices());
    styleLabel(heading, theme.text.titleMedium, palette.title);
    heading->setContentsMargins(16, 16, 16, 0);
    column->addWidget(heading);
    auto* explanation = plainWrappedLabel({}, this);
    explanation->setText(texts.accountDeviceLimit());
    styleLabel(explanation, theme.text.bodySmall, palette.secondaryText);
    explanation->setContentsMargins(16, 2, 16, 4);
    column->addWidget(explanation);

    const DateTexts dates(texts);
    for (const AccountDevice& device : state_.devices) {
        // A missing name and an empty one are treated alike: the title below falls back to the
        // label of the device's platform.
        const QString name = device.name.value_or(QString());
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("account-device-") + device.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 8, 8);
        line->setSpacing(16);
        auto* icon = new QLabel(accountDeviceIcon(device.platform), row);
        QFont iconFont(QStringLiteral("Material Icons"));
        iconFont.setPixelSize(24);
        icon->setFont(iconFont);
        styleLabel(icon, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
        // styleLabel() applies a text style, so the icon font is set a second time after it; in
        // the text font the label would not show its symbol.
        icon->setFont(iconFont);
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        auto* title = plainWrappedLabel({}, row);
        title->setObjectName(QStringLiteral("account-device-title"));
        title->setText(name.isEmpty() ? accountPlatformLabel(texts, device.platform) : name);
        styleLabel(title, theme.text.bodyLarge, palette.title);
        words->addWidget(title);
        auto* subtitle = plainWrappedLabel({}, row);
        subtitle->setText(device.current ? texts.accountThisDevice()
                                         : texts.accountDeviceLastUsed(dates.formatMediumDate(device.lastSeen)));
        styleLabel(subtitle, theme.text.bodySmall, palette.secondaryText);
        words->addWidget(subtitle);
        // The current device gets no such button, because it is signed out through signOutFlow()
        // from its own row further down.
        if (!device.current) {
            auto* release = new ThemedButton(texts.accountSignOutDevice(), ThemedButton::Kind::text, row);
            release->setObjectName(QStringLiteral("account-device-release"));
            release->setMinimumHeight(40);
            // The device is copied into the handler and again into the coroutine's parameter. The
            // flow may still be waiting for an answer when this view, and state_ with it, has been
            // replaced.
            connect(release, &QAbstractButton::clicked, this, [this, device] { detach(releaseDeviceFlow(device)); });
            words->addWidget(release, 0, Qt::AlignLeft);
        }
        line->addLayout(words, 1);
        QToolButton* edit = appBarButton(QStringLiteral("edit"), texts.rename(), row);
        edit->setObjectName(QStringLiteral("account-device-edit"));
        connect(edit, &QToolButton::clicked, this, [this, device] { detach(renameDeviceFlow(device)); });
        line->addWidget(edit, 0, Qt::AlignVCenter);
        column->addWidget(row);
    }

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    column->addWidget(rule);

    // Adds one clickable row at the end of the column. The lambda captures by reference and is
    // valid only inside this constructor, while the handler is moved into the connection and lives
    // on. The tile is returned for the delete row, which is recoloured below.
    const auto action = [&](const char* key, const QString& icon, const QString& title, const QString& subtitle,
                            std::function<void()> run) {
        auto* tile = new SettingsTile(icon, title, subtitle, this);
        tile->setObjectName(QString::fromLatin1(key));
        connect(tile, &QAbstractButton::clicked, this, std::move(run));
        column->addWidget(tile);
        return tile;
    };
    action("account-change-email", QStringLiteral("alternate_email"), texts.accountChangeEmail(), QString(),
           [this, scope] {
               // The window is the parent, so the dialog survives when a new account state
               // replaces this view while it is open.
               auto* dialog = new ChangeEmailDialog(*scope, window());
               // The dialog is passed as a parameter and not captured. A coroutine copies its
               // parameters into its own frame, but captures stay in the lambda object, which is
               // destroyed at the end of this statement while the dialog is still being awaited.
               detach([](ChangeEmailDialog* open) -> QCoro::Task<> { co_await awaitDialog(open); }(dialog));
           });
    action("account-export", QStringLiteral("download"), texts.accountDownloadData(), texts.accountDataExportHint(),
           [this, scope] { detach(exportAccountData(this, scope)); });
    action("account-sign-out", QStringLiteral("logout"), texts.accountSignOutThisDevice(), QString(),
           [this] { detach(signOutFlow()); });
    SettingsTile* remove =
        action("account-delete", QStringLiteral("delete"), texts.accountDeleteButton(), QString(), [this, scope] {
            auto* dialog = new DeleteAccountDialog(*scope, state_.user.password, window());
            detach([](DeleteAccountDialog* open) -> QCoro::Task<> { co_await awaitDialog(open); }(dialog));
        });
    // The delete row speaks in the error colour.
    const QList<QLabel*> labels = remove->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        if (label->text().isEmpty())
            continue;
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, theme.scheme.error);
        label->setPalette(colours);
        // A colour from a style sheet wins over the palette, so it is set in both places; the
        // palette alone could be overruled.
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    }
    column->addStretch(1);
}

// Uses this object, so a flow that has waited must check its QPointer before calling.
void AccountDetails::note(const QString& text)
{
    showAppMessage(&container_, this, text, kNoteMs);
}

// Asks for a name, checks it and sends it. A successful rename says nothing; only a failure leaves
// a note, and only if this view still exists.
QCoro::Task<> AccountDetails::renameDeviceFlow(AccountDevice device)
{
    QPointer<AccountDetails> self = this;
    const std::shared_ptr<AccountService> client = client_;
    auto* dialog = new RenameDeviceDialog(device.name.value_or(QString()), window());
    auto asking = awaitAnswer(dialog);
    const std::optional<QString> typed = co_await std::move(asking);
    if (!typed)
        co_return;
    const std::optional<QString> name = sanitizeDeviceName(*typed);
    // Ends without a call when the text gives no usable name or nothing has changed: "Laptop"
    // saved as "Laptop" sends nothing. A device that has no name yet has nothing to match, so a
    // usable name for it is sent.
    if (!name || (device.name && *name == *device.name))
        co_return;
    auto renaming = client->renameDevice(device.id, *name);
    const AccountOutcome outcome = co_await std::move(renaming);
    if (outcome && self)
        note(signInErrorText(appTextsOrEnglish(this), *outcome));
}

QCoro::Task<> AccountDetails::releaseDeviceFlow(AccountDevice device)
{
    QPointer<AccountDetails> self = this;
    const std::shared_ptr<AccountService> client = client_;
    const AppLocalizations& texts = appTextsOrEnglish(this);
    auto asking = confirm(this, texts.accountSignOutThisDeviceQuestion(), texts.accountSignOutOtherDeviceHint(),
                          texts.accountSignOutDevice());
    if (!co_await std::move(asking))
        co_return;
    // No check of the view is needed before this call, because the client and the device live in
    // the coroutine's frame. A confirmed sign-out goes ahead even if the view has been replaced in
    // the meantime.
    auto releasing = client->releaseDevice(device.id);
    const AccountOutcome outcome = co_await std::move(releasing);
    if (!self)
        co_return;
    // The texts are looked up again after the wait, so the note is in the language in use by then.
    note(outcome ? signInErrorText(appTextsOrEnglish(this), *outcome)
                 : appTextsOrEnglish(this).accountDeviceSignedOut());
}

// Signing out can replace this view with the sign-in form before the call returns. The note
// therefore goes through the window and a text copied beforehand, and not through note(), which
// needs this object.
QCoro::Task<> AccountDetails::signOutFlow()
{
    QPointer<AccountDetails> self = this;
    ProviderContainer* scope = &container_;
    QPointer<QWidget> window = this->window();
    const std::shared_ptr<AccountService> client = client_;
    const AppLocalizations& texts = appTextsOrEnglish(this);
    const QString signedOut = texts.accountThisDeviceSignedOut();
    auto asking =
        confirm(this, texts.accountSignOutQuestion(), texts.accountSignOutExplanation(), texts.accountSignOutDevice());
    if (!co_await std::move(asking))
        co_return;
    auto signingOut = client->signOutAccount();
    co_await std::move(signingOut);
    showAppMessage(scope, window.data(), signedOut, kNoteMs);
}

// Builds the header and an empty body column, then subscribes to the state. The body itself comes
// from show(), which the listeners and retranslate() call.
AccountScreen::AccountScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("accountScreen"));
    const PushedPageFrame frame = buildPushedPage(this, back_);
    bar_ = frame.bar;
    scroll_ = frame.scroll;
    refreshButton_ = appBarButton(QStringLiteral("refresh"), QString(), this);
    refreshButton_->setObjectName(QStringLiteral("account-refresh"));
    // A child of the button, so it disappears with it when show() hides the button for a
    // signed-out state.
    refreshRing_ = new BusyRing(refreshButton_);
    refreshRing_->move(11, 11);
    refreshRing_->hide();
    connect(refreshButton_, &QToolButton::clicked, this, [this] { detach(refresh()); });
    // Made even when it will not be shown, because styleHeader() sets its tooltip without a check.
    helpButton_ = appBarButton(QStringLiteral("help_outline"), QString(), this);
    helpButton_->setObjectName(QStringLiteral("account-help"));
    ProviderContainer* scope = &container_;
    connect(helpButton_, &QToolButton::clicked, this,
            [this, scope] { detach(openGuidePage(this, scope, GuideTopic::account)); });
    bar_->addButton(refreshButton_);
    // The guide lives on the web site; a build without one could only fail to open it.
    if (!container_.read(websiteHostProvider).isEmpty())
        bar_->addButton(helpButton_);
    else
        helpButton_->hide();

    auto* content = setCentredScrollColumn(scroll_, kBodyMaxWidth);
    content->setObjectName(QStringLiteral("accountBody"));
    bodyBox_ = new QVBoxLayout(content);
    bodyBox_->setContentsMargins(0, 0, 0, 0);

    // When valueOrNull() has nothing to give, show() treats that as nobody being signed in.
    keepWhileAlive(this,
                   container_.listen(
                       accountStateProvider,
                       [this](const auto&, const AsyncValue<AccountState>& next) { show(next.valueOrNull()); }, true));
    keepWhileAlive(this, container_.listen(plannerSyncToggleProvider, [this](const auto&, const auto&) {
        // The switch shows the new choice: the signed-in view is built again.
        if (shown_ && shown_->signedIn) {
            // Copied first, since the reset destroys the original. With shown_ empty, show() no
            // longer finds an equal state and builds the view again from the same data.
            const AccountState state = *shown_;
            shown_.reset();
            show(state);
        }
    }));
}

// The body is either the form or the details view. This and details() give null when it is the
// other one or when there is no body yet.
SignInForm* AccountScreen::signInForm() const
{
    return qobject_cast<SignInForm*>(body_.data());
}

AccountDetails* AccountScreen::details() const
{
    return qobject_cast<AccountDetails*>(body_.data());
}

// Decides whether the body stays or is replaced. shown_ is the state the body was built from,
// while latest_ is the last one received; they can differ while the texts cannot be found yet or
// while the form is being kept.
void AccountScreen::show(std::optional<AccountState> state)
{
    // Stored before the early returns, so that a state arriving too soon is not lost:
    // retranslate() passes it in again.
    latest_ = state;
    // Built once the screen is in the window, in its language and theme (see retranslate).
    if (!findAppTexts(this))
        return;
    const bool signedIn = state && state->signedIn;
    // The form keeps what the student typed as long as nobody is signed in.
    if (body_ && !signedIn && signInForm())
        return;
    // A state equal to the one on show leaves the view alone, and with it the scroll position and
    // focus.
    if (body_ && signedIn && shown_ == state)
        return;
    shown_ = state;
    if (body_) {
        bodyBox_->removeWidget(body_);
        // Deleted from the event loop and not at once, because the new state may arrive while a
        // handler of the old body is still running.
        body_->deleteLater();
    }
    QWidget* content = bodyBox_->parentWidget();
    if (signedIn)
        body_ = new AccountDetails(container_, *state, content);
    else
        body_ = new SignInForm(container_, content);
    bodyBox_->addWidget(body_);
    refreshButton_->setVisible(signedIn);
}

// Also makes the first body, when a state arrived before the texts could be found. For a signed-in
// view, clearing shown_ is what forces the rebuild, as show() would otherwise keep the old one for
// an equal state.
void AccountScreen::retranslate()
{
    styleHeader();
    // The signed-in view takes its words and colours when it is built: a new language or theme
    // builds it again. The form follows by itself.
    if (details())
        shown_.reset();
    show(latest_);
}

void AccountScreen::styleHeader()
{
    const AppLocalizations& texts = appTextsOrEnglish(this);
    const AppPalette& palette = appPaletteOf(this);
    bar_->restyle(texts.accountSectionTitle(), texts.localeName());
    helpButton_->setToolTip(texts.guide());
    refreshButton_->setToolTip(texts.accountRefresh());
    refreshRing_->setColor(palette.title);
}

// The disabled button stops a second click, and refreshing_ also stops direct callers. The outcome
// shows only through the account state.
QCoro::Task<> AccountScreen::refresh()
{
    if (refreshing_)
        co_return;
    QPointer<AccountScreen> self = this;
    const std::shared_ptr<AccountService> client = container_.read(accountClientProvider);
    refreshing_ = true;
    // The text is the button's icon; it is emptied so that the ring does not turn on top of it,
    // and is set again below.
    refreshButton_->setText(QString());
    refreshButton_->setEnabled(false);
    refreshRing_->show();
    // Held back so that success and failure share the code that restores the button. It is thrown
    // again only after that, even if the screen is gone.
    std::exception_ptr error;
    try {
        auto refreshing = client->refreshAccount();
        co_await std::move(refreshing);
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        refreshing_ = false;
        refreshRing_->hide();
        refreshButton_->setText(QStringLiteral("refresh"));
        refreshButton_->setEnabled(true);
    }
    if (error)
        std::rethrow_exception(error);
}

AccountSettingsTile::AccountSettingsTile(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , tile_(nullptr)
{
    setObjectName(QStringLiteral("settings-account"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // Without a server there is no account to open: the row takes no space.
    const bool available = !std::dynamic_pointer_cast<DisabledAccountClient>(container_.read(accountClientProvider));
    // Returns before anything is subscribed. tile_ stays null, which also keeps changeEvent() from
    // making a row later.
    if (!available) {
        setVisible(false);
        setMaximumHeight(0);
        return;
    }
    keepWhileAlive(this,
                   container_.listen(
                       accountStateProvider,
                       [this](const auto&, const AsyncValue<AccountState>& next) {
                           state_ = next.valueOrNull();
                           refresh();
                       },
                       true));
    // Makes sure that there is a row before a state has arrived. If the listener has already made
    // one with the same words, this changes nothing.
    refresh();
}

// The words can change with the language, and also with a new parent, through which other texts
// may be found.
void AccountSettingsTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (tile_ && (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange))
        refresh();
}

void AccountSettingsTile::refresh()
{
    const AppLocalizations& texts = appTextsOrEnglish(this);
    const bool signedIn = state_ && state_->signedIn;
    const QString title = signedIn ? state_->user.email : texts.accountServiceTitle();
    const QString subtitle = signedIn
        ? (state_->user.google ? texts.accountLinkedToGoogle() : texts.accountServiceTitle())
        : texts.accountSignInOrCreate();
    // The words depend only on the sign-in, the e-mail and the Google link. A state that differs
    // just in its devices, for example after a rename, keeps the existing row.
    if (tile_ && tile_->title() == title && tile_->subtitle() == subtitle)
        return;
    // The row's title is set when it is made: a new row for new words.
    auto* row = new SettingsTile(QStringLiteral("account_circle"), title, subtitle, this);
    row->setObjectName(QStringLiteral("settings-account-row"));
    row->setTrailingIcon(QStringLiteral("chevron_right"));
    ProviderContainer* scope = &container_;
    // Holds only the container and reads the navigator at the click, so the handler does not
    // depend on this row's state.
    connect(row, &QAbstractButton::clicked, this,
            [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/settings/account")); });
    if (tile_) {
        layout()->replaceWidget(tile_, row);
        tile_->deleteLater();
    } else {
        layout()->addWidget(row);
    }
    tile_ = row;
}

} // namespace brivane
