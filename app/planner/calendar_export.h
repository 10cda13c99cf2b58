#pragma once

// The planner's events as one iCalendar text (RFC 5545) that other calendar programs import.
// Weekly events go out as repetition rules with their skipped days as exceptions; times are
// floating local wall-clock values, only the stamp is UTC. Nothing else of the planner goes out:
// no kinds, reminders or tasks.
//
// The caller is the data export: it passes the repository's events in their order (start, then
// id), a map from subject id to name and the system clock's time, and writes the text as
// "calendar.ics" (UTF-8) only when there is at least one event; with none it writes no file.
//
//   const QString ics = buildCalendarIcs(events, subjectNames, QDateTime::currentDateTime());

#include "app/planner/planner_model.h"

#include <QHash>
#include <QString>

#include <vector>

namespace brivane {

// The whole calendar: every line folded and ended by CR LF, the last one too.
QString buildCalendarIcs(const std::vector<PlannerEvent>& events, const QHash<QString, QString>& subjectNames,
                         const QDateTime& now);
// 20250307T091500: the wall-clock fields of d, the year unpadded.
QString formatIcsDateTime(const QDateTime& d);
// 20250307.
QString formatIcsDate(QDate d);
// A text value with \ ; , escaped and every line break (LF, CR LF, a lone CR) as \n; other
// control characters but TAB are dropped, as the format allows none inside a line.
QString escapeIcsText(const QString& text);
// Lines over 75 octets of UTF-8 cut so that every physical line keeps to 75, each further piece
// on a line that starts with a space (74 octets after it); a cut never parts the octets of one
// character, so a piece ending before a multi-byte character is that much shorter.
QString foldIcsLine(const QString& line);

} // namespace brivane
