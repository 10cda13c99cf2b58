#pragma once

// The list rows the planner's lists share: a task with its done checkbox, one occurrence of an
// event, and the compact task row of the dashboard cards. A tap runs the given action; a long
// press or a right click opens the item's actions menu.

#include "app/planner/planner_model.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTimer;

namespace brivane {

class ProviderContainer;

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

class CompactTaskRow : public PlannerRowBase {
    Q_OBJECT
public:
    CompactTaskRow(ProviderContainer* scope, const PlannerTask& task, QWidget* parent = nullptr);
    QCheckBox* checkbox() const { return check_; }

private:
    QCheckBox* check_;
};

} // namespace brivane
