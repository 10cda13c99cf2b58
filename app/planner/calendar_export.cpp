#include "app/planner/calendar_export.h"

#include <QStringList>
#include <QTimeZone>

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
    // The limit is in octets of the UTF-8 file; a continuation line's leading space counts too.
    constexpr qsizetype kFirstLine = 75;
    constexpr qsizetype kFurtherLine = 74;
    QString out;
    qsizetype room = kFirstLine;
    qsizetype at = 0;
    while (at < line.size()) {
        const QChar c = line.at(at);
        qsizetype units = 1;
        qsizetype octets = 3; // the rest of the basic plane, and a lone surrogate as its U+FFFD
        if (c.unicode() < 0x80)
            octets = 1;
        else if (c.unicode() < 0x800)
            octets = 2;
        else if (c.isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
            units = 2;
            octets = 4;
        }
        if (octets > room) {
            out += QLatin1String("\r\n ");
            room = kFurtherLine;
        }
        out += QStringView(line).mid(at, units);
        room -= octets;
        at += units;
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
