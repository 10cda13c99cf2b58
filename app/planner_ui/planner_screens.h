#pragma once

// The planner's pages: the hub at "/planner" (header with the date navigation, the view
// selector and the menu over the body of the day, week or month view), the section pages "/planner/tasks",
// "/planner/exams" and "/planner/timetable" with their add buttons, and the task list that fills the tasks page.

#include "app/planner_ui/planner_state.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace brivane {

class FloatingActionButton;
class PlannerViewSelector;
class ProviderContainer;
class ScreenHeader;
class SteadyWidthButton;

// The section page's add: a task, an exam, or a weekly lecture for the timetable.
QCoro::Task<> addFromPlannerSection(QWidget* context, ProviderContainer* scope, PlannerSection section);
// A new weekly lecture at hour:00 (9 by default) on that weekday of this week, else today.
QCoro::Task<> openLessonEditor(QWidget* context, ProviderContainer* scope, std::optional<int> weekday = std::nullopt,
                               std::optional<int> hour = std::nullopt);

class TasksScreen : public TranslatedScreen {
    Q_OBJECT
public:
    TasksScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    QWidget* listContent() const { return content_; }

private:
    void retranslate() override;
    void rebuild();

    ProviderContainer& scope_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    bool doneExpanded_ = false;
};

class PlannerSectionPage : public TranslatedScreen {
    Q_OBJECT
public:
    PlannerSectionPage(ProviderContainer& scope, PlannerSection section, std::function<void()> back,
                       QWidget* parent = nullptr);
    PlannerSection section() const { return section_; }
    FloatingActionButton* addButton() const { return add_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate() override;
    void placeButton();

    ProviderContainer& scope_;
    PlannerSection section_;
    ScreenHeader* header_;
    QWidget* backButton_;
    FloatingActionButton* add_;
};

class PlannerHubScreen : public TranslatedScreen {
    Q_OBJECT
public:
    explicit PlannerHubScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    bool isWide() const { return wide_; }
    QString dateLabel() const;
    FloatingActionButton* addButton() const { return add_; }
    // The body of the current view.
    QWidget* viewBody() const { return view_; }
    // The hub's menu, built afresh for each opening.
    QMenu* buildMenu();
    static constexpr int kWideFrom = 640;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate() override;
    void refresh();
    void arrange();
    void move(int delta);
    void placeButton();

    ProviderContainer& scope_;
    bool wide_ = true;
    bool oneLine_ = true;
    QWidget* header_;
    QLabel* title_;
    QLabel* subtitle_;
    QWidget* previous_;
    QWidget* next_;
    SteadyWidthButton* date_;
    QString dateLabelsKey_; // the view, form, language and year of the labels the date is as wide as
    PlannerViewSelector* selector_;
    QWidget* menuButton_;
    QWidget* body_;
    QWidget* view_ = nullptr;
    std::optional<PlannerView> shownView_;
    FloatingActionButton* add_;
};

} // namespace brivane
