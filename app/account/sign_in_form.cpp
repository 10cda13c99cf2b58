/*
 * Shows account sign-in as one widget with five steps and runs its network actions as detached
 * coroutines. The controls are built once; later, handlers change a few state fields and refresh()
 * derives texts, visibility and enabled state from them. Submitting, resending and Google sign-in
 * start through runSignInAction, which marks the form busy and reports exceptions. Sign-in by
 * password, code or Google goes through signInLoop, which can ask for a device to replace and try
 * again. The form may be destroyed during an await, so the coroutines check a QPointer before they
 * touch it again.
 */
#include "app/account/sign_in_form.h"

#include "app/account/account_client.h"
#include "app/account/account_providers.h"
#include "app/account/google_sign_in.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings_page/settings_rows.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/label_style.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/toolkit_labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace brivane {

namespace {

void detach(QCoro::Task<> task)
{
    // Every action reports its own failures through runSignInAction.
    runDetached(std::move(task), [](std::exception_ptr) {});
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The outlined Google button with the G before its label.
class GoogleButton : public ThemedButton {
public:
    explicit GoogleButton(QWidget* parent)
        : ThemedButton(QString(), Kind::outlined, parent)
    {
    }
    QSize sizeHint() const override
    {
        const QSize base = ThemedButton::sizeHint();
        // The extra 28 pixels make room for the 18 pixel logo and a gap of 10 before the text.
        return {base.width() + 28, std::max(base.height(), 44)};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ThemedButton::paintEvent(event);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // The logo goes 28 pixels left of a centred text, but never closer than 8 to the edge. At
        // a width of 228 with a text of 100, the text starts at 64 and the logo covers 36 to 54;
        // at a width of 120 the sum gives -18, so 8 is used.
        const int x = std::max(8, (width() - textWidth) / 2 - 28);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(x, (height() - 18) / 2.0);
        if (!isEnabled())
            painter.setOpacity(0.5);
        GoogleLogoPainter().paint(painter, QSizeF(18, 18));
    }
};

} // namespace

int fittedDialogWidth(const QWidget* context, int width)
{
    // A narrow window keeps the card inside it, with a margin on each side.
    const QWidget* window = context ? context->window() : nullptr;
    // Without a context, or with a window that has no width yet, there is nothing to fit into, so
    // the wished width stands.
    if (!window || window->width() <= 0)
        return width;
    // The shadow on both sides and 64 more pixels are taken off the window's width. The outer max
    // wins over that, so in a very narrow window the result is still 200.
    return std::max(200, std::min(width, window->width() - 2 * CardDialog::kShadowMargin - 64));
}

// The name becomes part of the context under which runSignInAction reports an error, for example
// "account_verify". The switch has no default, so a compiler can warn when a step is added; reset
// leaves the switch and shares the return that the function needs at its end.
QString signInStepName(SignInStep step)
{
    switch (step) {
    case SignInStep::signIn:
        return QStringLiteral("signIn");
    case SignInStep::register_:
        return QStringLiteral("register");
    case SignInStep::verify:
        return QStringLiteral("verify");
    case SignInStep::forgot:
        return QStringLiteral("forgot");
    case SignInStep::reset:
        break;
    }
    return QStringLiteral("reset");
}

// Maps each failure to one sentence for the user. Offline has its text after the switch, which is
// also where a value without a case would end up.
QString signInErrorText(const AppLocalizations& texts, AccountFailure failure)
{
    switch (failure) {
    case AccountFailure::badLogin:
        return texts.accountWrongEmailOrPassword();
    case AccountFailure::notVerified:
        return texts.accountEmailNotConfirmed();
    case AccountFailure::badCode:
        return texts.accountCodeWrongOrExpired();
    case AccountFailure::weakPassword:
        return texts.accountPasswordLengthInvalid();
    case AccountFailure::tooManyAttempts:
        return texts.accountTooManyAttempts();
    case AccountFailure::invalidEmail:
        return texts.accountSignInEmailInvalid();
    case AccountFailure::unavailable:
        return texts.accountNotPossibleNow();
    case AccountFailure::offline:
        break;
    }
    return texts.accountCannotConnect();
}

QString accountPlatformLabel(const AppLocalizations& texts, const QString& platform)
{
    if (platform == u"android")
        return texts.accountPlatformAndroid();
    if (platform == u"ios")
        return texts.accountPlatformApple();
    if (platform == u"windows")
        return texts.accountPlatformWindows();
    if (platform == u"macos")
        return texts.accountPlatformMac();
    // A platform that matched none of the names above ends here, "linux" among them.
    return texts.accountPlatformLinux();
}

QString accountDeviceIcon(const QString& platform)
{
    const bool computer = platform == u"windows" || platform == u"macos" || platform == u"linux";
    return computer ? QStringLiteral("computer") : QStringLiteral("tablet_mac");
}

void GoogleLogoPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const double w = size.width();
    const double h = size.height();
    const double s = 0.2 * w;
    // A pen draws along the middle of its stroke, so the rectangle is drawn in by half a stroke on
    // each side. At 18 by 18 the stroke is 3.6 and the rectangle runs from 1.8 to 16.2, which puts
    // the ring's outer edge exactly on the bounds.
    const QRectF arc(s / 2, s / 2, w - s, h - s);
    // Degrees from the positive x axis, clockwise on screen; Qt counts counter-clockwise.
    const struct {
        // Clockwise the parts meet end to end: blue from -10 to 45, green to 150, yellow to 210,
        // which is the same as -150, and red to -45. Together they sweep 325 degrees and leave 35
        // open at the upper right, the mouth of the letter. Changing one start or sweep means
        // changing its neighbour too.
        QRgb color;
        double start;
        double sweep;
    } arcs[] = {
        {0xFFEA4335, -150, 105},
        {0xFFFBBC05, 150, 60},
        {0xFF34A853, 45, 105},
        {0xFF4285F4, -10, 55},
    };
    // The caller's pen, brush and other painter state come back at the end through restore().
    painter.save();
    for (const auto& part : arcs) {
        QPen pen{QColor::fromRgba(part.color)};
        pen.setWidthF(s);
        // A flat cap ends exactly at the angle; a round or square one would run half a stroke into
        // the next colour.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, and the minus sign turns the direction. The
        // red part, start -150 and sweep 105, becomes 2400 and -1680.
        painter.drawArc(arc, static_cast<int>(std::lround(-part.start * 16)),
                        static_cast<int>(std::lround(-part.sweep * 16)));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFF4285F4));
    // The bar of the letter is as thick as the ring and starts at the centre. At 18 by 18 it
    // covers x from 9 to 17.1 and y from 7.2 to 10.8.
    painter.drawRect(QRectF(QPointF(w / 2, h / 2 - s / 2), QPointF(w - s / 4, h / 2 + s / 2)));
    painter.restore();
}

BusyRing::BusyRing(QWidget* parent)
    : QWidget(parent)
    , color_(Qt::white)
{
    setFixedSize(18, 18);
    // The form puts the ring on top of the submit button; with this attribute mouse events over
    // the ring go to the button beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyRing::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BusyRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_);
    pen.setWidthF(2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The rectangle is inset by 1, half the pen's width, so the stroke stays inside the 18 pixels.
    // The arc covers three quarters of the circle, and the negated angle makes it turn clockwise
    // as angle_ grows.
    painter.drawArc(QRectF(1, 1, 16, 16), -angle_ * 16, 270 * 16);
}

void BusyRing::timerEvent(QTimerEvent* event)
{
    // Timers that are not the ring's own belong to the base class.
    if (event->timerId() != timer_)
        return QWidget::timerEvent(event);
    // At 12 degrees every 33 ms a full turn takes 30 ticks, about one second.
    angle_ = (angle_ + 12) % 360;
    update();
}

void BusyRing::showEvent(QShowEvent* event)
{
    // The ring ticks only while it is visible. An id of 0 means no timer, so a repeated show event
    // does not start a second one.
    if (!timer_)
        timer_ = startTimer(33);
    QWidget::showEvent(event);
}

void BusyRing::hideEvent(QHideEvent* event)
{
    // The id is cleared together with the timer, so that the next show event starts a new one.
    if (timer_)
        killTimer(std::exchange(timer_, 0));
    QWidget::hideEvent(event);
}

// A click on a device row is the whole answer: it stores the id and accepts the dialog, with no
// further confirmation. Cancel rejects the dialog and stores nothing. The list is read only during
// construction.
DeviceLimitDialog::DeviceLimitDialog(const QList<AccountDevice>& devices, QWidget* parent)
    : CardDialog(parent)
{
    setObjectName(QStringLiteral("account-device-limit"));
    const AppLocalizations& texts = appTextsOrEnglish(parent);
    setTitle(texts.accountSignOutADevice());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* explanation = plainWrappedLabel({}, content);
    explanation->setText(texts.accountDeviceLimitReached());
    column->addWidget(explanation);
    const DateTexts dates(texts);
    for (const AccountDevice& device : devices) {
        // A missing name and an empty one are treated alike: the row then shows the platform's
        // label.
        const QString name = device.name.value_or(QString());
        auto* row = new SettingsTile(accountDeviceIcon(device.platform),
                                     name.isEmpty() ? accountPlatformLabel(texts, device.platform) : name,
                                     texts.accountDeviceLastUsed(dates.formatMediumDate(device.lastSeen)), content);
        row->setObjectName(QStringLiteral("account-limit-device-") + device.id);
        // The click comes long after the loop, so the handler captures a copy of the id instead of
        // the reference to the device.
        const QString id = device.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        column->addWidget(row);
    }
    setContent(content, fittedDialogWidth(parent, 420));
    addAction(toolkitLabelsFor(QLocale(texts.localeName())).cancel, ThemedButton::Kind::text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("dialogCancel"));
}

void DeviceLimitDialog::choose(const QString& deviceId)
{
    // The choice is stored before done(), because done() emits finished and a listener may read
    // the choice right then.
    chosen_ = deviceId;
    done(QDialog::Accepted);
}

QCoro::Task<std::optional<QString>> askDeviceToReplace(QWidget* context, QList<AccountDevice> devices)
{
    // The dialog belongs to the context's top-level window; without a context it has no parent.
    auto* dialog = new DeviceLimitDialog(devices, context ? context->window() : nullptr);
    co_return co_await awaitAnswer(dialog);
}

// The container is kept by reference and must outlive the form. The Google service may be null, in
// which case refresh() hides its block. build() has to run before refresh(), which dereferences
// the widgets made there.
SignInForm::SignInForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , client_(container.read(accountClientProvider))
    , google_(container.read(googleSignInProvider))
{
    setObjectName(QStringLiteral("account-sign-in"));
    build();
    refresh();
}

// Creates the controls of all steps together, mostly without texts, and connects them. Since a
// change of step only hides or shows them, what was typed in one step is still there in a later
// one.
void SignInForm::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    title_ = plainWrappedLabel({}, this);
    title_->setObjectName(QStringLiteral("account-step-title"));
    subtitle_ = plainWrappedLabel({}, this);
    column->addWidget(title_);
    column->addSpacing(8);
    column->addWidget(subtitle_);

    legal_ = new QWidget(this);
    auto* legalColumn = new QVBoxLayout(legal_);
    legalColumn->setContentsMargins(0, 8, 0, 0);
    legalColumn->setSpacing(2);
    legalText_ = plainWrappedLabel({}, legal_);
    legalColumn->addWidget(legalText_);
    auto* links = new QHBoxLayout;
    links->setSpacing(6);
    auto* terms = new LinkText(QString(), true, legal_);
    terms->setObjectName(QStringLiteral("account-terms"));
    auto* join = new QLabel(legal_);
    join->setObjectName(QStringLiteral("account-legal-join"));
    auto* privacy = new LinkText(QString(), true, legal_);
    privacy->setObjectName(QStringLiteral("account-privacy"));
    ProviderContainer* scope = &container_;
    connect(terms, &QAbstractButton::clicked, this,
            [this, scope] { detach(openInfoPage(this, scope, AppPage::terms)); });
    connect(privacy, &QAbstractButton::clicked, this,
            [this, scope] { detach(openInfoPage(this, scope, AppPage::privacy)); });
    links->addWidget(terms);
    links->addWidget(join);
    links->addWidget(privacy);
    links->addStretch(1);
    legalColumn->addLayout(links);
    // refresh() sets the texts by position, so the terms link has to stay first and the privacy
    // link second.
    legalLinks_ = {terms, privacy};
    column->addWidget(legal_);
    column->addSpacing(16);

    // The button, the waiting hint and the "or" line share one parent, so refresh() can hide them
    // in one call.
    googleBlock_ = new QWidget(this);
    auto* googleColumn = new QVBoxLayout(googleBlock_);
    googleColumn->setContentsMargins(0, 0, 0, 8);
    googleColumn->setSpacing(0);
    googleButton_ = new GoogleButton(googleBlock_);
    googleButton_->setObjectName(QStringLiteral("account-google"));
    connect(googleButton_, &QAbstractButton::clicked, this, [this] { signInWithGoogleButton(); });
    googleColumn->addWidget(googleButton_);
    browserHint_ = plainWrappedLabel({}, googleBlock_);
    browserHint_->setObjectName(QStringLiteral("account-google-waiting"));
    browserHint_->setAlignment(Qt::AlignHCenter);
    googleColumn->addSpacing(4);
    googleColumn->addWidget(browserHint_);
    googleColumn->addSpacing(8);
    auto* orRow = new QHBoxLayout;
    orRow->setSpacing(8);
    orLabel_ = new QLabel(googleBlock_);
    orRow->addWidget(divider(googleBlock_), 1);
    orRow->addWidget(orLabel_);
    orRow->addWidget(divider(googleBlock_), 1);
    googleColumn->addLayout(orRow);
    column->addWidget(googleBlock_);

    // Still read while it is hidden: the verify and reset steps take the address from here.
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("account-email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(email_);

    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("account-code"));
    code_->setMaxLength(6);
    // The hint only steers an on-screen keyboard and does not reject letters; the limit of six
    // characters does apply to typed and pasted text.
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addSpacing(8);
    column->addWidget(code_);

    passwordBlock_ = new QWidget(this);
    auto* passwordColumn = new QVBoxLayout(passwordBlock_);
    passwordColumn->setContentsMargins(0, 8, 0, 0);
    passwordColumn->setSpacing(2);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(4);
    password_ = new QLineEdit(passwordBlock_);
    password_->setObjectName(QStringLiteral("account-password"));
    password_->setEchoMode(QLineEdit::Password);
    eye_ = appBarButton(QStringLiteral("visibility"), QString(), passwordBlock_);
    eye_->setObjectName(QStringLiteral("account-show-password"));
    // Only the flag changes here; refresh() then sets the echo mode, the symbol and the tooltip
    // together, so they cannot disagree.
    connect(eye_, &QToolButton::clicked, this, [this] {
        showPassword_ = !showPassword_;
        refresh();
    });
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(eye_);
    passwordColumn->addLayout(passwordRow);
    passwordRule_ = plainWrappedLabel({}, passwordBlock_);
    passwordColumn->addWidget(passwordRule_);
    column->addWidget(passwordBlock_);

    // Enter moves on from the e-mail, submits from the password, and from the code only where
    // the code is all the step needs.
    connect(email_, &QLineEdit::returnPressed, this, [this] {
        if (code_->isVisible())
            code_->setFocus();
        else if (password_->isVisible())
            password_->setFocus();
        else
            submit();
    });
    connect(code_, &QLineEdit::returnPressed, this, [this] {
        if (step_ == SignInStep::verify)
            submit();
    });
    connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });

    error_ = plainWrappedLabel({}, this);
    error_->setObjectName(QStringLiteral("account-error"));
    column->addSpacing(8);
    column->addWidget(error_);

    column->addSpacing(16);
    submit_ = new ThemedButton(QString(), ThemedButton::Kind::filled, this);
    submit_->setObjectName(QStringLiteral("account-submit"));
    submit_->setMinimumHeight(44);
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    ring_ = new BusyRing(submit_);
    // A child widget appears together with its parent unless it is hidden explicitly.
    ring_->hide();
    column->addWidget(submit_);

    column->addSpacing(8);
    footerBox_ = new QVBoxLayout;
    footerBox_->setSpacing(0);
    const auto link = [&](const char* name, std::function<void()> action) {
        auto* button = new LinkText(QString(), false, this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QAbstractButton::clicked, this, std::move(action));
        footerBox_->addWidget(button, 0, Qt::AlignHCenter);
        footer_.append(button);
    };
    // The order of these calls fixes each link's index in footer_. refresh() uses the same index
    // for its labels and for the columns of its visibility table, so a new link needs the same
    // place in all three.
    link("account-create-link", [this] { setSignInStep(SignInStep::register_); });
    link("account-forgot-link", [this] { setSignInStep(SignInStep::forgot); });
    link("account-have-account-link", [this] { setSignInStep(SignInStep::signIn); });
    link("account-resend-link", [this] { resendCode(); });
    link("account-back-link", [this] { setSignInStep(SignInStep::signIn); });
    column->addLayout(footerBox_);
    column->addStretch(1);
}

void SignInForm::showEvent(QShowEvent* event)
{
    // Texts and colours are looked up afresh here, so a form that was hidden during a change
    // appears up to date.
    refresh();
    QWidget::showEvent(event);
}

void SignInForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The lookups for texts, theme and palette start from this widget, so a new parent can change
    // their result just as a new language or palette can.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange)
        refresh();
}

// Writes the whole form from the state fields and may run at any time and any number of times. It
// leaves the typed texts alone, so a refresh during input loses nothing. Code that changes one of
// those fields has to call it afterwards, directly or through a setter.
void SignInForm::refresh()
{
    const AppLocalizations& texts = appTextsOrEnglish(this);
    const AppTheme& theme = appThemeOrLight(this);
    const AppPalette& palette = appPaletteOf(this);
    const QString email = email_->text().trimmed();
    // The two steps in which a user can start with an account; only they show the legal text and
    // the Google block.
    const bool opening = step_ == SignInStep::signIn || step_ == SignInStep::register_;

    switch (step_) {
    case SignInStep::signIn:
        title_->setText(texts.accountSignInTitle());
        subtitle_->setText(texts.accountSignInOrCreate());
        break;
    case SignInStep::register_:
        title_->setText(texts.accountCreate());
        subtitle_->setText(texts.accountSignInOrCreate());
        break;
    case SignInStep::verify:
        title_->setText(texts.accountCheckEmail());
        subtitle_->setText(texts.accountCodeSentTo(email));
        break;
    case SignInStep::forgot:
        title_->setText(texts.accountForgotPasswordTitle());
        subtitle_->setText(texts.accountForgotPasswordHint());
        break;
    case SignInStep::reset:
        title_->setText(texts.accountForgotPasswordTitle());
        subtitle_->setText(texts.accountResetCodeSentTo(email));
        break;
    }
    styleLabel(title_, theme.text.headlineSmall, palette.title);
    styleLabel(subtitle_, theme.text.bodyMedium, palette.secondaryText);

    legal_->setVisible(opening);
    legalText_->setText(texts.accountMinimumAge() + u' ' + texts.accountTermsAccepted());
    styleLabel(legalText_, theme.text.bodySmall, palette.caption);
    legalLinks_[0]->setText(texts.settingsTermsOfUse());
    legalLinks_[1]->setText(texts.settingsPrivacyPolicy());
    if (auto* join = legal_->findChild<QLabel*>(QStringLiteral("account-legal-join"))) {
        join->setText(texts.accountLegalAnd());
        styleLabel(join, theme.text.bodySmall, palette.caption);
    }

    googleBlock_->setVisible(opening && google_ != nullptr);
    googleButton_->setText(texts.accountContinueWithGoogle());
    googleButton_->setEnabled(!busy_);
    browserHint_->setText(texts.accountContinueInBrowser());
    browserHint_->setVisible(waitingForBrowser_);
    styleLabel(browserHint_, theme.text.bodySmall, palette.secondaryText);
    orLabel_->setText(texts.accountOr());
    styleLabel(orLabel_, theme.text.bodySmall, palette.caption);

    email_->setVisible(step_ == SignInStep::signIn || step_ == SignInStep::register_ || step_ == SignInStep::forgot);
    email_->setPlaceholderText(texts.accountEmailLabel());
    email_->setAccessibleName(texts.accountEmailLabel());
    code_->setVisible(step_ == SignInStep::verify || step_ == SignInStep::reset);
    code_->setPlaceholderText(texts.accountCodeLabel());
    code_->setAccessibleName(texts.accountCodeLabel());
    passwordBlock_->setVisible(step_ == SignInStep::signIn || step_ == SignInStep::register_ ||
                               step_ == SignInStep::reset);
    // The same field takes the existing password or the new one, so its label depends on the step.
    const QString passwordLabel =
        step_ == SignInStep::reset ? texts.accountNewPasswordLabel() : texts.accountPasswordLabel();
    password_->setPlaceholderText(passwordLabel);
    password_->setAccessibleName(passwordLabel);
    password_->setEchoMode(showPassword_ ? QLineEdit::Normal : QLineEdit::Password);
    eye_->setText(showPassword_ ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    eye_->setToolTip(showPassword_ ? texts.backupPasswordHide() : texts.accountShowPassword());
    passwordRule_->setText(texts.accountPasswordRuleHint());
    passwordRule_->setVisible(step_ == SignInStep::register_ || step_ == SignInStep::reset);
    styleLabel(passwordRule_, theme.text.bodySmall, palette.caption);
    // The casts give the list one element type, since the pointers have different classes. Locking
    // the fields while busy keeps what is on screen equal to the values that submit() copied for
    // the running action.
    for (QWidget* field : {static_cast<QWidget*>(email_), static_cast<QWidget*>(code_),
                           static_cast<QWidget*>(password_), static_cast<QWidget*>(eye_)})
        field->setEnabled(!busy_);

    error_->setVisible(message_.has_value());
    error_->setText(message_.value_or(QString()));
    styleLabel(error_, theme.text.bodyMedium, theme.scheme.error);

    switch (step_) {
    case SignInStep::signIn:
        submit_->setText(texts.accountSignInButton());
        break;
    case SignInStep::register_:
        submit_->setText(texts.accountCreate());
        break;
    case SignInStep::verify:
        submit_->setText(texts.accountConfirm());
        break;
    case SignInStep::forgot:
        submit_->setText(texts.accountSendCode());
        break;
    case SignInStep::reset:
        submit_->setText(texts.save());
        break;
    }
    submit_->setEnabled(!busy_);
    // While busy the ring takes the label's place.
    if (busy_) {
        // This overwrites the label set just above; the first refresh() after busy_ is false puts
        // it back.
        submit_->setText(QString());
        ring_->setColor(theme.scheme.onPrimary);
        // The ring is in no layout, so it is centred by hand at each refresh. In a button of 300
        // by 44 it goes to 141, 13.
        ring_->move((submit_->width() - ring_->width()) / 2, (submit_->height() - ring_->height()) / 2);
    }
    // Showing and hiding also starts and stops the ring's timer, through its show and hide events.
    ring_->setVisible(busy_);

    const QStringList labels{texts.accountNoAccountCreateOne(), texts.accountForgotPasswordLink(),
                             texts.accountHaveAccountSignIn(), texts.accountSendAnotherCode(),
                             texts.accountBackToSignIn()};
    // The step's enum value picks the row, so the rows must follow the order of SignInStep; the
    // columns follow labels. The row for forgot, for example, shows only the fifth link, back to
    // sign-in.
    const bool shown[][5] = {
        {true, true, false, false, false},  // signIn
        {false, false, true, false, false}, // register
        {false, false, false, true, true},  // verify
        {false, false, false, false, true}, // forgot
        {false, false, false, true, true},  // reset
    };
    for (int i = 0; i < footer_.size(); ++i) {
        footer_[i]->setText(labels[i]);
        footer_[i]->setVisible(shown[static_cast<int>(step_)][i]);
        footer_[i]->setEnabled(!busy_);
    }
}

// Moves to another step and drops what belonged to the old one: the message and the code. The
// e-mail stays, because verify and reset still need it, and so does the password, which verify
// sends along with the code. A caller that wants a message in the new step must set it after this
// call.
void SignInForm::setSignInStep(SignInStep step)
{
    step_ = step;
    message_.reset();
    code_->clear();
    // Reset asks for a new password, so the one typed for signing in must not be left there as its
    // value.
    if (step == SignInStep::reset)
        password_->clear();
    refresh();
}

void SignInForm::setMessage(std::optional<QString> message)
{
    message_ = std::move(message);
    refresh();
}

void SignInForm::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

void SignInForm::note(const QString& text)
{
    showAppMessage(&container_, this, text, 4000);
}

// Wraps an action in the busy state and turns an exception that escapes it into a report and a
// general message. Expected failures, such as a wrong password, do not come this way: the actions
// show those themselves. While one action is running, a further call returns without doing
// anything.
QCoro::Task<> SignInForm::runSignInAction(std::function<QCoro::Task<>()> action)
{
    if (busy_)
        co_return;
    QPointer<SignInForm> self = this;
    // The reporter and the step are fetched before the first await, so that an error can still be
    // reported when the form is gone by then.
    const std::shared_ptr<const ErrorReporter> reporter = container_.read(errorReporterProvider);
    SignInStep step = step_;
    // Set directly rather than through setBusy(), since the refresh in setMessage() shows both
    // changes at once.
    busy_ = true;
    setMessage(std::nullopt);
    std::exception_ptr error;
    try {
        // The action is a by-value parameter and so lives in this coroutine's frame; its captures
        // last until the awaited task has ended.
        auto running = action();
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The action may have changed the step, so a living form gives the current one; otherwise
        // the step from the start is reported.
        if (self)
            step = step_;
        reporter->reportError(error, QString(), QStringLiteral("account_") + signInStepName(step));
        // Assigned without a refresh, because setBusy(false) below does it. The user reads a
        // general text, while the details go to the reporter.
        if (self)
            message_ = signInErrorText(appTextsOrEnglish(this), AccountFailure::unavailable);
    }
    if (self)
        setBusy(false);
}

// Copies the fields and starts the action for the current step. Only an empty address is refused
// here, in all five steps, since each of them works with the e-mail; a malformed one is passed on
// as it is.
void SignInForm::submit()
{
    if (busy_)
        return;
    const QString email = email_->text().trimmed();
    if (email.isEmpty()) {
        setMessage(signInErrorText(appTextsOrEnglish(this), AccountFailure::invalidEmail));
        return;
    }
    const SignInStep step = step_;
    // Not trimmed, unlike the e-mail and the code, because spaces at the ends can be part of a
    // password.
    const QString password = password_->text();
    const QString code = code_->text().trimmed();
    detach(runSignInAction([this, step, email, password, code] { return submitStep(step, email, password, code); }));
}

// Signing in and verifying can both meet the device limit, so they go through signInLoop. The
// other three steps make a single client call, then show its failure or move on: register to
// verify, forgot to reset, and reset back to signIn.
QCoro::Task<> SignInForm::submitStep(SignInStep step, QString email, QString password, QString code)
{
    // Taken before the first await. After each one it tells whether the form still exists, and
    // when it does not, no member may be touched.
    QPointer<SignInForm> self = this;
    const std::shared_ptr<AccountService> client = client_;
    switch (step) {
    case SignInStep::signIn: {
        // The lambda makes a new request for each try. Its argument is empty at first and later
        // holds the id of the device to replace.
        auto looping = signInLoop(
            [client, email, password](std::optional<QString> replace) {
                return client->signInWithEmail(email, password, std::move(replace));
            },
            email);
        co_await std::move(looping);
        co_return;
    }
    case SignInStep::verify: {
        auto looping = signInLoop(
            [client, email, password, code](std::optional<QString> replace) {
                // The password comes from a field that is hidden in this step and still holds what
                // was typed before.
                return client->verifyEmailCode(email, code, password, std::move(replace));
            },
            email);
        co_await std::move(looping);
        co_return;
    }
    case SignInStep::register_: {
        auto registering = client->registerAccount(email, password);
        const AccountOutcome outcome = co_await std::move(registering);
        if (!self)
            co_return;
        // An outcome with a value is a failure; an empty one means success.
        if (outcome)
            setMessage(signInErrorText(appTextsOrEnglish(this), *outcome));
        else
            setSignInStep(SignInStep::verify);
        co_return;
    }
    case SignInStep::forgot: {
        auto asking = client->requestPasswordReset(email);
        const AccountOutcome outcome = co_await std::move(asking);
        if (!self)
            co_return;
        if (outcome)
            setMessage(signInErrorText(appTextsOrEnglish(this), *outcome));
        else
            setSignInStep(SignInStep::reset);
        co_return;
    }
    case SignInStep::reset: {
        auto resetting = client->resetPassword(email, code, password);
        const AccountOutcome outcome = co_await std::move(resetting);
        if (!self)
            co_return;
        if (outcome) {
            setMessage(signInErrorText(appTextsOrEnglish(this), *outcome));
        } else {
            note(appTextsOrEnglish(this).accountPasswordChanged());
            // The new password stays in its field, so the user can sign in with it at once.
            setSignInStep(SignInStep::signIn);
        }
        co_return;
    }
    }
}

// Repeats one kind of sign-in until it succeeds, fails or is given up; only a device choice leads
// to another round. For example, the first call has no device and returns the limit with two
// devices, the user picks the second, and the next call carries its id. If the limit comes back
// again, the question is asked again.
QCoro::Task<> SignInForm::signInLoop(SignInCall call, QString email)
{
    QPointer<SignInForm> self = this;
    const std::shared_ptr<AccountService> client = client_;
    std::optional<QString> replace;
    for (;;) {
        auto calling = call(replace);
        const SignInResult result = co_await std::move(calling);
        if (!self)
            co_return;
        switch (result.kind) {
        case SignInResult::Kind::signedIn:
            note(appTextsOrEnglish(this).accountSignedIn());
            co_return;
        case SignInResult::Kind::deviceLimit: {
            // With no devices there is nothing to choose from, so an error is shown instead of a
            // dialog without rows.
            if (result.devices.isEmpty()) {
                setMessage(signInErrorText(appTextsOrEnglish(this), AccountFailure::unavailable));
                co_return;
            }
            // No request runs while the user is choosing, so the busy state is lifted for the
            // dialog and set again before the next try.
            setBusy(false);
            auto asking = askDeviceToReplace(this, result.devices);
            const std::optional<QString> chosen = co_await std::move(asking);
            // Cancelling ends the sign-in quietly, with no message.
            if (!self || !chosen)
                co_return;
            setBusy(true);
            replace = chosen;
            // This continues the for loop, whereas the break below leaves only the switch and goes
            // on to the handling of failures.
            continue;
        }
        case SignInResult::Kind::failed:
            break;
        }
        if (result.failure == AccountFailure::notVerified) {
            auto resending = client->resendVerificationEmail(email);
            co_await std::move(resending);
            if (!self)
                co_return;
            // The step has to change first, because setSignInStep() clears the message that the
            // next line sets.
            setSignInStep(SignInStep::verify);
            setMessage(signInErrorText(appTextsOrEnglish(this), AccountFailure::notVerified));
            co_return;
        }
        setMessage(signInErrorText(appTextsOrEnglish(this), result.failure));
        co_return;
    }
}

// Does nothing while another action runs or when there is no Google service.
void SignInForm::signInWithGoogleButton()
{
    if (busy_ || !google_)
        return;
    detach(runSignInAction([this] { return googleSignIn(); }));
}

// Gets an authorization code from the Google service and hands it to signInLoop. The services are
// copied into locals, so they stay alive through the awaits even if the form does not.
QCoro::Task<> SignInForm::googleSignIn()
{
    QPointer<SignInForm> self = this;
    const std::shared_ptr<GoogleSignInService> google = google_;
    const std::shared_ptr<AccountService> client = client_;
    // Only a service that waits for a browser gets the hint to continue there.
    if (google->waitsForBrowser()) {
        waitingForBrowser_ = true;
        refresh();
    }
    std::optional<GoogleAuthCode> code;
    std::exception_ptr error;
    try {
        auto signingIn = google->signIn();
        code = co_await std::move(signingIn);
    } catch (...) {
        // The exception is held back so that the browser hint is removed first; it is then thrown
        // on to runSignInAction, which reports it.
        error = std::current_exception();
    }
    if (self) {
        waitingForBrowser_ = false;
        refresh();
    }
    if (error)
        std::rethrow_exception(error);
    // An empty code ends the action without a message.
    if (!code || !self)
        co_return;
    const GoogleAuthCode handed = *code;
    auto looping =
        signInLoop([client, handed](
                       std::optional<QString> replace) { return client->signInWithGoogle(handed, std::move(replace)); },
                   QString());
    co_await std::move(looping);
}

// Serves the resend link of both steps that ask for a code, verify and reset, and passes the step
// on because each needs a different request.
void SignInForm::resendCode()
{
    if (busy_)
        return;
    const SignInStep step = step_;
    const QString email = email_->text().trimmed();
    detach(runSignInAction([this, step, email] { return resend(step, email); }));
}

QCoro::Task<> SignInForm::resend(SignInStep step, QString email)
{
    QPointer<SignInForm> self = this;
    const std::shared_ptr<AccountService> client = client_;
    // In reset the code belongs to a password reset, so a new one takes another reset request;
    // otherwise the verification e-mail is sent again.
    auto sending =
        step == SignInStep::reset ? client->requestPasswordReset(email) : client->resendVerificationEmail(email);
    const AccountOutcome outcome = co_await std::move(sending);
    if (!self)
        co_return;
    // The step and the typed code stay as they are; only an error or a short note appears.
    if (outcome)
        setMessage(signInErrorText(appTextsOrEnglish(this), *outcome));
    else
        note(appTextsOrEnglish(this).accountNewCodeSent());
}

} // namespace brivane
