/*
 * Asks for the user's age band and, when needed, for consent to crash reports, and holds users
 * under 14 on a page of their own. Clicks fill band_ and answer_, and refresh derives the visible
 * page and the enabled buttons from them together with underAge_ and busy_. Continue runs
 * confirmPrivacySetup, which stores the band, then the consent, and then either navigates on or
 * switches to the under-age page. From there correctAge leads back to an empty form.
 */
#include "app/onboarding/privacy_setup_screen.h"

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brivane {

namespace {

constexpr int kMaxContentWidth = 560;

QLabel* namedWrappedLabel(const QString& name)
{
    QLabel* label = wrappedLabel();
    label->setObjectName(name);
    return label;
}

} // namespace

PrivacySetupScreen::PrivacySetupScreen(ProviderContainer& container, std::function<QString()> startLocation,
                                       QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , startLocation_(std::move(startLocation))
{
    setObjectName(QStringLiteral("privacySetupScreen"));
    // These are read once and kept for the life of the screen. They must be set before buildForm
    // runs, which uses askConsent_ and welcomeSeen_ to decide what is visible.
    askConsent_ = container_.read(shouldAskCrashReportConsentProvider);
    welcomeSeen_ = container_.read(welcomeSeenProvider);
    // A stored under-14 band opens the screen directly on the under-age page.
    underAge_ = container_.read(ageBandProvider) == AgeBand::under14;

    auto* column = new QWidget;
    column->setMaximumWidth(kMaxContentWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(new AnimatedBrandBadge(56), 0, Qt::AlignLeft);
    columnLayout->addSpacing(16);
    pages_ = new QStackedWidget;
    // The order matters: refresh selects the form as index 0 and the under-age page as index 1.
    pages_->addWidget(buildForm());
    pages_->addWidget(buildUnderAgePage());
    columnLayout->addWidget(pages_);
    columnLayout->addStretch();

    auto* centre = new QWidget;
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addStretch();
    centreLayout->addWidget(column, 100);
    centreLayout->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    setSeeThroughScrollContent(scroll, centre);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    refresh();
}

QWidget* PrivacySetupScreen::buildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    heading_ = namedWrappedLabel(QStringLiteral("privacy-heading"));
    question_ = namedWrappedLabel(QStringLiteral("privacy-age-question"));
    layout->addWidget(heading_);
    layout->addWidget(question_);

    bands_ = new QButtonGroup(form);
    // The button ids 0, 1 and 2 are cast straight to AgeBand, so this order has to be the enum's;
    // retranslate labels the buttons in the same order.
    const char* names[] = {"privacy-age-under14", "privacy-age-minor", "privacy-age-adult"};
    for (int i = 0; i < 3; ++i) {
        bandButtons_[i] = new QRadioButton;
        bandButtons_[i]->setObjectName(QString::fromLatin1(names[i]));
        bands_->addButton(bandButtons_[i], i);
        layout->addWidget(bandButtons_[i]);
    }
    // idClicked follows clicks, not setChecked, so clearing the buttons in correctAge does not
    // come back here as a new choice.
    connect(bands_, &QButtonGroup::idClicked, this, [this](int id) { chooseBand(static_cast<AgeBand>(id)); });

    consentBlock_ = new QWidget;
    auto* consentLayout = new QVBoxLayout(consentBlock_);
    consentLayout->setContentsMargins(0, 12, 0, 0);
    consentLayout->setSpacing(8);
    consentQuestion_ = namedWrappedLabel(QStringLiteral("privacy-crash-question"));
    consentText_ = namedWrappedLabel(QStringLiteral("privacy-crash-text"));
    consentLayout->addWidget(consentQuestion_);
    consentLayout->addWidget(consentText_);
    answers_ = new QButtonGroup(consentBlock_);
    const char* answerNames[] = {"privacy-crash-yes", "privacy-crash-no"};
    for (int i = 0; i < 2; ++i) {
        answerButtons_[i] = new QRadioButton;
        answerButtons_[i]->setObjectName(QString::fromLatin1(answerNames[i]));
        answers_->addButton(answerButtons_[i], i);
        consentLayout->addWidget(answerButtons_[i]);
    }
    connect(answers_, &QButtonGroup::idClicked, this, [this](int id) {
        // Id 0 is the yes button. answer_ is optional, so a no differs from a question not
        // answered yet, and only the latter keeps continue disabled.
        answer_ = id == 0;
        refresh();
    });
    // If consent is not asked, the block stays hidden, answer_ stays empty and refresh does not
    // wait for it.
    consentBlock_->setVisible(askConsent_);
    layout->addWidget(consentBlock_);

    layout->addSpacing(14);
    continue_ = new ThemedButton(QString(), ThemedButton::Kind::filled);
    continue_->setObjectName(QStringLiteral("privacy-setup-continue"));
    // Nobody awaits the task, so the exception that confirmPrivacySetup rethrows ends in this
    // handler and is logged.
    connect(continue_, &QPushButton::clicked, this, [this] {
        runDetached(confirmPrivacySetup(), [](std::exception_ptr error) {
            LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("privacy_setup"));
        });
    });
    layout->addWidget(continue_, 0, Qt::AlignLeft);

    returning_ = namedWrappedLabel(QStringLiteral("privacy-returning"));
    returning_->setVisible(welcomeSeen_);
    layout->addWidget(returning_);
    terms_ = namedWrappedLabel(QStringLiteral("privacy-terms"));
    termsLink_ = new LinkText(QString());
    termsLink_->setObjectName(QStringLiteral("privacy-terms-link"));
    policy_ = namedWrappedLabel(QStringLiteral("privacy-policy"));
    policyLink_ = new LinkText(QString());
    policyLink_->setObjectName(QStringLiteral("privacy-policy-link"));
    layout->addSpacing(8);
    layout->addWidget(terms_);
    layout->addWidget(termsLink_, 0, Qt::AlignLeft);
    layout->addWidget(policy_);
    layout->addWidget(policyLink_, 0, Qt::AlignLeft);
    // Both pages live on the web site; a build without one could only answer a click with
    // "Couldn't open the page", so it offers neither link.
    const bool hasWebsite = !container_.read(websiteHostProvider).isEmpty();
    // The terms sentence stays visible without its link, while the policy sentence disappears
    // together with its own.
    termsLink_->setVisible(hasWebsite);
    policy_->setVisible(hasWebsite);
    policyLink_->setVisible(hasWebsite);
    ProviderContainer* container = &container_;
    // Both links share one handler; `page` is captured by value, so each opens its own page.
    for (auto [button, page] : {std::pair{termsLink_, AppPage::terms}, std::pair{policyLink_, AppPage::privacy}})
        connect(button, &QAbstractButton::clicked, this, [this, container, page] {
            runDetached(openInfoPage(this, container, page), [](std::exception_ptr error) {
                LogOnlyErrorReporter().reportError(error, QString(), QStringLiteral("privacy_setup"));
            });
        });
    return form;
}

QWidget* PrivacySetupScreen::buildUnderAgePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    underAgeTitle_ = namedWrappedLabel(QStringLiteral("privacy-under14-title"));
    underAgeText_ = namedWrappedLabel(QStringLiteral("privacy-under14-text"));
    changeAge_ = new ThemedButton(QString(), ThemedButton::Kind::outlined);
    changeAge_->setObjectName(QStringLiteral("privacy-age-change"));
    connect(changeAge_, &QPushButton::clicked, this, &PrivacySetupScreen::correctAge);
    waitNote_ = namedWrappedLabel(QStringLiteral("privacy-age-wait"));
    layout->addWidget(underAgeTitle_);
    layout->addWidget(underAgeText_);
    layout->addWidget(changeAge_, 0, Qt::AlignLeft);
    layout->addWidget(waitNote_);
    return page;
}

void PrivacySetupScreen::chooseBand(AgeBand band)
{
    band_ = band;
    refresh();
}

// Returns to the form without touching the stored band, which changes only when continue is
// pressed again. An answer about crash reports given earlier is kept.
void PrivacySetupScreen::correctAge()
{
    underAge_ = false;
    band_.reset();
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared. Otherwise the old band would still look chosen although band_
    // is empty, and continue would be disabled for no visible reason.
    bands_->setExclusive(false);
    for (QRadioButton* button : bandButtons_)
        button->setChecked(false);
    bands_->setExclusive(true);
    refresh();
}

// Call this after every change to underAge_, band_, answer_ or busy_.
void PrivacySetupScreen::refresh()
{
    pages_->setCurrentIndex(underAge_ ? 1 : 0);
    // With consent asked, choosing a band alone is not enough: the button waits for a yes or no as
    // well. While a save runs it stays disabled.
    continue_->setEnabled(band_.has_value() && (!askConsent_ || answer_.has_value()) && !busy_);
    if (underAge_) {
        // The notifier decides whether the band may be raised now. If not, the button is disabled
        // and the note about waiting appears; the two states exclude each other.
        const bool mayCorrect = container_.readNotifier(ageBandProvider)->mayRaiseAgeBand(AgeBand::adult);
        changeAge_->setEnabled(mayCorrect);
        waitNote_->setVisible(!mayCorrect);
    }
}

QCoro::Task<> PrivacySetupScreen::confirmPrivacySetup()
{
    // The button state normally prevents both cases, but the method can also be called directly,
    // so it checks again.
    if (!band_ || busy_)
        co_return;
    busy_ = true;
    refresh();
    // Copied before the first wait, because the screen may be destroyed during it and its members
    // must not be read then.
    const AgeBand band = *band_;
    const std::optional<bool> answer = answer_;
    const bool askConsent = askConsent_;
    QPointer<PrivacySetupScreen> self(this);
    // The container outlives every screen it shows: checked through `self` after each step.
    ProviderContainer* container = &container_;
    bool stored = false;
    try {
        auto ageBand = container->readNotifier(ageBandProvider);
        auto setting = ageBand->setAgeBand(band);
        // The result is false if the band was not accepted. That case skips the block below and
        // ends on the under-age page, just as under14 does even when stored.
        stored = co_await std::move(setting);
        if (stored && band != AgeBand::under14) {
            // Consent is written only after an accepted band of 14 or older, so an answer given
            // along with under14 is dropped. It is also skipped if the screen has gone in the
            // meantime.
            if (askConsent && self) {
                auto consent = container->readNotifier(crashReportConsentProvider);
                // A missing answer is stored as a no, so consent is never assumed.
                auto answering = consent->setCrashReportConsent(answer.value_or(false));
                co_await std::move(answering);
            }
            // `self` is tested again because the consent step may have waited too, and
            // startLocation_ is a member of the screen. The start location is worked out only now,
            // after both values are stored.
            if (auto navigator = container->read(navigatorProvider); self && navigator)
                navigator->go(startLocation_());
            co_return;
        }
    } catch (...) {
        // Clearing busy_ enables continue again, so the user can retry with the same answers. The
        // rethrow then passes the error on to whoever started the task.
        if (self) {
            busy_ = false;
            refresh();
        }
        throw;
    }
    // The members below belong to the screen, so they may be touched only if it still exists.
    if (!self)
        co_return;
    underAge_ = true;
    busy_ = false;
    refresh();
}

// The constructor creates the labels and buttons without text; this fills them in and can be
// repeated, since it only overwrites texts and styles and leaves the choices alone.
void PrivacySetupScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts in reach the screen keeps what it shows, and a later call fills it in.
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    heading_->setText(texts->privacySetupTitle());
    styleLabel(heading_, displayTitleStyle(palette, true));
    question_->setText(texts->privacyAgeQuestion());
    styleLabel(question_, labelTextStyle(palette));
    // The index is the button id set in buildForm, so a text in the wrong place would store a
    // different band from the one the user read.
    bandButtons_[0]->setText(texts->privacyAgeUnder14());
    bandButtons_[1]->setText(texts->privacyAge14To17());
    bandButtons_[2]->setText(texts->privacyAge18OrOlder());
    consentQuestion_->setText(texts->privacyCrashReportsQuestion());
    styleLabel(consentQuestion_, labelTextStyle(palette));
    consentText_->setText(texts->privacyCrashReportsExplained());
    styleLabel(consentText_, bodyTextStyle(palette, true));
    // Yes must stay at index 0, as the click handler reads that id as consent.
    answerButtons_[0]->setText(texts->privacyCrashReportsYes());
    answerButtons_[1]->setText(texts->privacyCrashReportsNo());
    for (QRadioButton* button : bandButtons_)
        button->setFont(bodyTextStyle(palette, true).font());
    for (QRadioButton* button : answerButtons_)
        button->setFont(bodyTextStyle(palette, true).font());
    continue_->setText(texts->continueButton());
    returning_->setText(texts->accountPolicyUpdated());
    styleLabel(returning_, smallTextStyle(palette));
    terms_->setText(texts->privacyTermsAccepted());
    styleLabel(terms_, smallTextStyle(palette));
    termsLink_->setText(texts->settingsTermsOfUse());
    // The new text may need a different width, so the layout is told to ask for the size again.
    termsLink_->updateGeometry();
    policy_->setText(texts->privacyPolicyExplainsData());
    styleLabel(policy_, smallTextStyle(palette));
    policyLink_->setText(texts->settingsPrivacyPolicy());
    policyLink_->updateGeometry();
    underAgeTitle_->setText(texts->privacyAgeMinimumTitle());
    styleLabel(underAgeTitle_, displayTitleStyle(palette, true));
    underAgeText_->setText(texts->privacyAgeBlockedBody());
    styleLabel(underAgeText_, bodyTextStyle(palette));
    changeAge_->setText(texts->privacyAgeWrong());
    waitNote_->setText(texts->privacyAgeFixLater());
    styleLabel(waitNote_, smallTextStyle(palette));
}

void PrivacySetupScreen::showEvent(QShowEvent* event)
{
    // Whether the age may be corrected can change while the screen is hidden, so refresh asks
    // again each time it is shown.
    TranslatedScreen::showEvent(event);
    refresh();
}

} // namespace brivane
