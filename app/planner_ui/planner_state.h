#pragma once

// What the planner screens keep in memory while the provider container lives: the hub's view,
// the calendar's selected day and grid mode, the task list's subject filter, and the port for
// the notebook folders a subject can be tied to (empty unless start-up fills it). Nothing of
// it is stored: a new start opens the day view on today.

#include "app/base/app_clock.h"
#include "app/planner_ui/planner_values.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/stream_provider.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

enum class PlannerView { day, week, month };
enum class PlannerSection { tasks, exams, timetable };
QString plannerSectionName(PlannerSection section); // "tasks", "exams", "timetable"

struct PlannerCalendarState {
    QDateTime day; // a local midnight
    CalendarMode mode = CalendarMode::month;
    bool operator==(const PlannerCalendarState&) const = default;
};

class PlannerCalendar : public Notifier<PlannerCalendarState> {
public:
    PlannerCalendarState build(Ref& ref) override;
    void selectDay(const QDateTime& day);
    void goToToday();
    void setCalendarMode(CalendarMode mode);
    void moveCalendarPage(int delta);
};
inline const NotifierProvider<PlannerCalendar> plannerCalendarProvider{KeepAlive::yes, "plannerCalendar"};

class PlannerViewState : public Notifier<PlannerView> {
public:
    PlannerView build(Ref&) override { return PlannerView::day; }
    // The week and month views also set the calendar's grid; the day view leaves it.
    void selectView(PlannerView view);
};
inline const NotifierProvider<PlannerViewState> plannerViewProvider{KeepAlive::yes, "plannerView"};

class TaskSubjectFilter : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
    void select(std::optional<QString> subjectId) { setState(std::move(subjectId)); }
};
inline const NotifierProvider<TaskSubjectFilter> taskSubjectFilterProvider{KeepAlive::yes, "taskSubjectFilter"};

// The folders of the notebook library in tree order; none without a library.
inline const StreamProvider<std::vector<FolderOption>> folderOptionsProvider{
    [](Ref&) { return Stream<std::vector<FolderOption>>::value({}); }, KeepAlive::no, "folderOptions"};

} // namespace brivane
