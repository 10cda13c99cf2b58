#pragma once

// The account screen ("/settings/account"): the sign-in form while nobody is signed in, else the
// account: its e-mail, the planner-sync switch, the devices (rename, sign out), change e-mail,
// the export of what the server keeps, sign out and delete. Everything shown comes from the
// account state, so every call that stores a new session record redraws the screen by itself.
// Also the settings page's account row that leads here.

#include "app/account/account_types.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/providers.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class PushedPageBar;

class AccountService;
class BusyRing;
class ProviderContainer;
class SettingsTile;
class SignInForm;

// Whether planner sync is chosen, and how to change the choice.
struct PlannerSyncToggle {
    bool value = false;
    std::function<void(bool)> change;
};
// Nothing by default: no switch on the account screen.
inline const Provider<std::optional<PlannerSyncToggle>> plannerSyncToggleProvider{
    [](Ref&) { return std::optional<PlannerSyncToggle>(); }, KeepAlive::yes, "plannerSyncToggle"};

// Fetches the export, writes it as "brivane-account.json" (indented by 2) into a new folder in the
// app's private temporary folder, lets the student save it where they choose, and removes the
// folder in every case. One failure note for every way it can fail; cancelling says nothing.
QCoro::Task<> exportAccountData(QWidget* context, ProviderContainer* container);

// The device's name (at most 40 characters): the typed text, or nothing when cancelled.
class RenameDeviceDialog : public CardDialog {
    Q_OBJECT
public:
    RenameDeviceDialog(const QString& currentName, QWidget* parent);
    QLineEdit* field() const { return field_; }
    const std::optional<QString>& answer() const { return answer_; }

private:
    QLineEdit* field_;
    std::optional<QString> answer_;
};

// Deletes the account; asks for the password only when the account has one.
class DeleteAccountDialog : public CardDialog {
    Q_OBJECT
public:
    DeleteAccountDialog(ProviderContainer& container, bool hasPassword, QWidget* parent);
    bool busy() const { return busy_; }
    const std::optional<QString>& message() const { return message_; }
    QCoro::Task<> deleteNow();

private:
    void refresh();

    ProviderContainer& container_;
    std::shared_ptr<AccountService> client_;
    bool hasPassword_;
    bool busy_ = false;
    std::optional<QString> message_;
    QLineEdit* password_ = nullptr;
    QLabel* error_ = nullptr;
    ThemedButton* cancel_ = nullptr;
    ThemedButton* delete_ = nullptr;
};

// The new e-mail, then the code sent to it.
class ChangeEmailDialog : public CardDialog {
    Q_OBJECT
public:
    ChangeEmailDialog(ProviderContainer& container, QWidget* parent);
    enum class Phase { email, code };
    Phase phase() const { return phase_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& message() const { return message_; }
    QCoro::Task<> advance();

private:
    void refresh();

    ProviderContainer& container_;
    std::shared_ptr<AccountService> client_;
    Phase phase_ = Phase::email;
    bool busy_ = false;
    std::optional<QString> message_;
    QLineEdit* email_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* error_ = nullptr;
    ThemedButton* cancel_ = nullptr;
    ThemedButton* primary_ = nullptr;
};

// The signed-in view of one state.
class AccountDetails : public QWidget {
    Q_OBJECT
public:
    AccountDetails(ProviderContainer& container, AccountState state, QWidget* parent = nullptr);
    const AccountState& state() const { return state_; }

    QCoro::Task<> renameDeviceFlow(AccountDevice device);
    QCoro::Task<> releaseDeviceFlow(AccountDevice device);
    QCoro::Task<> signOutFlow();

private:
    void note(const QString& text);

    ProviderContainer& container_;
    std::shared_ptr<AccountService> client_;
    AccountState state_;
};

class AccountScreen : public TranslatedScreen {
    Q_OBJECT
public:
    AccountScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

    SignInForm* signInForm() const;
    AccountDetails* details() const;
    bool refreshing() const { return refreshing_; }
    QCoro::Task<> refresh();

protected:
    void retranslate() override;

private:
    void show(std::optional<AccountState> state);
    void styleHeader();

    ProviderContainer& container_;
    std::function<void()> back_;
    PushedPageBar* bar_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    BusyRing* refreshRing_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* bodyBox_ = nullptr;
    QPointer<QWidget> body_;
    std::optional<AccountState> shown_;
    std::optional<AccountState> latest_;
    bool refreshing_ = false;
};

// The settings page's account row: the e-mail once signed in, else an invitation to sign in;
// it opens the account screen. Hidden when this build has no account server.
class AccountSettingsTile : public QWidget {
    Q_OBJECT
public:
    AccountSettingsTile(ProviderContainer& container, QWidget* parent = nullptr);
    SettingsTile* tile() const { return tile_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    SettingsTile* tile_;
    std::optional<AccountState> state_;
};

} // namespace brivane
