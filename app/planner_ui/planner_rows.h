#pragma once

// The list rows the planner's lists share: a task with its done checkbox and one occurrence of
// an event (the compact task row of the dashboard cards is home's, which shows it too). A tap
// runs the given action; a long press or a right click opens the item's actions menu.

#include "app/planner/planner_model.h"
#include "app/planner_ui/planner_item_rows.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;

namespace brivane {

class ProviderContainer;

class TaskRow : public PlannerRowBase {
    Q_OBJECT
public:
    TaskRow(ProviderContainer* scope, const PlannerTask& task, std::function<void()> onTap, QWidget* parent = nullptr);
    QCheckBox* checkbox() const { return check_; }
    QString secondLine() const;
    bool isMarkedOverdue() const { return overdue_; }

private:
    QCheckBox* check_;
    QLabel* second_ = nullptr;
    bool overdue_ = false;
};

class EventOccurrenceRow : public PlannerRowBase {
    Q_OBJECT
public:
    EventOccurrenceRow(ProviderContainer* scope, const EventOccurrence& occurrence, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    QString secondLine() const;

private:
    QLabel* second_;
};

// The tasks as one card group of task rows, in their order; tapping a row opens that task's editor.
QWidget* taskRowsCard(ProviderContainer* scope, const std::vector<PlannerTask>& tasks, QWidget* parent);

// The actions of the rows of planner items outside these screens (home's cards and the day's
// compact rows): a task opens its editor, an occurrence its event; both menus are the items'.
PlannerItemActions plannerItemActions(ProviderContainer* scope);

} // namespace brivane
