#pragma once

// The hub's week and month views: the calendar (the six-week month grid or the week time grid)
// with the agenda of the selected day beside it from 900 wide, below the month grid or left out
// beside the week grid when narrower. The grids and the agenda read the planner's live lists.

#include "app/base/text_helpers.h"
#include "app/planner/planner_model.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace brivane {

struct AppPalette;

// What one build of a calendar view reads: the window's texts and palette, the calendar's day
// and now.
struct CalendarViewInputs {
    const AppLocalizations& texts;
    const AppPalette& palette;
    DateTexts dates;
    QDateTime day;
    QDateTime now;
};

// A calendar view built again whenever a list it watches changes; the first build waits until
// the view is in a window that has texts.
class LiveCalendarView : public QWidget {
    Q_OBJECT
protected:
    LiveCalendarView(ProviderContainer& scope, QWidget* parent);
    template <class... Providers>
    void rebuildOnChangesOf(const Providers&... providers)
    {
        (keepWhileAlive(this, scope_.listen(providers, [this](const auto&, const auto&) { rebuild(); })), ...);
        rebuild();
    }
    void rebuild();
    virtual void build(const CalendarViewInputs& inputs) = 0;
    void showEvent(QShowEvent* event) override;

    ProviderContainer& scope_;

private:
    bool built_ = false;
};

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

class MonthGrid : public LiveCalendarView {
    Q_OBJECT
public:
    explicit MonthGrid(ProviderContainer& scope, QWidget* parent = nullptr);
    QList<MonthDayCell*> cells() const { return cells_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const CalendarViewInputs& inputs) override;
    void place();

    QWidget* header_;
    QList<QWidget*> weekdays_;
    QList<MonthDayCell*> cells_;
};

// Seven day columns from Monday under a header of days and, when the week has any, a row of
// its all-day events; opened at 07:00.
class WeekTimeGrid : public LiveCalendarView {
    Q_OBJECT
public:
    explicit WeekTimeGrid(ProviderContainer& scope, QWidget* parent = nullptr);
    // The all-day row, none for a week without all-day events.
    QWidget* allDayRow() const { return allDay_; }
    // The chip texts of each day's all-day column, Monday first.
    QList<QStringList> allDayTexts() const;

private:
    void build(const CalendarViewInputs& inputs) override;

    QScrollArea* scroll_;
    QWidget* header_ = nullptr;
    QWidget* allDay_ = nullptr;
    QList<QWidget*> allDayColumns_;
    bool opened_ = false;
};

class DayAgendaPanel : public LiveCalendarView {
    Q_OBJECT
public:
    explicit DayAgendaPanel(ProviderContainer& scope, QWidget* parent = nullptr);

private:
    void build(const CalendarViewInputs& inputs) override;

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
