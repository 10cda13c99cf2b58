#pragma once

// The hub's week and month views: the calendar (the six-week month grid or the week time grid)
// with the agenda of the selected day beside it from 900 wide, below the month grid or left out
// beside the week grid when narrower. The grids and the agenda read the planner's live lists.

#include "app/planner/planner_model.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace brivane {

class ProviderContainer;

class MonthDayCell : public QAbstractButton {
    Q_OBJECT
public:
    MonthDayCell(QDateTime day, bool inMonth, bool isToday, bool isSelected, std::vector<EventOccurrence> occurrences,
                 std::function<QColor(const EventOccurrence&)> colorOf, int openTaskCount, QWidget* parent = nullptr);
    QDateTime day() const { return day_; }
    // The chips and "+n" or dots for the height; rebuilt when the height changes.
    QStringList shownTexts() const;
    int dotCount() const { return dots_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QDateTime day_;
    bool inMonth_;
    bool isToday_;
    std::vector<EventOccurrence> occurrences_;
    std::function<QColor(const EventOccurrence&)> colorOf_;
    int openTaskCount_;
    int lines_ = -1;
    int dots_ = 0;
    QWidget* events_ = nullptr;
    QWidget* taskMark_ = nullptr;
};

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(ProviderContainer& scope, QWidget* parent = nullptr);
    QList<MonthDayCell*> cells() const { return cells_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    bool built_ = false;
    void place();

    ProviderContainer& scope_;
    QWidget* header_;
    QList<QWidget*> weekdays_;
    QList<MonthDayCell*> cells_;
};

// Seven day columns from Monday under a header of days, opened at 07:00.
class WeekTimeGrid : public QWidget {
    Q_OBJECT
public:
    explicit WeekTimeGrid(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    bool built_ = false;

    ProviderContainer& scope_;
    QScrollArea* scroll_;
    QWidget* header_ = nullptr;
    bool opened_ = false;
};

class DayAgendaPanel : public QWidget {
    Q_OBJECT
public:
    explicit DayAgendaPanel(ProviderContainer& scope, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    bool built_ = false;

    ProviderContainer& scope_;
    QScrollArea* scroll_;
};

class CalendarAgendaLayout : public QWidget {
    Q_OBJECT
public:
    explicit CalendarAgendaLayout(ProviderContainer& scope, QWidget* parent = nullptr);
    QWidget* calendar() const { return calendar_; }
    QWidget* agenda() const { return agenda_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();

    ProviderContainer& scope_;
    QWidget* calendar_ = nullptr;
    QWidget* agenda_ = nullptr;
    QWidget* divider_ = nullptr;
    bool monthShown_ = true;
};

} // namespace brivane
