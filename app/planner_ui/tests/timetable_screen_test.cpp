// The timetable screen: which events are current lessons, the days and hours the grid shows,
// the time texts, the list below 600 px and the grid from 600, the overlap layout of a day
// column, and the add cells that open the event editor at their weekday and hour.

#include "app/planner/timetable_saving.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/timetable_screen.h"

#include "app/base/app_clock.h"
#include "app/base/text_helpers.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace brivane {
namespace {

using testing::await;
using testing::drainEvents;
using testing::spinUntil;

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

const QDateTime kNow = at(2025, 3, 5, 14, 10); // a Wednesday

// The id doubles as the title, and the event is a weekly lecture unless the last argument says
// otherwise. No last repeat day is set here; tests that need one add it.
PlannerEvent lesson(const QString& id, QDateTime start, QDateTime end, bool weekly = true)
{
    PlannerEvent e;
    e.id = id;
    e.title = id;
    e.kind = CalendarEventKind::lecture;
    e.start = start;
    e.end = end;
    e.repeatWeekly = weekly;
    return e;
}

QStringList idsOf(const std::vector<TimetableSlot>& list)
{
    QStringList ids;
    for (const TimetableSlot& slot : list)
        ids << slot.event.id;
    return ids;
}

TEST(TimetableValuesTest, CurrentLessons)
{
    PlannerEvent allDay = lesson("allDay", at(2025, 3, 3), at(2025, 3, 3));
    allDay.allDay = true;
    PlannerEvent endedYesterday = lesson("endedYesterday", at(2025, 1, 6, 9), at(2025, 1, 6, 10));
    endedYesterday.repeatUntil = at(2025, 3, 4);
    PlannerEvent endsToday = lesson("endsToday", at(2025, 1, 7, 9), at(2025, 1, 7, 10));
    // The last repeat day is included and compared as a date: midnight of 5 March is before the
    // 14:10 of kNow, yet the lesson is still current. The one ending on 4 March is not.
    endsToday.repeatUntil = at(2025, 3, 5);
    PlannerEvent office = lesson("office", at(2025, 1, 6, 9), at(2025, 1, 6, 10));
    // The kind doesn't matter for a current lesson; a weekly event with times is enough.
    office.kind = CalendarEventKind::other;
    const std::vector<PlannerEvent> events{
        lesson("b", at(2025, 1, 6, 9), at(2025, 1, 6, 10)),
        lesson("once", at(2025, 3, 6, 9), at(2025, 3, 6, 10), false),
        allDay,
        endedYesterday,
        endsToday,
        office,
        lesson("future", at(2026, 1, 5, 8), at(2026, 1, 5, 9)),
        lesson("late", at(2025, 1, 6, 23), at(2025, 1, 7, 1)),
    };
    const std::vector<TimetableSlot> current = currentTimetableSlots(events, kNow);
    // Slots are ordered by weekday and then by start: four Monday lessons at 8:00, 9:00, 9:00 and
    // 23:00, then Tuesday's. A first date in the future doesn't exclude a lesson, while the
    // single, the all-day and the ended event are left out.
    EXPECT_EQ(idsOf(current), (QStringList{"future", "b", "office", "late", "endsToday"}));
    // This lesson runs until 1:00 the next day, so its slot is cut at the end of the day it starts
    // on.
    EXPECT_EQ(current[3].endMinute, 1440);
    EXPECT_EQ(currentTimetableEvents(events, kNow).size(), 5u);
    // Monday to Saturday are shown even though these lessons fall on Monday and Tuesday only.
    // Sunday joins only when it has a lesson, as the next check shows.
    EXPECT_EQ(timetableDays(current), (QList<int>{1, 2, 3, 4, 5, 6}));
    const std::vector<TimetableSlot> withSunday =
        currentTimetableSlots({lesson("sun", at(2025, 3, 9, 9), at(2025, 3, 9, 10))}, kNow);
    EXPECT_EQ(timetableDays(withSunday), (QList<int>{1, 2, 3, 4, 5, 6, 7}));

    const DateTexts dates(QStringLiteral("it"));
    // A QTime can't hold 24:00, so an end of 1440 is written as 23:59.
    EXPECT_EQ(formatSlotTimeRange(dates, current[3]), QStringLiteral("23:00\u201323:59"));
}

TEST(TimetableValuesTest, GridHours)
{
    // Builds slots from bare minute ranges; the weekday and the event are the same in each, so
    // only the minutes can change the result.
    const auto hoursOf = [](std::vector<std::pair<int, int>> ranges) {
        std::vector<TimetableSlot> list;
        for (const auto& [start, end] : ranges)
            list.push_back(TimetableSlot{1, PlannerEvent{}, start, end});
        const TimetableHours hours = timetableHours(list);
        return std::pair{hours.first, hours.last};
    };
    // The grid covers at least 8 to 19 and grows by whole hours: 435 is 7:15, which lowers the
    // first hour to 7, and 1210 is 20:10, which raises the last to 21.
    EXPECT_EQ(hoursOf({{600, 720}}), (std::pair{8, 19}));
    EXPECT_EQ(hoursOf({{435, 500}}), (std::pair{7, 19}));
    EXPECT_EQ(hoursOf({{1150, 1210}}), (std::pair{8, 21}));
    EXPECT_EQ(hoursOf({{0, 1440}}), (std::pair{0, 24}));
}

class TimetableScreenTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the container below is given its database.
        DatabaseTest::SetUp();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{appDatabaseProvider.overrideWithValue(db),
                                  appClockProvider.overrideWithValue(AppClock([] { return kNow; }))});
        repository = container->read(plannerRepositoryProvider);
        // The callbacks do nothing; the subscriptions are held so that both providers have a
        // listener for the whole test, even before a screen exists. Some tests wait for the events
        // through hasEvents before they call show.
        subscriptions.push_back(container->listen(
            plannerEventsProvider, [](const auto&, const auto&) {}, true));
        subscriptions.push_back(container->listen(
            subjectsProvider, [](const auto&, const auto&) {}, true));
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(1000, 800);
        window.show();
    }
    // Takes things down from the outside in. Open dialogs are rejected first, so that a task
    // waiting on one can finish. The screen is deleted before the container it was built with,
    // then the subscriptions and the repository are released, and the base class comes last
    // because the container uses its database.
    void TearDown() override
    {
        for (QDialog* dialog : window.findChildren<QDialog*>())
            dialog->reject();
        spinUntil([&] {
            return pending.empty() || std::all_of(pending.begin(), pending.end(), [](auto& t) { return t.isReady(); });
        });
        pending.clear();
        delete screen;
        subscriptions.clear();
        repository.reset();
        container.reset();
        DatabaseTest::TearDown();
    }
    // Call this once per test: the fixture keeps one pointer, and TearDown deletes only that
    // screen before the container goes.
    TimetableScreen* show(int width)
    {
        screen = new TimetableScreen(*container, &window);
        screen->resize(width, 700);
        screen->show();
        return screen;
    }
    // Waits until exactly this many events are loaded. A provider that has no value yet reads as
    // an empty list, so passing 0 would not prove that loading is done.
    bool hasEvents(size_t n)
    {
        return spinUntil([&] { return container->read(plannerEventsProvider).valueOr({}).size() == n; });
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<PlannerRepository> repository;
    std::vector<ProviderSubscription> subscriptions;
    std::vector<QCoro::Task<>> pending;
    QWidget window;
    TimetableScreen* screen = nullptr;
};

TEST_F(TimetableScreenTest, EmptyThenListBelow600AndGridFrom600)
{
    show(599);
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("empty"); }));
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("timetableAddClass")), nullptr);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("timetableImport")), nullptr);

    await(repository->saveEvent(lesson("Physics", at(2025, 3, 5, 9), at(2025, 3, 5, 11))));
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("list"); }));
    // Monday to Saturday, the days without lessons saying so.
    EXPECT_EQ(screen->content()->findChildren<QLabel*>(QStringLiteral("timetableNoClasses")).size(), 5);
    // The same screen is widened by one pixel, so the form has to change on a resize and not just
    // when the screen is built.
    screen->resize(600, 700);
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("grid"); }));
    EXPECT_EQ(screen->content()->findChildren<TimetableDayColumn*>().size(), 6);
}

TEST_F(TimetableScreenTest, OverlappingLessonsShareTheirColumnAndShortOnesGetHalfAnHour)
{
    await(repository->saveEvent(lesson("a", at(2025, 3, 5, 9), at(2025, 3, 5, 11))));
    await(repository->saveEvent(lesson("b", at(2025, 3, 5, 10), at(2025, 3, 5, 12))));
    await(repository->saveEvent(lesson("c", at(2025, 3, 5, 11), at(2025, 3, 5, 13))));
    await(repository->saveEvent(lesson("short", at(2025, 3, 6, 15), at(2025, 3, 6, 15, 10))));
    // All events are loaded before the screen exists, so its first layout already has the full set
    // of lessons.
    ASSERT_TRUE(hasEvents(4));
    show(1000);
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("grid"); }));
    TimetableDayColumn* wednesday = nullptr;
    TimetableDayColumn* thursday = nullptr;
    for (TimetableDayColumn* column : screen->content()->findChildren<TimetableDayColumn*>()) {
        if (column->weekday() == 3)
            wednesday = column;
        if (column->weekday() == 4)
            thursday = column;
    }
    ASSERT_TRUE(wednesday && thursday);
    // A column has its real width only after the layout has run, and the expected positions below
    // are computed from that width.
    ASSERT_TRUE(spinUntil([&] { return wednesday->width() > 100; }));
    const QList<TimetableLessonBlock*> blocks = wednesday->blocks();
    ASSERT_EQ(blocks.size(), 3);
    // a overlaps b, and b overlaps c, but a and c only touch at 11:00. Two lanes are therefore
    // enough, and c goes back to the left one under a. Each block keeps 2 pixels free on either
    // side of its lane, hence half - 4.
    const int half = wednesday->width() / 2;
    EXPECT_EQ(blocks[0]->geometry().left(), 2);
    EXPECT_EQ(blocks[1]->geometry().left(), half + 2);
    EXPECT_EQ(blocks[2]->geometry().left(), 2);
    EXPECT_NEAR(blocks[0]->width(), half - 4, 1);
    EXPECT_EQ(blocks[0]->geometry().top(), 60); // 9:00 in a grid from 8:00
    // An hour is 60 pixels high, so two hours take 120, less a gap of 2.
    EXPECT_EQ(blocks[0]->height(), 118);
    ASSERT_EQ(thursday->blocks().size(), 1);
    // Ten minutes would be 10 pixels high; the block is laid out as 30 minutes, less the same gap
    // of 2.
    EXPECT_EQ(thursday->blocks()[0]->height(), 28);
}

TEST_F(TimetableScreenTest, AnImportedTimetableShowsItsNewSubjectsColoursAtOnce)
{
    // The lessons and their new subject arrive in one write; the grid must not paint the lessons
    // before it knows their subject.
    show(1000);
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("empty"); }));
    // Chimica is mapped to no existing subject, so the save creates it with the one colour in the
    // list.
    await(saveImportedTimetable(*repository, at(2025, 3, 3), {{3, 540, 660, QStringLiteral("Chimica")}}, {}, {},
                                {{QStringLiteral("Chimica"), std::nullopt}}, std::nullopt, {0xFF2E7D32}));
    // Waits for the block and the subject together, since either one alone would say nothing about
    // the colour.
    ASSERT_TRUE(spinUntil([&] {
        if (screen->shownForm() != QLatin1String("grid"))
            return false;
        const auto blocks = screen->content()->findChildren<TimetableLessonBlock*>();
        return blocks.size() == 1 && container->read(subjectsProvider).valueOr({}).size() == 1;
    }));
    // Lets updates that are still queued run. The blocks are then looked up again, because a
    // rebuild of the grid could have replaced those found while waiting.
    drainEvents();
    const auto blocks = screen->content()->findChildren<TimetableLessonBlock*>();
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_TRUE(blocks[0]->hasSubject());
    EXPECT_EQ(blocks[0]->color(), QColor::fromRgba(0xFF2E7D32));
}

TEST_F(TimetableScreenTest, AnHourCellOpensTheEditorForAWeeklyLectureThere)
{
    // Without a lesson the screen would show its empty form and have no cells to click. This one
    // is on Monday, which leaves Wednesday's column free.
    await(repository->saveEvent(lesson("a", at(2025, 3, 3, 9), at(2025, 3, 3, 10))));
    ASSERT_TRUE(hasEvents(1));
    show(1000);
    ASSERT_TRUE(spinUntil([&] { return screen->shownForm() == QLatin1String("grid"); }));
    TimetableDayColumn* wednesday = nullptr;
    for (TimetableDayColumn* column : screen->content()->findChildren<TimetableDayColumn*>())
        if (column->weekday() == 3)
            wednesday = column;
    ASSERT_TRUE(wednesday);
    // 14:00 is row 6 of a grid from 8:00.
    QTest::mouseClick(wednesday, Qt::LeftButton, {}, QPoint(10, 6 * 60 + 30));
    EventEditorSheet* sheet = nullptr;
    // The editor may open only after the click has returned, so it is searched for until it
    // appears.
    ASSERT_TRUE(spinUntil([&] {
        sheet = window.findChild<EventEditorSheet*>();
        return sheet != nullptr;
    }));
    EXPECT_EQ(sheet->form().kind, CalendarEventKind::lecture);
    EXPECT_TRUE(sheet->form().repeatWeekly);
    EXPECT_EQ(sheet->form().date, QDate(2025, 3, 5));
    // The click is at 390 pixels, half an hour into the row, and the start is still the full hour:
    // 8 + 6 = 14. That 14:00 is already past at 14:10 doesn't move the date to another week.
    EXPECT_EQ(sheet->form().start, QTime(14, 0));
}

} // namespace
} // namespace brivane
