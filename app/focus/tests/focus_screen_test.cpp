// The focus screen: the route's subject and task while idle, the layout at 839/840 px, the dial's
// side, the stop action's note, the cycle dots and the study totals' rows.

#include "app/base/app_clock.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/focus/focus_lock.h"
#include "app/focus/focus_screen.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/study_timer_card.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/providers.h"
#include "platform/testing/memory_preferences.h"
#include "platform/testing/test_support.h"
#include "platform/widgets/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace brivane {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::drainEvents;
using testing::spinUntil;

using testing::MemoryPreferences;

TEST(FocusDialSide, FollowsTheScreenHeight)
{
    // The larger dial starts at exactly 900 px: 899 still gives 180, and 900 gives 240.
    EXPECT_EQ(focusDialSide(899), 180);
    EXPECT_EQ(focusDialSide(900), 240);
}

TEST(FocusCycleDots, CompletedFocusPhasesAndTheLongBreak)
{
    FocusCycleDots dots;
    // Two of the four focus phases are done, so two dots are full.
    dots.setValues(4, 2, false, Qt::red);
    EXPECT_EQ(dots.fullDots(), 2);
    // The completed count is already back at 0 in the long break, so the flag has to fill all four
    // dots. The same 0 without the flag, below, is a fresh cycle with none full.
    dots.setValues(4, 0, true, Qt::red); // the long break after the fourth
    EXPECT_EQ(dots.fullDots(), 4);
    dots.setValues(4, 0, false, Qt::red);
    EXPECT_EQ(dots.fullDots(), 0);
}

// Gives each test a container and a parent window carrying the texts, the theme and the snack bar
// host. The screen itself is made by open(), so a test can first store data or put a card in the
// window instead.
class FocusScreenTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        auto clock = now;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
            appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
        });
        // Texts and theme are installed on the window before any child exists, so the widgets made
        // in it later find them. English is fixed because the tests compare whole strings.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(u"en")));
        installAppTheme(&window, lightAppTheme());
        snacks = new SnackBarHost(&window);
    }
    void TearDown() override
    {
        // The screen works on a reference to the container, so it goes first, and the drain runs
        // what is still queued while the container exists. The QPointer is null if the test
        // deleted the screen itself, and deleting null does nothing.
        delete screen;
        drainEvents();
        container.reset();
        DatabaseTest::TearDown();
    }
    void open(std::optional<QString> subject = std::nullopt, std::optional<QString> task = std::nullopt)
    {
        screen = new FocusScreen(*container, subject, task, {}, &window);
        // No layout ties the screen to the window, so both are sized. A width of 1000 is on the
        // two-column side of 840.
        window.resize(1000, 800);
        screen->resize(1000, 800);
        window.show();
        screen->show();
        drainEvents();
    }
    std::shared_ptr<FocusTimerController> timer() { return container->readNotifier(focusTimerProvider); }
    QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name)); }

    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(QDate(2025, 3, 12), QTime(10, 0));
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QPointer<FocusScreen> screen;
    SnackBarHost* snacks = nullptr;
};

TEST_F(FocusScreenTest, TheRoutesChoiceAppliesOnlyWhileIdle)
{
    open(QStringLiteral("s1"), QStringLiteral("t1"));
    // The route's choice reaches the timer some time after the screen is built, so it is waited
    // for.
    ASSERT_TRUE(spinUntil([&] { return container->read(focusTimerProvider).task == QStringLiteral("t1"); }));
    EXPECT_EQ(container->read(focusTimerProvider).subject, QStringLiteral("s1"));
    EXPECT_EQ(container->read(focusTimerProvider).status, FocusStatus::idle);
    // The drop-down's object name carries the chosen subject and task, so finding it shows that
    // the screen was rebuilt for s1 and t1.
    EXPECT_TRUE(screen->findChild<QComboBox*>(QStringLiteral("focus-task-s1-t1")));
    // The first screen must go before open() makes another, because the fixture keeps track of one
    // screen only.
    delete screen;

    await(timer()->startFocusTimer());
    // The route now asks for s2 while a phase for s1 is running. The running phase must keep its
    // subject, or its time would be booked on the wrong one.
    open(QStringLiteral("s2"), std::nullopt);
    drainEvents();
    EXPECT_EQ(container->read(focusTimerProvider).subject, QStringLiteral("s1"));
    EXPECT_EQ(container->read(focusTimerProvider).status, FocusStatus::running);
}

// The task drop-down lists the open tasks (and the chosen one even when done) in the task
// list's order: a set time before none, then priority.
TEST_F(FocusScreenTest, TheTaskListFollowsTheTaskListsOrder)
{
    // All the tasks fall on the same day and share one creation time, so only the set time, the
    // priority and the done flag tell them apart. The id doubles as the title and names the task
    // in the expected list.
    auto task = [](const char* id, QTime time, bool hasTime, TaskPriority priority, bool done = false) {
        PlannerTask t;
        t.id = QString::fromLatin1(id);
        t.title = QString::fromLatin1(id);
        t.dueAt = QDateTime(QDate(2025, 3, 13), time);
        t.dueHasTime = hasTime;
        t.priority = priority;
        t.done = done;
        t.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0));
        return t;
    };
    await(container->read(plannerRepositoryProvider)
              ->insertTasks({task("a-untimed-normal", QTime(0, 0), false, TaskPriority::normal),
                             task("b-untimed-high", QTime(0, 0), false, TaskPriority::high),
                             task("c-at-noon", QTime(12, 0), true, TaskPriority::low),
                             task("d-done", QTime(9, 0), true, TaskPriority::low, true)}));
    open();
    // With no subject and no task chosen, both places in the object name read "null".
    auto* tasks = screen->findChild<QComboBox*>(QStringLiteral("focus-task-null-null"));
    ASSERT_TRUE(tasks);
    // Four entries are the leading one, which belongs to none of these tasks, and the three open
    // tasks. The loop below starts at 1 to skip the leading one.
    ASSERT_TRUE(spinUntil([&] { return tasks->count() == 4; }));
    QStringList entries;
    for (int i = 1; i < tasks->count(); ++i)
        entries << tasks->itemData(i).toString();
    // The noon task comes first despite its low priority, because it has a set time. Of the
    // untimed ones, high goes before normal. The done task is missing, as it is not the chosen
    // one.
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("c-at-noon"), QStringLiteral("b-untimed-high"),
                           QStringLiteral("a-untimed-normal")}));
}

TEST_F(FocusScreenTest, OneColumnBelow840)
{
    open();
    screen->resize(839, 800);
    drainEvents();
    // The screen's own width decides, not the window's, which stays at 1000 throughout.
    EXPECT_FALSE(screen->twoColumns());
    screen->resize(840, 800);
    drainEvents();
    EXPECT_TRUE(screen->twoColumns());
}

// The durations button is a full-size app bar button with an icon and a name, like the back
// button beside it.
TEST_F(FocusScreenTest, TheDurationsButtonIsAsLargeAsTheBackButtonAndNamed)
{
    open();
    auto* durations = screen->findChild<QWidget*>(QStringLiteral("focusDurationsButton"));
    ASSERT_NE(durations, nullptr);
    // The back button is taken as the first tool button under the same parent, so this lookup
    // depends on the order of the bar's children.
    const QWidget* back = durations->parentWidget()->findChildren<QToolButton*>().value(0);
    ASSERT_NE(back, nullptr);
    EXPECT_GE(durations->height(), 40);
    EXPECT_EQ(durations->size(), back->size());
    EXPECT_FALSE(durations->accessibleName().isEmpty());
    // The tooltip and the accessible name must match, so that a pointer user and a screen reader
    // get the same name for an icon without text.
    EXPECT_EQ(durations->accessibleName(), durations->toolTip());
}

TEST_F(FocusScreenTest, StoppingTellsOfASessionOfAMinuteOrMore)
{
    open();
    ASSERT_TRUE(button("focusStart"));
    button("focusStart")->click();
    ASSERT_TRUE(spinUntil([&] { return container->read(focusTimerProvider).status == FocusStatus::running; }));
    // Pause and stop appear only once the screen has followed the timer's new state, so they are
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return button("focusPause") && button("focusStop"); }));

    *now = now->addSecs(30);
    // 30 seconds are below one minute, so stopping shows no note and saves no session.
    await(screen->stopFromScreen());
    drainEvents();
    EXPECT_FALSE(snacks->isShowing());
    // A list that is still loading reads as empty here too, which is why the events are drained
    // first.
    EXPECT_TRUE(container->read(focusSessionsProvider).valueOr({}).empty());

    await(timer()->startFocusTimer());
    *now = now->addSecs(25 * 60 - 1);
    // 25 * 60 - 1 = 1499 seconds, or 24 min 59 s. The note rounds down to whole minutes, so it
    // says 24 and not 25.
    await(screen->stopFromScreen());
    ASSERT_TRUE(spinUntil([&] { return container->read(focusSessionsProvider).valueOr({}).size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->currentMessage(), u"Session saved: 24 min of study");
}

TEST_F(FocusScreenTest, TheTotalsListTheWeeksSubjectsWithTheirBars)
{
    const auto repository = container->read(plannerRepositoryProvider);
    const Subject maths = await(repository->insertSubject(QStringLiteral("Maths"), 0xff3366cc));
    // The id joins the start time and the subject, so each of the sessions saved here gets its
    // own.
    auto save = [&](QDateTime started, std::chrono::minutes actual, std::optional<QString> subject) {
        FocusSession s;
        s.id = started.toString() + subject.value_or(QString());
        s.startedAt = started;
        s.planned = actual;
        s.actual = actual;
        s.subject = subject;
        await(repository->saveFocusSession(s));
    };
    // The clock stands at Wednesday, 12 March. This Tuesday session counts for the week but not
    // for today.
    save(QDateTime(QDate(2025, 3, 11), QTime(9, 0)), 50min, maths.id);
    const Subject old = await(repository->insertSubject(QStringLiteral("Old"), 0xff999999));
    save(QDateTime(QDate(2025, 3, 12), QTime(8, 0)), 25min, old.id);
    // Last week's time does not count.
    save(QDateTime(QDate(2025, 3, 9), QTime(8, 0)), 90min, maths.id);
    // Deleting the subject leaves its session in place. The 25 minutes stay in the totals and move
    // to the "No subject" row.
    await(repository->deleteSubject(old.id));
    open();
    FocusStatsPanel* stats = screen->statsPanel();
    ASSERT_TRUE(spinUntil([&] { return stats->shownRows().size() == 2; }));
    // A bar is measured against the longest row, not against the total: 50 / 50 = 1.0 for Maths
    // and 25 / 50 = 0.5 for the rest. Against the total of 75 the bars would be about 0.67 and
    // 0.33.
    EXPECT_EQ(stats->shownRows()[0], std::make_pair(QStringLiteral("Maths"), 1.0));
    EXPECT_EQ(stats->shownRows()[1], std::make_pair(QStringLiteral("No subject"), 0.5));
    EXPECT_EQ(stats->todayTotal()->text(), QStringLiteral("25 min"));
    // 50 + 25 = 75 minutes. With last week's 90 included it would be 2 h 45 min.
    EXPECT_EQ(stats->weekTotal()->text(), QStringLiteral("1 h 15 min"));
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(FocusScreenTest, TheTimerCardShowsTheLengthAndTodaysTimeAndStarts)
{
    // The card uses the container by reference, and TearDown knows only the screen. The card is
    // therefore deleted at the end of the test, before the container goes.
    auto* card = new StudyTimerCard(*container, &window);
    window.show();
    card->show();
    drainEvents();
    EXPECT_EQ(card->shownTime()->text(), u"25:00");
    // With nothing studied today and the timer idle, the caption falls back to the phase's name.
    EXPECT_EQ(card->caption()->text(), u"Pomodoro  •");

    FocusSession earlier;
    earlier.id = QStringLiteral("earlier");
    // One hour before 10:00 is still the same day, so the 40 minutes count as today's.
    earlier.startedAt = now->addSecs(-3600);
    earlier.planned = 40min;
    earlier.actual = 40min;
    await(container->read(plannerRepositoryProvider)->saveFocusSession(earlier));
    ASSERT_TRUE(spinUntil([&] { return card->caption()->text() == u"You studied 40 min today"; }));

    // One action serves both ways: it starts an idle timer here and pauses the running one further
    // down.
    await(card->runAction());
    EXPECT_EQ(container->read(focusTimerProvider).status, FocusStatus::running);
    // While the timer runs, the phase's name takes the place of the day's total, although the 40
    // minutes are still stored.
    ASSERT_TRUE(spinUntil([&] { return card->caption()->text() == u"Pomodoro  •"; }));
    EXPECT_EQ(card->actionButton()->toolTip(), u"Pause");
    await(card->runAction());
    EXPECT_EQ(container->read(focusTimerProvider).status, FocusStatus::paused);
    delete card;
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

// Uses two containers in turn. The first has no lock override and shows the row, while the second
// has an unsupported service and must not build it.
TEST_F(FocusScreenTest, TheLockRowShowsOnlyWithASupportedServiceAndTellsItsStatus)
{
    open();
    FocusLockRow* row = screen->timerPanel()->lockRow();
    ASSERT_TRUE(row);
    // isVisibleTo(row) asks whether the label would show if the row did, so the result does not
    // depend on the row's own parents being visible.
    EXPECT_FALSE(row->statusLabel()->isVisibleTo(row));
    FocusSettings settings = container->read(focusSettingsProvider);
    settings.lock = true;
    await(container->readNotifier(focusSettingsProvider)->saveFocusSettings(settings));
    await(timer()->startFocusTimer());
    // Starting the phase only engages the lock. This call takes it to locked, the status whose
    // text is checked below.
    await(container->readNotifier(focusLockStatusProvider)->reapplyFocusLock());
    EXPECT_TRUE(row->statusLabel()->isVisibleTo(row));
    // Only the end of the text is compared, so whatever stands before the message does not matter.
    EXPECT_TRUE(row->statusLabel()->text().endsWith(u"Other apps blocked"));
    // The screen must be gone before the container it refers to is replaced.
    delete screen;

    auto clock = now;
    // The new container shares the database and the preferences, so the saved lock setting is
    // still on. The missing row is therefore due to the service and not to the setting.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(preferences)),
        appClockProvider.overrideWithValue(AppClock([clock] { return *clock; })),
        focusLockServiceProvider.overrideWithValue(
            std::shared_ptr<FocusLockService>(std::make_shared<ChannelFocusLockService>(false))),
    });
    open();
    EXPECT_FALSE(screen->timerPanel()->lockRow());
}

} // namespace
} // namespace brivane
