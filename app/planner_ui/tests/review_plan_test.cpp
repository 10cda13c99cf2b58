// The review plan against a real database: the dialog's answer becomes one batch of tasks tied
// to the exam, a dismissed dialog writes nothing, and a batch that fails leaves no task and no
// note behind.

#include "app/planner_ui/event_detail.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"
#include "platform/widgets/themed_button.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Takes createExamReviewPlan from its dialog to the planner_tasks table, with the clock held at
// this instant. SetUp stores a subject and an exam, and each test then starts the plan, finds the
// dialog it opened, answers or rejects it, and only then awaits the task. That order matters,
// because the plan cannot finish while its dialog still waits for an answer. What was stored is
// read with plain SQL after settleDatabase, and the closing message from the snack bar hosted by
// the test window.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 10)); // a Wednesday

class ReviewPlanTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the container below takes db from it.
        DatabaseTest::SetUp();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{appDatabaseProvider.overrideWithValue(db),
                                  appClockProvider.overrideWithValue(AppClock([] { return kNow; }))});
        repository = container->read(plannerRepositoryProvider);
        window.resize(900, 700);
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        notes = new SnackBarHost(&window);
        // Points the shared messenger at this window's host, so a message from the plan ends up in
        // notes, where a test can read it.
        container->read(scaffoldMessengerProvider)->host = notes;
        window.show();

        // The returned subject carries the id that the exam, and later each task, has to refer to.
        subject = await(repository->insertSubject(QStringLiteral("Maths"), 0xFF3366CCu));
        exam.id = QStringLiteral("exam-1");
        exam.title = QStringLiteral("Calculus");
        exam.kind = CalendarEventKind::exam;
        exam.subjectId = subject.id;
        exam.start = QDateTime(QDate(2025, 3, 15), QTime(9, 0)); // ten days ahead
        exam.end = QDateTime(QDate(2025, 3, 15), QTime(11, 0));
        await(repository->saveEvent(exam));
    }
    void TearDown() override
    {
        // Released from the outside in: the repository, then the container it came from, then the
        // database under both.
        repository.reset();
        container.reset();
        DatabaseTest::TearDown();
    }

    // Waits until a dialog below the window exists and is visible. The outcome of the wait is not
    // passed on: if none was created the result is null, which is why the callers assert on it
    // before use.
    ReviewPlanDialog* openDialog()
    {
        ReviewPlanDialog* found = nullptr;
        spinUntil([&] {
            found = window.findChild<ReviewPlanDialog*>();
            return found && found->isVisible();
        });
        return found;
    }
    // Goes through the button instead of accepting the dialog directly, so the button's connection
    // is tested as well.
    void create(ReviewPlanDialog* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("reviewCreate"))->click(); }
    SqlRows reviewTasks()
    {
        // The tests address these columns by position, for example 3 for priority, 5 for due_at
        // and 6 for created_at, so a new column belongs at the end.
        return query(QStringLiteral("SELECT title, subject_id, event_id, priority, due_has_time, due_at, created_at, "
                                    "done, reminder_minutes FROM planner_tasks ORDER BY created_at"));
    }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<PlannerRepository> repository;
    QWidget window;
    SnackBarHost* notes = nullptr;
    Subject subject;
    PlannerEvent exam;
};

TEST_F(ReviewPlanTest, TopicsBecomeOneBatchOfTasksTiedToTheExam)
{
    auto planning = createExamReviewPlan(&window, container.get(), exam);
    ReviewPlanDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The blank line and the outer spaces do not count, so this text gives two topics.
    dialog->topicsField()->setPlainText(QStringLiteral("Limits\n\n   Derivatives  \n"));
    // Topics settle the number of tasks, so the slider for it goes. isVisibleTo asks for the
    // slider's own state relative to the dialog.
    EXPECT_FALSE(dialog->slider()->isVisibleTo(dialog));
    create(dialog);
    await(std::move(planning));
    settleDatabase();

    const SqlRows rows = reviewTasks();
    ASSERT_EQ(rows.size(), 2);
    // Two dates over ten days: today + 4 and the day before the exam.
    const QDate due[] = {QDate(2025, 3, 9), QDate(2025, 3, 14)};
    const QString titles[] = {QStringLiteral("Review: Limits"), QStringLiteral("Review: Derivatives")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows.at(i, 0).toText(), titles[i]);
        EXPECT_EQ(rows.at(i, 1).toText(), subject.id);
        EXPECT_EQ(rows.at(i, 2).toText(), exam.id);
        EXPECT_EQ(rows.at(i, 3).toText(), u"normal");
        EXPECT_EQ(rows.at(i, 4).toInteger(), 0);
        // The task is due on a day and not at an hour: due_has_time is 0 and due_at holds local
        // midnight of that day, in seconds.
        EXPECT_EQ(rows.at(i, 5).toInteger(), QDateTime(due[i], QTime(0, 0)).toSecsSinceEpoch());
        EXPECT_EQ(rows.at(i, 7).toInteger(), 0);
        EXPECT_TRUE(rows.at(i, 8).isNull());
    }
    // Stored in whole seconds, the plan's tasks still come in the order they were made.
    EXPECT_LT(rows.at(0, 6).toInteger(), rows.at(1, 6).toInteger());
    ASSERT_TRUE(spinUntil([&] { return notes->isShowing(); }));
    // The date named is the due day of the last task, 14 March 2025, which is a Friday.
    EXPECT_EQ(notes->currentMessage(), u"Added 2 review tasks until Fri, Mar 14");
}

TEST_F(ReviewPlanTest, SessionsWithoutTopicsAreNumberedAndSpreadOverTheDays)
{
    auto planning = createExamReviewPlan(&window, container.get(), exam);
    ReviewPlanDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->slider()->maximum(), 10);
    // The test leaves the slider where it starts, so five tasks are expected below.
    EXPECT_EQ(dialog->slider()->value(), 5);
    create(dialog);
    await(std::move(planning));
    settleDatabase();

    const SqlRows rows = reviewTasks();
    ASSERT_EQ(rows.size(), 5);
    // Counted from 5 March these are the 6th, 8th, 10th, 12th and 14th, so the last session again
    // falls on the day before the exam.
    const int offsets[] = {1, 3, 5, 7, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows.at(i, 0).toText(), QString::fromUtf8("Review %1 of 5 · Calculus").arg(i + 1));
        EXPECT_EQ(rows.at(i, 5).toInteger(),
                  QDateTime(kNow.date().addDays(offsets[i]), QTime(0, 0)).toSecsSinceEpoch());
        // The clock stands still, so the five tasks are made at one instant. Their created_at must
        // still differ by whole seconds, or ORDER BY created_at would leave their order open.
        if (i > 0) {
            EXPECT_LT(rows.at(i - 1, 6).toInteger(), rows.at(i, 6).toInteger());
        }
    }
}

// The plan is asked on a card over the dimmed window, as every other dialog, with Create the
// filled button that Enter presses.
TEST_F(ReviewPlanTest, TheDialogIsACardOverTheDimmedWindow)
{
    // Counts visible direct children and leaves out widgets that are windows themselves, such as
    // the dialog, so the layer that dims the window is what raises the number.
    const auto shownOverlays = [&] {
        int count = 0;
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            count += child->isVisible() && !child->isWindow() ? 1 : 0;
        return count;
    };
    // Taken before the plan starts, because the window may already have visible children, such as
    // the snack bar host.
    const int before = shownOverlays();
    auto planning = createExamReviewPlan(&window, container.get(), exam);
    ReviewPlanDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownOverlays(), before + 1) << "the window is dimmed";
    auto* create = dialog->findChild<ThemedButton*>(QStringLiteral("reviewCreate"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->kind(), ThemedButton::Kind::filled);
    EXPECT_TRUE(create->isDefault());
    auto* cancel = dialog->findChild<ThemedButton*>(QStringLiteral("reviewCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->kind(), ThemedButton::Kind::text);
    dialog->reject();
    await(std::move(planning));
    // The dimming has to be gone once the plan's task is done, even though the dialog was
    // rejected.
    EXPECT_EQ(shownOverlays(), before);
}

TEST_F(ReviewPlanTest, DismissedDialogWritesNothing)
{
    auto planning = createExamReviewPlan(&window, container.get(), exam);
    ReviewPlanDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Dismissing is a normal end of the task: nothing is thrown here, unlike after a failed batch.
    await(std::move(planning));
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);
    EXPECT_FALSE(notes->isShowing());
}

TEST_F(ReviewPlanTest, FailedBatchLeavesNoTaskAndNoNote)
{
    // The second task of the batch is refused, after the first one went in.
    exec(QStringLiteral("CREATE TEMP TRIGGER refuse_review BEFORE INSERT ON planner_tasks "
                        "WHEN NEW.title = 'Review: Derivatives' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto planning = createExamReviewPlan(&window, container.get(), exam);
    ReviewPlanDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Both topics are needed: "Limits" passes the trigger and "Derivatives" does not, so a count
    // of 0 below shows that the first insert was undone with the second.
    dialog->topicsField()->setPlainText(QStringLiteral("Limits\nDerivatives"));
    create(dialog);
    // The database error reaches whoever awaits the plan. The test accepts any exception type.
    EXPECT_ANY_THROW(await(std::move(planning)));
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);
    EXPECT_FALSE(notes->isShowing());
}

} // namespace
} // namespace brivane
