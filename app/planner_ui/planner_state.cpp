/*
 * Keeps the planner's selected day, grid mode and view as provider state. Days are cut to local
 * midnight before they are stored, and both paging and the jump to today go through selectDay for
 * that. Choosing a week or month view also writes the calendar's mode.
 */
#include "app/planner_ui/planner_state.h"

namespace brivane {

QString plannerSectionName(PlannerSection section)
{
    switch (section) {
    case PlannerSection::tasks:
        return QStringLiteral("tasks");
    case PlannerSection::exams:
        return QStringLiteral("exams");
    case PlannerSection::timetable:
        return QStringLiteral("timetable");
    }
    return {};
}

PlannerCalendarState PlannerCalendar::build(Ref& ref)
{
    const QDateTime now = ref.read(appClockProvider)();
    return {QDateTime(now.date(), QTime(0, 0)), CalendarMode::month};
}

void PlannerCalendar::selectDay(const QDateTime& day)
{
    setState({QDateTime(day.date(), QTime(0, 0)), state().mode});
}

void PlannerCalendar::goToToday()
{
    selectDay(ref().read(appClockProvider)());
}

void PlannerCalendar::setCalendarMode(CalendarMode mode)
{
    setState({state().day, mode});
}

void PlannerCalendar::moveCalendarPage(int delta)
{
    selectDay(calendarPageDay(state().day, state().mode, delta));
}

void PlannerViewState::selectView(PlannerView view)
{
    setState(view);
    // The view is stored first, so whatever reacts to the mode change already reads the new view.
    if (view == PlannerView::week)
        ref().read(plannerCalendarProvider.notifier())->setCalendarMode(CalendarMode::week);
    else if (view == PlannerView::month)
        ref().read(plannerCalendarProvider.notifier())->setCalendarMode(CalendarMode::month);
}

} // namespace brivane
