// The planner's rows on home's cards: what the compact task row and the next-class row show,
// ticking a task, and the cards that hold them.

#include "app/base/app_clock.h"
#include "app/core/tests/database_fixture.h"
#include "app/home/home_screen.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/planner_item_rows.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The clock every test of the fixture sees. Expected texts such as "Yesterday" or "in 9 days" are
// counted from it, so moving it changes them.
const QDateTime kNow = at(2025, 3, 12, 9); // a Wednesday

// The title is derived from the id, so id "late" shows as "Title late" and a row's text tells
// which task it belongs to.
PlannerTask task(QString id, std::optional<QDateTime> due, std::optional<QString> subject = std::nullopt)
{
    PlannerTask t;
    t.id = id;
    t.title = QStringLiteral("Title ") + id;
    t.createdAt = at(2025, 3, 1, 8);
    t.dueAt = due;
    t.subjectId = subject;
    return t;
}

// Gives each test a database, a container with a fixed clock and a shown window that carries the
// texts and theme. Opening an item or its menu only records the item's id, so tests compare ids
// instead of looking for dialogs.
class HomeRowsTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        PlannerItemActions actions;
        actions.openTask = [this](QWidget*, const PlannerTask& t) { opened << t.id; };
        actions.taskMenu = [this](QWidget*, const PlannerTask& t) { menus << t.id; };
        actions.openOccurrence = [this](QWidget*, const EventOccurrence& o) { opened << o.event.id; };
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            appClockProvider.overrideWithValue(AppClock([] { return kNow; })),
            plannerItemActionsProvider.overrideWithValue(actions),
        });
        // The callbacks do nothing; the subscriptions are there to keep the lists in use while a
        // test reads them from the container.
        subscriptions.push_back(container->listen(
            plannerTasksProvider, [](const auto&, const auto&) {}, true));
        // Held apart from the other subscriptions so that a test can drop this one alone and leave
        // the subjects to the screen.
        subjectsKept.emplace(container->listen(
            subjectsProvider, [](const auto&, const auto&) {}, true));
        subscriptions.push_back(container->listen(
            plannerEventsProvider, [](const auto&, const auto&) {}, true));
        // Texts and theme go on the window before any row or screen is created as its child.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(1200, 900);
        window.show();
        settleDatabase();
    }
    void TearDown() override
    {
        // The order matters: the screen holds a reference to the container, so it goes first, then
        // the subscriptions, then the container, and last the database the container was given. In
        // tests that make no screen the pointer is null and the delete does nothing.
        delete home;
        testing::drainEvents();
        subscriptions.clear();
        subjectsKept.reset();
        container.reset();
        DatabaseTest::TearDown();
    }

    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> subscriptions;
    std::optional<ProviderSubscription> subjectsKept;
    QWidget window;
    // The window is the screen's parent and could delete it too; QPointer turns null when the
    // screen is gone, so TearDown cannot delete it twice.
    QPointer<HomeScreen> home;
    QStringList opened;
    QStringList menus;
};

TEST_F(HomeRowsTest, CompactRowShowsSubjectThenTitleOrTitleThenDue)
{
    // Stored before the rows are built, because a task carries only the subject's id and the row
    // needs its name.
    const Subject maths = await(container->read(plannerRepositoryProvider)->insertSubject("Maths", 0xFF3366CC));
    settleDatabase();
    PlannerTask finished = task(QStringLiteral("done"), at(2025, 3, 11, 9));
    finished.done = true;
    // Task "s" is past due but not marked, since its lines are taken up by subject and title and
    // show no due date. An id that matches no subject falls back to the title, and a done task is
    // not overdue even when its date has passed.
    const struct {
        PlannerTask task;
        QString first, second;
        bool overdue;
    } cases[] = {
        {task(QStringLiteral("s"), at(2025, 3, 11, 9), maths.id), QStringLiteral("Maths"), QStringLiteral("Title s"),
         false},
        {task(QStringLiteral("late"), at(2025, 3, 11, 9)), QStringLiteral("Title late"), QStringLiteral("Yesterday"),
         true},
        {task(QStringLiteral("free"), std::nullopt), QStringLiteral("Title free"), QString(), false},
        {task(QStringLiteral("gone"), std::nullopt, QStringLiteral("deleted-subject")), QStringLiteral("Title gone"),
         QString(), false},
        {finished, QStringLiteral("Title done"), QStringLiteral("Yesterday"), false},
    };
    for (const auto& c : cases) {
        // Lives on the stack with the window as parent: it is destroyed at the end of each round
        // and leaves the window's children, so the window does not delete it again.
        CompactTaskRow row(container.get(), c.task, &window);
        EXPECT_EQ(row.firstLine(), c.first) << c.task.id.toStdString();
        EXPECT_EQ(row.secondLine(), c.second) << c.task.id.toStdString();
        EXPECT_EQ(row.isMarkedOverdue(), c.overdue) << c.task.id.toStdString();
    }
}

TEST_F(HomeRowsTest, NextClassRowHasAPlaceLineOnlyForARealPlace)
{
    PlannerEvent lecture;
    lecture.id = QStringLiteral("l");
    lecture.title = QStringLiteral("Biology");
    lecture.kind = CalendarEventKind::lecture;
    const struct {
        std::optional<QString> location;
        int lines;
    } cases[] = {{std::nullopt, 2}, {QString(), 2}, {QStringLiteral("Room 4"), 3}};
    // An empty location counts as none: both give two lines, and only "Room 4" adds a third.
    for (const auto& c : cases) {
        lecture.location = c.location;
        NextClassRow row(container.get(), EventOccurrence{lecture, at(2025, 3, 12, 10), at(2025, 3, 12, 11, 30)},
                         &window);
        const QStringList lines = row.lines();
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0], QStringLiteral("Biology"));
        // The space before AM is the narrow no-break U+202F; an ordinary space there would fail
        // the comparison.
        EXPECT_EQ(lines[1], QString::fromUtf8("10:00\u202fAM – 11:30\u202fAM · Lecture"));
    }
}

// Counts the layout requests the watched widget and everything inside it receive.
class LayoutRequestCounter : public QObject {
public:
    explicit LayoutRequestCounter(QWidget* watched)
        : watched_(watched)
    {
        // Filtering on the application shows the events of all widgets, including those the screen
        // creates later, which a filter on each existing widget would miss.
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The type check must come before the cast, as an application filter also receives events
        // for objects that are not widgets.
        if (event->type() == QEvent::LayoutRequest && object->isWidgetType() &&
            (object == watched_ || watched_->isAncestorOf(static_cast<QWidget*>(object))))
            ++count;
        // False passes the event on, so counting leaves the layout itself undisturbed.
        return false;
    }

private:
    QWidget* watched_;
};

TEST_F(HomeRowsTest, PlannerListsThatLeaveTheCardsAsTheyAreLayNothingOutAgain)
{
    home = new HomeScreen(*container, &window);
    home->resize(400, 800); // the narrow form, which stacks the cards at their contents' heights
    home->show();
    settleDatabase();
    // The layout requests of the first showing have to be used up before the counter exists, or
    // they would be counted below.
    testing::drainEvents();
    ASSERT_EQ(home->todayTasksText(), QStringLiteral("Nothing to do today."));

    // A task due next week changes the list but not what "To do today" shows.
    LayoutRequestCounter counter(home);
    await(container->read(plannerRepositoryProvider)->insertTasks({task(QStringLiteral("later"), at(2025, 3, 19, 9))}));
    // Waits until the list really holds the new task; otherwise a count of zero could just mean
    // that the change had not arrived yet.
    ASSERT_TRUE(spinUntil([&] { return container->read(plannerTasksProvider).valueOr({}).size() == 1u; }));
    settleDatabase();
    testing::drainEvents();
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(home->todayTasksText(), QStringLiteral("Nothing to do today."));

    // One due today does change it, and the card is laid out for its row.
    await(container->read(plannerRepositoryProvider)->insertTasks({task(QStringLiteral("now"), at(2025, 3, 12, 11))}));
    ASSERT_TRUE(spinUntil([&] { return home->todayTaskRows().size() == 1u; }));
    testing::drainEvents();
    EXPECT_GT(counter.count, 0);
    EXPECT_EQ(home->todayTasksText(), QStringLiteral("Title now"));
}

TEST_F(HomeRowsTest, TodayCardListsThreeRowsThatTapAndTickThemselves)
{
    auto repository = container->read(plannerRepositoryProvider);
    std::vector<PlannerTask> tasks;
    // Spreads the tasks over 10 to 12 March: t3 falls on the 10th, t1 and t4 on the 11th, t2 and
    // t5 on the 12th. With the subject's task that makes six due by today, more than the three the
    // card lists.
    for (int i = 1; i <= 5; ++i)
        tasks.push_back(task(QStringLiteral("t%1").arg(i), at(2025, 3, 10 + i % 3, 8 + i)));
    const Subject maths = await(repository->insertSubject("Maths", 0xFF3366CC));
    // At 7:00 on the 10th it is due before t3 at 11:00, which puts it in the first row.
    tasks.push_back(task(QStringLiteral("maths"), at(2025, 3, 10, 7), maths.id));
    tasks.push_back(task(QStringLiteral("tomorrow"), at(2025, 3, 13, 9)));
    await(repository->insertTasks(tasks));
    settleDatabase();
    // Only the screen keeps the subjects now.
    subjectsKept.reset();
    home = new HomeScreen(*container, &window);
    home->resize(400, 800);
    home->show();
    ASSERT_TRUE(spinUntil([&] { return home->todayTaskRows().size() == 3u; }));
    // The rows can stand before the subjects have loaded, so the names are checked only after
    // this.
    settleDatabase();
    testing::drainEvents();
    const std::vector<CompactTaskRow*> rows = home->todayTaskRows();
    // The earliest task is the subject's: named by it once the subjects have come.
    EXPECT_EQ(rows.front()->firstLine(), QStringLiteral("Maths"));

    auto* card = home->findChild<QAbstractButton*>(QStringLiteral("home-tasks"));
    ASSERT_NE(card, nullptr);
    int cardClicks = 0;
    QObject::connect(card, &QAbstractButton::clicked, [&] { ++cardClicks; });
    // Narrow, the card is as high as its rows need: none is squeezed and the last lies inside it.
    for (const CompactTaskRow* row : rows)
        EXPECT_GE(row->height(), row->minimumSizeHint().height());
    // Mapped into the card's own coordinates, since a row's position is relative to its direct
    // parent.
    const QRect last(rows.back()->mapTo(card, QPoint(0, 0)), rows.back()->size());
    EXPECT_LE(last.bottom(), card->height());

    // A row takes its own tap and right click; the card does not also open the task list.
    const QString first = rows.front()->firstLine();
    // The tap lands on the row and not on its tick box, which is clicked by itself further down.
    QTest::mouseClick(rows.front(), Qt::LeftButton, {}, QPoint(200, 10));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(200, 10));
    // Delivered before the call returns, so the recorded menu can be checked right after; the
    // event stays on the stack, as sendEvent does not take it over.
    QApplication::sendEvent(rows.front(), &menu);
    EXPECT_EQ(cardClicks, 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(menus, opened);
    EXPECT_EQ(opened.front(), QStringLiteral("maths"));

    // Ticking a row sets the task done; the card then lists the next one.
    rows.front()->checkbox()->click();
    // Asks the screen for its rows afresh, as the pointers taken earlier are not to be relied on
    // once the card is refilled. The check for an empty list keeps a moment without rows, whose
    // text lacks the name too, from ending the wait.
    ASSERT_TRUE(spinUntil([&] {
        const auto shown = home->todayTaskRows();
        return !shown.empty() && !home->todayTasksText().contains(first);
    }));
    const auto saved = container->read(plannerTasksProvider).valueOr({});
    const auto done = std::find_if(saved.begin(), saved.end(), [&](const PlannerTask& t) { return t.id == opened[0]; });
    ASSERT_NE(done, saved.end());
    EXPECT_TRUE(done->done);
    EXPECT_TRUE(done->completedAt.has_value());
    // Five of the six due tasks are still open, so the card stays full.
    EXPECT_EQ(home->todayTaskRows().size(), 3u);
}

// A done task's box is filled in its colour with a white tick on it, not a plain square.
TEST(TaskCheckTest, ATickedBoxShowsATick)
{
    QWidget window;
    auto* box = new QCheckBox(&window);
    styleTaskCheck(box, QColor(0x80, 0x80, 0x80));
    window.resize(100, 60);
    window.show();
    testing::drainEvents();
    auto* tick = box->findChild<QWidget*>(QStringLiteral("taskTick"));
    ASSERT_NE(tick, nullptr);
    // The tick is a child widget that exists from the styling on and is merely hidden while the
    // box is unchecked.
    EXPECT_FALSE(tick->isVisible());
    box->setChecked(true);
    testing::drainEvents();
    ASSERT_TRUE(tick->isVisible());
    const QImage image = box->grab().toImage();
    const QRect mark = tick->geometry();
    EXPECT_GE(mark.width(), 14);
    // Points are fractions of the tick's size, so they follow it if it grows: at 14 by 14 this one
    // is 6 across and 9 down, on the stroke, and the next is 10 across and 11 down, beside it. The
    // grey 0x80 has lightness 128, which lies under the 160 allowed there, while white has 255.
    const QColor middle = image.pixelColor(mark.x() + int(mark.width() * 0.43), mark.y() + int(mark.height() * 0.69));
    EXPECT_GT(middle.lightness(), 200) << "the tick is white on the filled box";
    const QColor corner = image.pixelColor(mark.x() + int(mark.width() * 0.75), mark.y() + int(mark.height() * 0.8));
    EXPECT_LT(corner.lightness(), 160) << "the box around it is filled";
    box->setChecked(false);
    // Checked without draining events: unticking has to hide the tick at once.
    EXPECT_FALSE(tick->isVisible());
}

// The reminders sheet lists each reminder at the moment it fires, then says when its item is due
// counted from now, not from that moment.
TEST_F(HomeRowsTest, UpcomingRemindersSayWhenEachItemIsDueFromNow)
{
    auto repository = container->read(plannerRepositoryProvider);
    PlannerEvent exam;
    exam.id = QStringLiteral("exam");
    exam.title = QStringLiteral("Analysis");
    exam.kind = CalendarEventKind::exam;
    exam.start = at(2025, 3, 22, 9);
    exam.end = at(2025, 3, 22, 11);
    // A day ahead, so the reminder fires on 21 March at 9:00, nine days from now, while the exam
    // itself is ten days off.
    exam.reminderMinutes = 24 * 60;
    await(repository->saveEvent(exam));
    PlannerTask sheet = task(QStringLiteral("sheet"), at(2025, 3, 13, 10));
    sheet.title = QStringLiteral("Exercise sheet");
    // Marks the hour as set, which the expected text shows as "10:00 AM"; the reminder fires an
    // hour earlier, at 9:00 on the 13th.
    sheet.dueHasTime = true;
    sheet.reminderMinutes = 60;
    await(repository->insertTasks({sheet}));
    settleDatabase();
    ASSERT_TRUE(spinUntil([&] { return container->read(plannerEventsProvider).valueOr({}).size() == 1u; }));
    home = new HomeScreen(*container, &window);
    home->resize(1200, 900);
    home->show();
    testing::drainEvents();
    home->openUpcomingReminders();
    testing::drainEvents();
    auto* content = window.findChild<QWidget*>(QStringLiteral("upcomingRemindersSheet"));
    ASSERT_NE(content, nullptr);
    QStringList rows;
    // Joins each row's labels into one string, so that the comparison covers the order of the rows
    // as well as their texts.
    for (QWidget* row : content->findChildren<QWidget*>(QStringLiteral("upcomingReminder"))) {
        QStringList lines;
        for (QLabel* label : row->findChildren<QLabel*>())
            lines << label->text();
        rows << lines.join(QStringLiteral(" | "));
    }
    // The sheet's reminder fires first and leads, although the exam was saved before it. The part
    // before the dot is the firing time, the part after it belongs to the item: "in 9 days" stands
    // beside 22 March, not 21 March.
    EXPECT_EQ(rows,
              (QStringList{
                  QStringLiteral("Exercise sheet | tomorrow, 9:00\u202FAM \u00B7 Due: Tomorrow, 10:00\u202FAM"),
                  QStringLiteral("Analysis | in 9 days, 9:00\u202FAM \u00B7 Exam \u00B7 Sat, Mar 22, 9:00\u202FAM"),
              }))
        << rows.join(QLatin1Char('\n')).toStdString();
    // Removes the widget around the content as well, before TearDown deletes the screen that
    // opened it.
    delete content->parentWidget();
}

} // namespace
} // namespace brivane
