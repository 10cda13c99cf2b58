#pragma once

// The first screen of a new student: the age band and, when the build carries a crash reporter
// and the question was never answered, the crash-report consent. Continue stores the answers
// and goes to the start location; a band under 14 shows the under-age page instead, which
// offers to correct the age once the 24-hour wait since the last change has passed.

#include "app/settings/privacy_settings.h"

#include "app/ui/translated_screen.h"
#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QRadioButton;
class QStackedWidget;

namespace brivane {

class LinkText;
class ProviderContainer;
class ThemedButton;

class PrivacySetupScreen : public TranslatedScreen {
    Q_OBJECT
public:
    PrivacySetupScreen(ProviderContainer& container, std::function<QString()> startLocation, QWidget* parent = nullptr);

    bool underAgePageShown() const { return underAge_; }
    bool busy() const { return busy_; }

    // The continue action: stores the band (and the consent) and goes on, or shows the
    // under-age page. Does nothing without a chosen band or while busy.
    QCoro::Task<> confirmPrivacySetup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildUnderAgePage();
    void retranslate() override;
    void refresh();
    void chooseBand(AgeBand band);
    void correctAge();

    ProviderContainer& container_;
    std::function<QString()> startLocation_;
    bool askConsent_ = false;
    bool welcomeSeen_ = false;
    std::optional<AgeBand> band_;
    std::optional<bool> answer_;
    bool underAge_ = false;
    bool busy_ = false;

    QStackedWidget* pages_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* question_ = nullptr;
    QButtonGroup* bands_ = nullptr;
    QRadioButton* bandButtons_[3] = {};
    QWidget* consentBlock_ = nullptr;
    QLabel* consentQuestion_ = nullptr;
    QLabel* consentText_ = nullptr;
    QButtonGroup* answers_ = nullptr;
    QRadioButton* answerButtons_[2] = {};
    ThemedButton* continue_ = nullptr;
    QLabel* returning_ = nullptr;
    QLabel* terms_ = nullptr;
    LinkText* termsLink_ = nullptr;
    QLabel* policy_ = nullptr;
    LinkText* policyLink_ = nullptr;
    QLabel* underAgeTitle_ = nullptr;
    QLabel* underAgeText_ = nullptr;
    ThemedButton* changeAge_ = nullptr;
    QLabel* waitNote_ = nullptr;
};

} // namespace brivane
