/*
 * Checks the values that screens start from: the fields of a new calendar event, summary options
 * read back from stored text, and the study hub's header sizes and action routes. Each test calls
 * the app's functions directly and compares what they return, with no fixture or shared state, so
 * the tests do not depend on each other's order. Sizes are tried on both sides of a limit, so
 * moving a limit in the app means changing both neighbouring checks here.
 */
#include "app/base/feature_start_values.h"
#include "app/planner/event_start_values.h"
#include "app/study/study_hub_pieces.h"

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace brivane;

TEST(EventEditorStart, NewEventsByKindAndTime)
{
    // A fixed day and the `at` helper keep the expected times free of the real clock.
    const QDate today(2026, 4, 14);
    const auto at = [&](int h, int m) { return QDateTime(today, QTime(h, m)); };
    struct Case {
        QDateTime now;
        CalendarEventKind kind;
        bool weekly;
        QTime start;
        QTime end;
        bool allDay;
        bool repeats;
        std::optional<int> reminder;
    };
    // A lecture begins at the next full hour, even when it is exactly 10:00 now, and lasts two
    // hours. From 21:40 that would end at midnight, so the end is held at 23:59. At 23:15 the next
    // hour falls on the next day, so the start stays at 22:00 today. An exam ignores the time of
    // day and the weekly request.
    const Case cases[] = {
        {at(14, 5), CalendarEventKind::exam, true, QTime(9, 0), QTime(12, 0), false, false, 1440},
        {at(21, 40), CalendarEventKind::lecture, false, QTime(22, 0), QTime(23, 59), false, false, std::nullopt},
        {at(23, 15), CalendarEventKind::other, false, QTime(22, 0), QTime(23, 0), false, false, std::nullopt},
        {at(8, 30), CalendarEventKind::deadline, false, QTime(9, 0), QTime(10, 0), true, false, std::nullopt},
        {at(10, 0), CalendarEventKind::lecture, true, QTime(11, 0), QTime(13, 0), false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const EventEditorStart start = newEventStartValues(c.now, std::nullopt, std::nullopt, c.kind, c.weekly);
        EXPECT_EQ(start.start, c.start) << static_cast<int>(c.kind);
        EXPECT_EQ(start.end, c.end) << static_cast<int>(c.kind);
        EXPECT_EQ(start.allDay, c.allDay);
        EXPECT_EQ(start.weeklyRepeat, c.repeats);
        EXPECT_EQ(start.reminderMinutes, c.reminder);
        EXPECT_EQ(start.date, today);
        EXPECT_FALSE(start.editing);
        EXPECT_TRUE(start.title.isEmpty());
    }
    // A date and time passed in win over `now` and over the exam's usual 9:00, while the length of
    // three hours is kept: 15:30 gives 18:30.
    const EventEditorStart given =
        newEventStartValues(at(10, 0), QDate(2026, 5, 1), QTime(15, 30), CalendarEventKind::exam);
    EXPECT_EQ(given.date, QDate(2026, 5, 1));
    EXPECT_EQ(given.start, QTime(15, 30));
    EXPECT_EQ(given.end, QTime(18, 30));
}

TEST(SummaryOptionsStart, StoredTextIsReadLeniently)
{
    EXPECT_EQ(summaryOptionsFromStored(std::nullopt), (SummaryOptions{10, 50}));
    // Out-of-range numbers move to the nearest limit: length 80 becomes 50 and depth 5 becomes 10.
    EXPECT_EQ(summaryOptionsFromStored(QStringLiteral("{\"length\":80,\"depth\":5}")), (SummaryOptions{50, 10}));
    // Each member is judged alone: the quoted length falls back to 10, but the depth of 70 beside
    // it is kept.
    EXPECT_EQ(summaryOptionsFromStored(QStringLiteral("{\"length\":\"20\",\"depth\":70}")), (SummaryOptions{10, 70}));
    // A fraction is not rounded; the length takes its default.
    EXPECT_EQ(summaryOptionsFromStored(QStringLiteral("{\"length\":12.5}")), (SummaryOptions{10, 50}));
    // Any other JSON value gives the defaults, a bare one too.
    for (const char* stored : {"[1,2]", "3", "\"x\"", "null"})
        EXPECT_EQ(summaryOptionsFromStored(QString::fromUtf8(stored), SummaryOptions{20, 30}), (SummaryOptions{10, 50}))
            << stored;
    // Text that does not parse returns the caller's options, whereas the parsed non-objects above
    // discard them.
    for (const char* stored : {"", "{\"length\":20", "1,2"})
        EXPECT_EQ(summaryOptionsFromStored(QString::fromUtf8(stored), SummaryOptions{20, 30}), (SummaryOptions{20, 30}))
            << stored;
    EXPECT_EQ(summaryOptionsFromStored(QStringLiteral("not json"), SummaryOptions{20, 30}), (SummaryOptions{20, 30}))
        << "a text that is not JSON leaves the options as they were";
    EXPECT_EQ(summaryOptionsFromStored(QStringLiteral("{\"length\":20,\"depth\":60}")), (SummaryOptions{20, 60}));
}

TEST(StudyHubPieces, HeaderFitsTheWindowAndActionsLeadToTheirRoutes)
{
    EXPECT_EQ(studyHubHeaderLayout(999).searchPillWidth, 240);
    EXPECT_EQ(studyHubHeaderLayout(1000).searchPillWidth, 330);
    EXPECT_FALSE(studyHubHeaderLayout(399).guideButton);
    EXPECT_TRUE(studyHubHeaderLayout(400).guideButton);
    EXPECT_FALSE(studyHubHeaderLayout(899).deskWidth.has_value());
    // Comparing the optional itself fails plainly when it is empty, with no need to unwrap it
    // first.
    EXPECT_EQ(studyHubHeaderLayout(900).deskWidth, 360);
    EXPECT_EQ(studyHubHeaderLayout(900).minimumHeight, 196);
    EXPECT_EQ(studyHubHeaderLayout(1100).deskWidth, 410);

    const QString routes[] = {QStringLiteral("/study/oral"),
                              QStringLiteral("/study/new?output=conceptMap"),
                              QStringLiteral("/study/new?output=quiz"),
                              QStringLiteral("/study/new?output=summary"),
                              QStringLiteral("/study/new?output=outline"),
                              QStringLiteral("/study/new")};
    // Routes and actions are paired by position, so reordering the actions means reordering this
    // list and the two indexed checks below.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(studyCreateRoute(studyCreateActions()[i]), routes[i]) << i;
    EXPECT_EQ(studyCreateActions()[0].tint, AppTint::rose);
    EXPECT_EQ(studyCreateActions()[5].glyph, 0xE412u);
}
