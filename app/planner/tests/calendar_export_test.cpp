// The calendar export's exact text: header and footer, timed and all-day dates, weekly rules with
// their exceptions, escaping (line breaks of every kind, control characters dropped), folding at
// 75 octets of UTF-8 without parting a character, and events whose end is not after their start
// still giving a valid file. With BRIVANE_ICS_DIR set, the files are also written there for the
// check with a real iCalendar reader (check_ics_files.py).

#include "app/planner/calendar_export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace brivane {
namespace {

// The result is in the local time zone of the process. The DTSTAMP expected below, 09:00 UTC for
// 10:00, therefore holds only where that zone is one hour ahead of UTC on 7 March 2025.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The id doubles as the title, so an event made with "w" is expected to export as "SUMMARY:w".
PlannerEvent timed(const QString& id, QDateTime start, QDateTime end)
{
    PlannerEvent event;
    event.id = id;
    event.title = id;
    event.start = std::move(start);
    event.end = std::move(end);
    return event;
}

// The last day is inclusive and stored as its own midnight: 7 to 7 March is one whole day with
// start equal to end. A last day before the first is accepted, for the tests of reversed events.
PlannerEvent allDay(const QString& id, QDate first, QDate last)
{
    PlannerEvent event = timed(id, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
    event.allDay = true;
    return event;
}

// 10:00 in Rome on 7 March 2025 is 09:00 UTC.
const QDateTime kNow = at(2025, 3, 7, 10);

// The unfolded lines of one event, between DTSTAMP and END:VEVENT.
QStringList eventLines(const PlannerEvent& event, const QHash<QString, QString>& subjects = {})
{
    // Unfolding has to come before the split, which would otherwise cut a folded line into pieces.
    // The replace works in place, hence the copy: the untouched text is still needed for the
    // malformed message.
    const QString text = buildCalendarIcs({event}, subjects, kNow);
    QStringList lines = QString(text).replace(QStringLiteral("\r\n "), QString()).split(QStringLiteral("\r\n"));
    // The DTSTAMP line follows from kNow, so changing kNow means changing this text too. A missing
    // END:VEVENT gives -1, which is below any valid begin, so the one test below covers it. The
    // malformed result then fails the caller's comparison and shows the whole file.
    const qsizetype begin = lines.indexOf(QStringLiteral("DTSTAMP:20250307T090000Z"));
    const qsizetype end = lines.indexOf(QStringLiteral("END:VEVENT"));
    if (begin < 0 || end < begin)
        return {QStringLiteral("malformed: ") + text};
    // Both markers are left out: with DTSTAMP at index 6 and END:VEVENT at 11, mid(7, 4) returns
    // the four lines between them.
    return lines.mid(begin + 1, end - begin - 1);
}

// The string of the emoji U+1F600 (two UTF-16 units).
QString emoji()
{
    return QString::fromUcs4(U"\U0001F600");
}

// 200 units of title with an emoji straddling the first cut of its SUMMARY line (which begins
// with the 8 octets "SUMMARY:") and another inside the second piece.
QString longTitle()
{
    // The parts make 65 + 2 + 71 + 2 + 60 = 200 units. "SUMMARY:" and the 65 letters take 73
    // octets, so the emoji's four would reach 77 and the whole character moves to the next line.
    return QString(65, QLatin1Char('a')) + emoji() + QString(71, QLatin1Char('b')) + emoji() +
        QString(60, QLatin1Char('c'));
}

// The events that check_ics_files.py reads back with a real parser.
std::vector<PlannerEvent> readerEvents()
{
    std::vector<PlannerEvent> events;
    PlannerEvent seminar = timed("timed", at(2025, 3, 7, 9, 15), at(2025, 3, 7, 10, 45));
    seminar.title = QStringLiteral("Statistics, part 2; room B");
    // This id needs an entry in the subject map given to buildCalendarIcs, or the title is
    // exported without a subject name.
    seminar.subjectId = QStringLiteral("s1");
    events.push_back(seminar);
    events.push_back(allDay("allday", QDate(2025, 12, 31), QDate(2026, 1, 1)));
    PlannerEvent lecture = timed("weekly", at(2025, 3, 3, 9, 15), at(2025, 3, 3, 11));
    lecture.repeatWeekly = true;
    lecture.repeatUntil = at(2025, 6, 30);
    // Both days are Mondays, like the start on 3 March, so each one removes a real occurrence of
    // the series.
    lecture.skippedDays = DateSet{QDate(2025, 3, 10), QDate(2025, 4, 21)};
    // (No typed "\n" here: the reader's unescaping turns it into a break; the exact-text test
    // covers it.)
    lecture.notes = QStringLiteral("Line one\r\nline two\rline three\nback\\slash\x01\x1f\tend");
    lecture.location = QStringLiteral("Aula 3, first floor");
    events.push_back(lecture);
    PlannerEvent lab = allDay("weeklyday", QDate(2025, 3, 4), QDate(2025, 3, 4));
    lab.repeatWeekly = true;
    // An all-day rule is written with the date alone, so the 15:00 has no effect. 27 May is a
    // Tuesday like the start, which makes it the last occurrence.
    lab.repeatUntil = at(2025, 5, 27, 15);
    lab.skippedDays = DateSet{QDate(2025, 4, 1)};
    events.push_back(lab);
    PlannerEvent marathon = timed("long", at(2025, 3, 8, 8), at(2025, 3, 8, 9));
    marathon.title = longTitle();
    events.push_back(marathon);
    // The last two events do not end after they start. The timed one is exported without a DTEND,
    // the all-day one as the single day 12 March.
    events.push_back(timed("moment", at(2025, 3, 9, 23, 59), at(2025, 3, 9, 23, 59)));
    events.push_back(allDay("backwards", QDate(2025, 3, 12), QDate(2025, 3, 10)));
    return events;
}

TEST(CalendarExport, NoEventsIsTheFrameAlone)
{
    // Every line ends in CRLF, the last one too.
    EXPECT_EQ(buildCalendarIcs({}, {}, kNow),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pellucor//Brivane//IT\r\n"
              "CALSCALE:GREGORIAN\r\nEND:VCALENDAR\r\n");
}

TEST(CalendarExport, OneTimedEventWholeText)
{
    // The whole file is compared here, which fixes the order of the lines and the UID, neither of
    // which eventLines would show for the part before DTSTAMP.
    PlannerEvent seminar = timed("e-1", at(2025, 3, 7, 9, 15), at(2025, 3, 7, 10, 45));
    seminar.title = QStringLiteral("Seminar");
    seminar.subjectId = QStringLiteral("s1");
    seminar.location = QString(); // empty: left out
    seminar.notes = QStringLiteral("Bring notes");
    seminar.reminderMinutes = 30;                      // not exported
    seminar.skippedDays = DateSet{QDate(2025, 3, 14)}; // not weekly: not exported
    EXPECT_EQ(buildCalendarIcs({seminar}, {{QStringLiteral("s1"), QStringLiteral("Maths")}}, kNow),
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pellucor//Brivane//IT\r\nCALSCALE:GREGORIAN\r\n"
              "BEGIN:VEVENT\r\nUID:e-1@brivane\r\nDTSTAMP:20250307T090000Z\r\n"
              "DTSTART:20250307T091500\r\nDTEND:20250307T104500\r\n"
              "SUMMARY:Seminar \u00B7 Maths\r\nDESCRIPTION:Bring notes\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(CalendarExport, DatesRulesAndExceptions)
{
    PlannerEvent weeklyUntil = timed("w", at(2025, 3, 3, 9, 15), at(2025, 3, 3, 11));
    weeklyUntil.repeatWeekly = true;
    // The rule has to run to the end of this day: the series starts at 09:15, so an UNTIL of 08:00
    // would lose the occurrence on 30 June. Hence the expected 235959.
    weeklyUntil.repeatUntil = at(2025, 6, 30, 8);
    // The later day is given first and is expected first in the EXDATE lines: the export keeps the
    // order of the set and does not sort.
    weeklyUntil.skippedDays = DateSet{QDate(2025, 3, 17), QDate(2025, 3, 10)};
    // Copied after the rule is set, so that it differs from weeklyUntil only in having no end and
    // no skipped days.
    PlannerEvent weekly = weeklyUntil;
    weekly.repeatUntil.reset();
    weekly.skippedDays = {};
    PlannerEvent weeklyAllDay = allDay("w", QDate(2025, 3, 4), QDate(2025, 3, 5));
    weeklyAllDay.repeatWeekly = true;
    weeklyAllDay.repeatUntil = at(2025, 5, 27, 15);
    weeklyAllDay.skippedDays = DateSet{QDate(2025, 4, 1)};
    PlannerEvent onStart = timed("w", at(2025, 3, 3, 9, 15), at(2025, 3, 3, 11));
    onStart.start = onStart.start.addSecs(30); // EXDATE takes hour and minute only

    // The full list of lines is compared, so an extra line fails as well as a missing one. An
    // all-day DTEND is the day after the last: 1 January gives 20260102. An all-day end before the
    // start counts as the first day alone, so 12 to 10 March gives 20250313. A timed end that is
    // not after the start leaves DTEND out.
    struct Case {
        const char* name;
        PlannerEvent event;
        QStringList lines;
    } cases[] = {
        {"all-day one day",
         allDay("w", QDate(2025, 3, 7), QDate(2025, 3, 7)),
         {"DTSTART;VALUE=DATE:20250307", "DTEND;VALUE=DATE:20250308", "SUMMARY:w"}},
        {"all-day over new year",
         allDay("w", QDate(2025, 12, 31), QDate(2026, 1, 1)),
         {"DTSTART;VALUE=DATE:20251231", "DTEND;VALUE=DATE:20260102", "SUMMARY:w"}},
        {"all-day ending before it starts",
         allDay("w", QDate(2025, 3, 12), QDate(2025, 3, 10)),
         {"DTSTART;VALUE=DATE:20250312", "DTEND;VALUE=DATE:20250313", "SUMMARY:w"}},
        {"timed 23:59-23:59",
         timed("w", at(2025, 3, 9, 23, 59), at(2025, 3, 9, 23, 59)),
         {"DTSTART:20250309T235900", "SUMMARY:w"}},
        {"timed ending before it starts",
         timed("w", at(2025, 3, 9, 10), at(2025, 3, 9, 9)),
         {"DTSTART:20250309T100000", "SUMMARY:w"}},
        {"timed over midnight",
         timed("w", at(2025, 3, 9, 23), at(2025, 3, 10, 1)),
         {"DTSTART:20250309T230000", "DTEND:20250310T010000", "SUMMARY:w"}},
        {"weekly until, skipped days in their order",
         weeklyUntil,
         {"DTSTART:20250303T091500", "DTEND:20250303T110000", "SUMMARY:w", "RRULE:FREQ=WEEKLY;UNTIL=20250630T235959",
          "EXDATE:20250317T091500", "EXDATE:20250310T091500"}},
        {"weekly for ever",
         weekly,
         {"DTSTART:20250303T091500", "DTEND:20250303T110000", "SUMMARY:w", "RRULE:FREQ=WEEKLY"}},
        {"weekly all-day",
         weeklyAllDay,
         {"DTSTART;VALUE=DATE:20250304", "DTEND;VALUE=DATE:20250306", "SUMMARY:w", "RRULE:FREQ=WEEKLY;UNTIL=20250527",
          "EXDATE;VALUE=DATE:20250401"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventLines(c.event), c.lines) << c.name;

    onStart.repeatWeekly = true;
    onStart.skippedDays = DateSet{QDate(2025, 3, 10)};
    EXPECT_TRUE(eventLines(onStart).contains("EXDATE:20250310T091500"));
    // A subject the map does not know leaves the title alone.
    PlannerEvent unknown = timed("w", at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    unknown.subjectId = QStringLiteral("gone");
    // contains matches a whole line, not a part of one, so "SUMMARY:w" with a subject name behind
    // it would not pass.
    EXPECT_TRUE(eventLines(unknown, {{QStringLiteral("s1"), QStringLiteral("Maths")}}).contains("SUMMARY:w"));
    // An empty title is still written.
    unknown.title.clear();
    EXPECT_TRUE(eventLines(unknown).contains("SUMMARY:"));
}

TEST(CalendarExport, TextValuesAreEscaped)
{
    // A CRLF is one break, a lone CR or LF is one each, and two LFs stay two. Of the control
    // characters only the tab survives. In these literals a \x escape runs on while hex digits
    // follow, so the character after it must not be 0-9 or a-f.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("Statistics, part 2; room B"), QStringLiteral("Statistics\\, part 2\\; room B")},
        // The backslash is doubled first, so a typed "\n" and a real break stay apart.
        {QStringLiteral("a\\nb\nc"), QStringLiteral("a\\\\nb\\nc")},
        {QStringLiteral("one\r\ntwo\rthree\n\nfour"), QStringLiteral("one\\ntwo\\nthree\\n\\nfour")},
        {QStringLiteral("end\r"), QStringLiteral("end\\n")},
        {QStringLiteral("tab\there\x01\x07\x1b\x1f\x7f!"), QStringLiteral("tab\there!")},
        {QStringLiteral("Citt\u00E0 \u00B7 ") + emoji(), QStringLiteral("Citt\u00E0 \u00B7 ") + emoji()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeIcsText(c.in), c.out) << c.in.toStdString();

    PlannerEvent event = timed("e", at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    event.title = QStringLiteral("a,b");
    event.location = QStringLiteral("x;y");
    event.notes = QStringLiteral("first\r\nsecond");
    // The mid(2) skips DTSTART and DTEND. The map has a key equal to the event's own id, yet no
    // subject name appears: the lookup goes by subjectId, which is still unset here.
    EXPECT_EQ(eventLines(event, {{QStringLiteral("e"), QStringLiteral("Law, civil")}}).mid(2),
              (QStringList{"SUMMARY:a\\,b", "LOCATION:x\\;y", "DESCRIPTION:first\\nsecond"}));
    event.subjectId = QStringLiteral("e");
    // The subject name is escaped like the title, while the separator between them stays as it is.
    EXPECT_EQ(eventLines(event, {{QStringLiteral("e"), QStringLiteral("Law, civil")}}).at(2),
              "SUMMARY:a\\,b \u00B7 Law\\, civil");
}

TEST(CalendarExport, LinesFoldAt75OctetsKeepingCharactersWhole)
{
    const auto x = [](int n) { return QString(n, QLatin1Char('x')); };
    const auto repeat = [](const QString& piece, int n) { return piece.repeated(n); };
    const QString e2 = QStringLiteral("\u00E9"); // two octets
    const QString e3 = QStringLiteral("\u20AC"); // three
    const QString e4 = emoji();                  // four, and two UTF-16 units
    // Half of a surrogate pair has no UTF-8 form of its own, so the octet count must use the three
    // of its replacement: 73 + 3 = 76, one too many.
    const QString lone = QString(QChar(0xD83D)); // written as U+FFFD, three octets
    const QString cut = QStringLiteral("\r\n ");
    // The limit counts UTF-8 octets, and the space that opens a continuation line is one of them,
    // which leaves 74 for text. In the umlaut case "SUMMARY:" is 8 octets and each word with its
    // space 7, so nine words reach 71 and the next three letters, 2 + 1 + 1, fill the line to
    // exactly 75.
    const struct {
        const char* name;
        QString line;
        QString folded;
    } cases[] = {
        {"75 ASCII stay", x(75), x(75)},
        {"76 ASCII", x(76), x(75) + cut + x(1)},
        {"200 ASCII: 75, then 74 after each space", x(200), x(75) + cut + x(74) + cut + x(51)},
        {"two-octet letters filling 74", repeat(e2, 37) + e2, repeat(e2, 37) + cut + e2},
        {"two-octet letters to exactly 75", x(1) + repeat(e2, 37), x(1) + repeat(e2, 37)},
        {"three octets that would reach 76", x(73) + e3, x(73) + cut + e3},
        {"three octets ending at 75", x(72) + e3, x(72) + e3},
        {"an emoji that would reach 76", x(72) + e4 + x(3), x(72) + cut + e4 + x(3)},
        {"an emoji ending at 75", x(71) + e4 + x(3), x(71) + e4 + cut + x(3)},
        {"a continuation line keeps to 74 after its space", x(75) + x(72) + e3 + x(1),
         x(75) + cut + x(72) + cut + e3 + x(1)},
        {"German umlauts", QStringLiteral("SUMMARY:") + repeat(QStringLiteral("\u00DCbung "), 12),
         QStringLiteral("SUMMARY:") + repeat(QStringLiteral("\u00DCbung "), 9) + QStringLiteral("\u00DCbu") + cut +
             QStringLiteral("ng ") + repeat(QStringLiteral("\u00DCbung "), 2)},
        {"a lone surrogate counts as its replacement", x(73) + lone, x(73) + cut + lone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(foldIcsLine(c.line), c.folded) << c.name;
        // This checks the table, not the function: without its cuts an expected text must give
        // back its input, so a typing slip in a row shows up.
        EXPECT_EQ(QString(c.folded).remove(cut), c.line) << c.name;
    }

    // Every physical line of a file with long multi-byte texts keeps to 75 octets, none ends
    // inside a character, and each unfolds to the original.
    PlannerEvent event = timed("e", at(2025, 3, 3, 9), at(2025, 3, 3, 10));
    event.title = longTitle();
    // Guards the helper's length, so that a change there cannot leave a title too short to fold.
    ASSERT_EQ(event.title.size(), 200);
    event.location = repeat(QStringLiteral("H\u00F6rsaal \u03A3 \u6559\u5BA4 "), 12);
    // Each round takes 4 + 2 + 3 = 9 octets, so the text is 270 octets long and has no ASCII
    // character to cut at.
    event.notes = repeat(e4 + e2 + e3, 30);
    const QString text = buildCalendarIcs({event}, {}, kNow);
    // The file ends in CRLF, so the last piece is empty, and back() must not be called on it. The
    // size is taken from the UTF-8 form because QString counts UTF-16 units. A line ending in a
    // high surrogate would mean a cut through an emoji.
    for (const QString& physical : text.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(physical.toUtf8().size(), 75) << physical.toStdString();
        ASSERT_FALSE(!physical.isEmpty() && physical.back().isHighSurrogate()) << physical.toStdString();
    }
    // eventLines unfolds the text, so these checks show that folding lost and added nothing.
    const QStringList lines = eventLines(event);
    EXPECT_TRUE(lines.contains(QStringLiteral("SUMMARY:") + longTitle()));
    EXPECT_TRUE(lines.contains(QStringLiteral("LOCATION:") + *event.location));
    EXPECT_TRUE(lines.contains(QStringLiteral("DESCRIPTION:") + *event.notes));
    EXPECT_TRUE(text.endsWith(QStringLiteral("END:VCALENDAR\r\n")));
}

TEST(CalendarExport, WritesTheFilesForTheReaderCheck)
{
    const QString folder = qEnvironmentVariable("BRIVANE_ICS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BRIVANE_ICS_DIR not set (the CTest entry sets it for the reader check)";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A failed ASSERT leaves this lambda only, not the test, so the second file is still tried
    // when the first one fails.
    const auto write = [&](const QString& name, const QString& text) {
        QFile file(folder + QLatin1Char('/') + name);
        // Opened without the Text flag, which on Windows would turn each LF into CRLF and spoil
        // the line ends already in the text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text.toUtf8()), text.toUtf8().size());
    };
    // The map names s1, the subject of the first event, so the reader also gets a summary with a
    // subject name in it.
    write(QStringLiteral("planner.ics"),
          buildCalendarIcs(readerEvents(), {{QStringLiteral("s1"), QStringLiteral("Maths")}}, kNow));
    write(QStringLiteral("empty.ics"), buildCalendarIcs({}, {}, kNow));
}

} // namespace
} // namespace brivane
