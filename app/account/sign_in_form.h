#pragma once

// What the account screen shows while nobody is signed in: one form that walks through signing
// in with e-mail and password, creating an account, confirming the e-mail with a code, asking for
// a reset code and setting a new password with it; and the Google button when Google sign-in is
// offered. When the account has no room for this device the student picks one to replace and the
// sign-in runs again. Success changes the account state; the screen swaps the form out itself.

#include "app/account/account_types.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPainter;
class QSizeF;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class AccountService;
class AppLocalizations;
class GoogleSignInService;
class ProviderContainer;
class ThemedButton;

enum class SignInStep { signIn, register_, verify, forgot, reset };
// "signIn", "register", ...: the error reports are labelled "account_" + this.
QString signInStepName(SignInStep step);

QString signInErrorText(const AppLocalizations& texts, AccountFailure failure);
// The label of a device without a name.
QString accountPlatformLabel(const AppLocalizations& texts, const QString& platform);
// `width`, or less in a window too narrow for it.
int fittedDialogWidth(const QWidget* context, int width);
// Computers get the computer icon, everything else the tablet one (Material names).
QString accountDeviceIcon(const QString& platform);

// The four-colour "G" of the Google button, for a canvas of `size`.
struct GoogleLogoPainter {
    void paint(QPainter& painter, const QSizeF& size) const;
};

// An 18 by 18 ring that turns while something runs.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
};

// The account's devices, one to sign out so this one fits; closes with its id or nothing.
class DeviceLimitDialog : public CardDialog {
    Q_OBJECT
public:
    DeviceLimitDialog(const QList<AccountDevice>& devices, QWidget* parent);

    void choose(const QString& deviceId);
    const std::optional<QString>& answer() const { return chosen_; }

private:
    std::optional<QString> chosen_;
};

QCoro::Task<std::optional<QString>> askDeviceToReplace(QWidget* context, QList<AccountDevice> devices);

class SignInForm : public QWidget {
    Q_OBJECT
public:
    SignInForm(ProviderContainer& container, QWidget* parent = nullptr);

    SignInStep step() const { return step_; }
    bool busy() const { return busy_; }
    bool waitingForBrowser() const { return waitingForBrowser_; }
    const std::optional<QString>& message() const { return message_; }

    // The step changes, the message and the code go; reset empties the password too.
    void setSignInStep(SignInStep step);
    // One action of the form: nothing while another runs; busy meanwhile; a thrown error is
    // reported as "account_<step>" and told with the generic message.
    QCoro::Task<> runSignInAction(std::function<QCoro::Task<>()> action);
    // The button, or Enter where it submits.
    void submit();
    void signInWithGoogleButton();
    void resendCode();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using SignInCall = std::function<QCoro::Task<SignInResult>(std::optional<QString> replace)>;
    QCoro::Task<> submitStep(SignInStep step, QString email, QString password, QString code);
    QCoro::Task<> signInLoop(SignInCall call, QString email);
    QCoro::Task<> googleSignIn();
    QCoro::Task<> resend(SignInStep step, QString email);
    void setMessage(std::optional<QString> message);
    void setBusy(bool busy);
    void build();
    void refresh();
    void note(const QString& text);

    ProviderContainer& container_;
    std::shared_ptr<AccountService> client_;
    std::shared_ptr<GoogleSignInService> google_;
    SignInStep step_ = SignInStep::signIn;
    bool busy_ = false;
    bool waitingForBrowser_ = false;
    bool showPassword_ = false;
    std::optional<QString> message_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* legal_ = nullptr;
    QLabel* legalText_ = nullptr;
    QWidget* googleBlock_ = nullptr;
    ThemedButton* googleButton_ = nullptr;
    QLabel* browserHint_ = nullptr;
    QLabel* orLabel_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* code_ = nullptr;
    QWidget* passwordBlock_ = nullptr;
    QLineEdit* password_ = nullptr;
    QToolButton* eye_ = nullptr;
    QLabel* passwordRule_ = nullptr;
    QLabel* error_ = nullptr;
    ThemedButton* submit_ = nullptr;
    BusyRing* ring_ = nullptr;
    QList<QAbstractButton*> footer_;
    QList<QAbstractButton*> legalLinks_;
    QVBoxLayout* footerBox_ = nullptr;
};

} // namespace brivane
