#include "app/planner/calendar_export.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace brivane {

namespace {

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The wall-clock fields, which is what a floating value states.
bool wallClockAfter(const QDateTime& a, const QDateTime& b)
{
    if (a.date() != b.date())
        return a.date() > b.date();
    return a.time() > b.time();
}

void addEventLines(QStringList& lines, const PlannerEvent& event, const QHash<QString, QString>& subjectNames,
                   const QString& stamp)
{
    lines << QStringLiteral("BEGIN:VEVENT");
    lines << QStringLiteral("UID:") + event.id + QStringLiteral("@brivane");
    lines << QStringLiteral("DTSTAMP:") + stamp;
    if (event.allDay) {
        const QDate first = event.start.date();
        QDate endExclusive = event.end.date().addDays(1);
        // The format wants the exclusive end after the start; an end stored before the start
        // would otherwise give an event other calendars refuse.
        if (endExclusive <= first)
            endExclusive = first.addDays(1);
        lines << QStringLiteral("DTSTART;VALUE=DATE:") + formatIcsDate(first);
        lines << QStringLiteral("DTEND;VALUE=DATE:") + formatIcsDate(endExclusive);
    } else {
        lines << QStringLiteral("DTSTART:") + formatIcsDateTime(event.start);
        // An end not after the start (a moment-long event) is not allowed; without DTEND the
        // event lasts no time at all, which is what it says.
        if (wallClockAfter(event.end, event.start))
            lines << QStringLiteral("DTEND:") + formatIcsDateTime(event.end);
    }
    QString summary = event.title;
    if (event.subjectId) {
        const auto subject = subjectNames.constFind(*event.subjectId);
        if (subject != subjectNames.constEnd())
            summary += QStringLiteral(" \u00B7 ") + *subject;
    }
    lines << QStringLiteral("SUMMARY:") + escapeIcsText(summary);
    if (event.location && !event.location->isEmpty())
        lines << QStringLiteral("LOCATION:") + escapeIcsText(*event.location);
    if (event.notes && !event.notes->isEmpty())
        lines << QStringLiteral("DESCRIPTION:") + escapeIcsText(*event.notes);
    if (event.repeatWeekly) {
        QString rule = QStringLiteral("RRULE:FREQ=WEEKLY");
        if (event.repeatUntil) {
            // The last second of that day, the same value type as DTSTART.
            rule += QStringLiteral(";UNTIL=") + formatIcsDate(event.repeatUntil->date());
            if (!event.allDay)
                rule += QStringLiteral("T235959");
        }
        lines << rule;
        const QTime startTime = event.start.time();
        for (const QDate day : event.skippedDays.values()) {
            if (event.allDay)
                lines << QStringLiteral("EXDATE;VALUE=DATE:") + formatIcsDate(day);
            else
                lines << QStringLiteral("EXDATE:") +
                        formatIcsDateTime(QDateTime(day, QTime(startTime.hour(), startTime.minute())));
        }
    }
    lines << QStringLiteral("END:VEVENT");
}

} // namespace

QString formatIcsDate(QDate d)
{
    return QString::number(d.year()) + digits(d.month(), 2) + digits(d.day(), 2);
}

QString formatIcsDateTime(const QDateTime& d)
{
    const QTime time = d.time();
    return formatIcsDate(d.date()) + QLatin1Char('T') + digits(time.hour(), 2) + digits(time.minute(), 2) +
        digits(time.second(), 2);
}

QString escapeIcsText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case ';':
            out += QLatin1String("\\;");
            break;
        case ',':
            out += QLatin1String("\\,");
            break;
        case '\r':
            // CR LF is one break, a lone CR (old Mac text) one too.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += c;
            break;
        default:
            // A raw control character inside a content line splits or breaks it for readers.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                break;
            out += c;
        }
    }
    return out;
}

QString foldIcsLine(const QString& line)
{
    constexpr qsizetype kMaxLine = 75;
    constexpr qsizetype kPiece = 74;
    if (line.size() <= kMaxLine)
        return line;
    QString out;
    out.reserve(line.size() + line.size() / kPiece * 3 + 3);
    qsizetype at = 0;
    while (at < line.size()) {
        qsizetype length = std::min(kPiece, line.size() - at);
        if (at + length < line.size() && line.at(at + length - 1).isHighSurrogate() &&
            line.at(at + length).isLowSurrogate())
            --length;
        if (at > 0)
            out += QLatin1String("\r\n ");
        out += QStringView(line).mid(at, length);
        at += length;
    }
    return out;
}

QString buildCalendarIcs(const std::vector<PlannerEvent>& events, const QHash<QString, QString>& subjectNames,
                         const QDateTime& now)
{
    const QString stamp = formatIcsDateTime(now.toTimeZone(QTimeZone::utc())) + QLatin1Char('Z');
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Pellucor//Brivane//IT"), QStringLiteral("CALSCALE:GREGORIAN")};
    for (const PlannerEvent& event : events)
        addEventLines(lines, event, subjectNames, stamp);
    lines << QStringLiteral("END:VCALENDAR");
    QString text;
    for (const QString& line : lines)
        text += foldIcsLine(line) + QLatin1String("\r\n");
    return text;
}

} // namespace brivane
