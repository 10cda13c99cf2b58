#pragma once

// What feature screens start with when they open: the fields of a new or edited planner event
// and the summary options of the study screen read from their stored JSON.

#include <QDate>
#include <QSet>
#include <QString>
#include <QTime>

#include <nlohmann/json.hpp>

#include <optional>

namespace brivane {

enum class CalendarEventKind { exam, lecture, deadline, other };

struct EventEditorStart {
    CalendarEventKind kind = CalendarEventKind::other;
    QString title;
    QString place;
    QString notes;
    QDate date;
    bool allDay = false;
    QTime start;
    QTime end;
    bool weeklyRepeat = false;
    std::optional<int> reminderMinutes;
    bool editing = false;
};

// The time plus minutes, never past 23:59 of the same day.
QTime addMinutesClamped(QTime time, int minutes);

// A new event: the opener's day (else today), its time (else 09:00 for an exam, else the next
// full hour, at most 22:00), an end 180/120/60 minutes later by kind, all-day for deadlines,
// no weekly repeat for exams, a reminder a day before for exams.
EventEditorStart newEventStartValues(const QDateTime& now, std::optional<QDate> day, std::optional<QTime> time,
                                     CalendarEventKind kind = CalendarEventKind::other, bool weeklyRepeat = false);

struct SummaryOptions {
    int length = 10; // 5..50
    int depth = 50;  // 10..100
    bool operator==(const SummaryOptions&) const = default;
};
SummaryOptions clampSummaryOptions(SummaryOptions options);
// An object's integer "length" and "depth" (10 and 50 otherwise), clamped; any other value
// gives the defaults.
SummaryOptions summaryOptionsFromJson(const nlohmann::ordered_json& value);
// The stored text ("study.summary_options"): none or text that is not JSON leaves `current`.
SummaryOptions summaryOptionsFromStored(const std::optional<QString>& text, SummaryOptions current = {});

} // namespace brivane
