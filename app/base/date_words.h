#pragma once

// Words for dates and durations that the planner's screens, the reminders and the search share:
// whether two times fall on one day, a date relative to another ("today",
// "in 3 days"), a date written against a reference and the timer's countdown. Relative words
// count calendar days, so the time of day and daylight-saving changes play no part.

#include <QDateTime>
#include <QString>

#include <chrono>

namespace brivane {

class AppLocalizations;
class DateTexts;

// Same year, month and day.
bool isSameDay(const QDateTime& a, const QDateTime& b);
// "today", "tomorrow", "yesterday", "in N days", "N days ago" (lower case) in the texts' language.
QString relativeDayWord(const AppLocalizations& texts, const QDateTime& date, const QDateTime& reference);
// Within a day of the reference the capitalised relative word, else the short weekday date;
// with the time of day after ", " when asked.
QString formatRelativeDate(const AppLocalizations& texts, const DateTexts& dates, const QDateTime& date,
                           const QDateTime& reference, bool withTime);
// "m:ss", from an hour on "h:mm:ss"; seconds rounded up, so a countdown shows 0:00 only at the end.
QString formatCountdown(std::chrono::milliseconds duration);

} // namespace brivane
