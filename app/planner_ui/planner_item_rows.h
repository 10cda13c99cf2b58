#pragma once

// The planner's rows that also stand outside the planner: the compact task row of the dashboard
// cards and the row of the next class, over the row base every planner list row shares (a left
// click taps, a long press or a right click opens the item's actions menu). What a tap and the
// menu open belongs to the planner's screens, which give it through plannerItemActionsProvider.

#include "app/planner/planner_model.h"
#include "platform/providers/provider.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QTimer;

namespace brivane {

class ProviderContainer;

// What a row of a planner item does when tapped and when its menu is asked for; each member
// may be empty (the row then does nothing).
struct PlannerItemActions {
    std::function<void(QWidget* row, const PlannerTask& task)> openTask;
    std::function<void(QWidget* row, const PlannerTask& task)> taskMenu;
    std::function<void(QWidget* row, const EventOccurrence& occurrence)> openOccurrence;
    std::function<void(QWidget* row, const EventOccurrence& occurrence)> occurrenceMenu;
};

inline const Provider<PlannerItemActions> plannerItemActionsProvider{[](Ref&) { return PlannerItemActions(); },
                                                                     KeepAlive::yes, "plannerItemActions"};

// Long press and right click open the menu; a plain click taps.
class PlannerRowBase : public QWidget {
    Q_OBJECT
public:
    explicit PlannerRowBase(QWidget* parent = nullptr);
    std::function<void()> onTap;
    std::function<void()> onMenu;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTimer* longPress_;
    bool longPressed_ = false;
};

// A task's done checkbox: an outline and, once ticked, a fill in the given colour.
void styleTaskCheck(QCheckBox* box, QColor color);
// Ticking the box sets the task done (and stamps the time); a failure goes to the reporter.
void connectTaskDone(QCheckBox* box, ProviderContainer* scope, const QString& taskId);

// A task with its checkbox and two lines: the subject and the title, or the title and when it is
// due (red once overdue).
class CompactTaskRow : public PlannerRowBase {
    Q_OBJECT
public:
    CompactTaskRow(ProviderContainer* scope, const PlannerTask& task, QWidget* parent = nullptr);
    QCheckBox* checkbox() const { return check_; }
    QString firstLine() const;
    QString secondLine() const;
    bool isMarkedOverdue() const { return overdue_; }

private:
    QCheckBox* check_;
    QWidget* first_;
    QWidget* second_ = nullptr;
    bool overdue_ = false;
};

// One class occurrence on a card: an accent bar, the class tile, then the title, the times with
// the kind, and the place when there is one.
class NextClassRow : public PlannerRowBase {
    Q_OBJECT
public:
    NextClassRow(ProviderContainer* scope, const EventOccurrence& occurrence, QWidget* parent = nullptr);
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QWidget*> lines_;
};

} // namespace brivane
