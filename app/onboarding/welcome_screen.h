#pragma once

// The welcome tour ("/welcome"; "/welcome?again=1" from settings): a few pages, each with a
// title, a text and the animated demo of one feature, chosen by the student's input mode.
// Skip or the last page's button ends it; on the first run that stores "onboarding.seen".

#include "app/l10n/app_localizations.h"
#include "app/settings/input_setup.h"
#include "app/ui/art/feature_demo.h"

#include "app/ui/translated_screen.h"
#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace brivane {

class ProviderContainer;
class SwipePager;
class ThemedButton;

using WelcomeText = std::function<QString(const AppLocalizations&)>;

struct WelcomePage {
    WelcomeText title;
    WelcomeText body;
    std::optional<OnboardingScene> scene; // none: the opening page with the brand badge
    std::vector<WelcomeText> labels;
};

// 9 pages for keyboard, 11 for pen and touch (write, scribble and ruler after the opening).
std::vector<WelcomePage> welcomePagesFor(InputSetup setup);

// Side by side when wider than 1.3 x the height and lower than 520; else stacked.
bool welcomeSideBySide(QSize space);

class WelcomeScreen : public TranslatedScreen {
    Q_OBJECT
public:
    WelcomeScreen(ProviderContainer& container, bool again, QWidget* parent = nullptr);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int currentIndex() const { return index_; }
    const std::vector<WelcomePage>& pages() const { return pages_; }
    // Slides to the page (at once while motion is reduced); swipes land here too.
    void setCurrentIndex(int index);
    void next();
    SwipePager* pager() const { return pager_; }
    // Skip and the last page's button: stores "onboarding.seen" and goes home (first run), or
    // closes the tour (again).
    QCoro::Task<> finishWelcome();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildPage(int index);
    void retranslate() override;
    void refresh();
    void fitTexts();

    ProviderContainer& container_;
    bool again_;
    bool finishing_ = false;
    std::vector<WelcomePage> pages_;
    int index_ = 0;

    SwipePager* pager_ = nullptr;
    std::vector<QWidget*> textBlocks_;
    std::vector<QLabel*> titles_;
    std::vector<QLabel*> bodies_;
    std::vector<QBoxLayout*> pageLayouts_;
    ThemedButton* skip_ = nullptr;
    QGraphicsOpacityEffect* skipFade_ = nullptr;
    QPropertyAnimation* skipFading_ = nullptr;
    ThemedButton* main_ = nullptr;
    QWidget* dots_ = nullptr;
};

} // namespace brivane
