// The editors driven for real against a temporary database: the event form's save rules and
// skipped days, the deletion of an event with linked tasks, the subject picker's creation flow,
// the subject dialog's folder colours, and the task form's title check.

#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/subjects.h"
#include "app/planner_ui/task_editor.h"

#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/ui/components/color_swatch_picker.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/date_time_pickers.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Builds a local-time QDateTime. Left-out hours and minutes mean midnight, the form in which
// date-only values such as an all-day due date are compared below.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The container's clock returns this fixed moment, so results that depend on "now" can be written
// out: the next full hour is 15:00 and tomorrow is 6 March.
const QDateTime kNow = at(2025, 3, 5, 14, 10); // a Wednesday

// The shown child of that name; rows a form replaced wait hidden for their deletion.
template <class T>
T* shownChild(QWidget* parent, const QString& name)
{
    // isVisibleTo(parent) asks whether the child would show if the parent did, so the answer does
    // not depend on the sheet itself being on screen. Null means no such child, or only hidden
    // ones, and the tests use that to check that an error message has gone.
    for (T* child : parent->findChildren<T*>(name))
        if (child->isVisibleTo(parent))
            return child;
    return nullptr;
}

// Gives each test a fresh database, a provider container on top of it and a shown window that
// serves as parent for the editors. Writes reach the provider lists asynchronously, so tests wait
// with spinUntil for a change to appear, and call settleDatabase before they count rows directly.
class PlannerSheetsTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because db is handed to the container in the next
        // statement.
        DatabaseTest::SetUp();
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{appDatabaseProvider.overrideWithValue(db),
                                  appClockProvider.overrideWithValue(AppClock([] { return kNow; })),
                                  folderOptionsProvider.overrideWithValue(folders)});
        // Taken from the container and not built by hand, so the tests write through the same
        // provider the editors can reach.
        repository = container->read(plannerRepositoryProvider);
        // Keep the lists alive and loaded, as the screens do.
        subscriptions.push_back(container->listen(
            subjectsProvider, [](const auto&, const auto&) {}, true));
        subscriptions.push_back(container->listen(
            plannerTasksProvider, [](const auto&, const auto&) {}, true));
        subscriptions.push_back(container->listen(
            plannerEventsProvider, [](const auto&, const auto&) {}, true));
        // Wide enough for editors to open as cards; the switch to a whole-window sheet lies below
        // 600 and has its own test.
        window.resize(1000, 800);
        // The language is fixed to English because the tests compare literal messages.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        // isVisible() is false for an ordinary child widget while its ancestors are hidden, so
        // waitFor would miss such widgets if the window stayed unshown.
        window.show();
    }
    void TearDown() override
    {
        // findChildren also returns dialogs nested in other dialogs, such as a picker opened from
        // a sheet. Deleting the outer one deletes the inner one too; its QPointer then turns null
        // and the later delete does nothing, where a raw pointer would be deleted twice.
        QList<QPointer<QDialog>> open;
        for (QDialog* child : window.findChildren<QDialog*>())
            open.append(child);
        for (const QPointer<QDialog>& dialog : open)
            delete dialog.data();
        // Release in reverse order of creation: the listeners and the repository came from the
        // container, and the container was given the database that the base class closes down
        // last. The dialogs above go first because they were opened with the container's pointer.
        subscriptions.clear();
        repository.reset();
        container.reset();
        DatabaseTest::TearDown();
    }

    // Runs the event loop until a visible T exists somewhere below the window, and returns null if
    // spinUntil gives up, so callers assert on the result. Without a name any T matches. The inner
    // loop does not stop at the first hit: with several visible matches the last one is returned.
    template <class T>
    T* waitFor(const QString& name = {})
    {
        T* found = nullptr;
        spinUntil([&] {
            for (T* candidate : window.findChildren<T*>(name))
                if (candidate->isVisible())
                    found = candidate;
            return found != nullptr;
        });
        return found;
    }

    // Sheet has to be named by the caller, while Options is deduced from both the function and the
    // argument, which must therefore agree. The coroutine is started but not awaited, so the test
    // can work on the sheet while it is still open.
    template <class Sheet, class Options>
    Sheet* open(QCoro::Task<> (*show)(QWidget*, ProviderContainer*, Options), Options options)
    {
        pending.push_back(show(&window, container.get(), std::move(options)));
        return waitFor<Sheet>();
    }

    // A list that is loading or has failed reads as empty here. An empty result is therefore no
    // proof that nothing was stored, and tests check for emptiness before they call front().
    std::vector<PlannerEvent> events() { return container->read(plannerEventsProvider).valueOr({}); }
    std::vector<PlannerTask> tasks() { return container->read(plannerTasksProvider).valueOr({}); }

    // Returns when the save coroutine has ended, whether it stored something or stopped at a
    // validation message. The provider lists may still lag behind, which is why callers wait again
    // for the stored item.
    void saveAndWait(QCoro::Task<> save) { await(std::move(save)); }

    std::vector<FolderOption> folders;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<PlannerRepository> repository;
    std::vector<ProviderSubscription> subscriptions;
    // Holds the unfinished coroutines started by open(); the tests never await them and look at
    // the sheet and the database instead.
    std::vector<QCoro::Task<>> pending;
    QWidget window;
};

TEST(PickerFieldTest, AFieldMadeOutsideTheWindowTakesItsThemeWhenShown)
{
    // Pages build their fields before placing them; on a dark window the value must not keep the
    // light theme's dark text.
    QWidget window;
    installAppTexts(&window, lookupAppTexts(u"en"));
    installAppTheme(&window, darkAppTheme());
    // Created without a parent, so at this point the field has no way to find the window's dark
    // theme.
    auto* field = new PickerField(QStringLiteral("From"), QStringLiteral("Mon 3 Mar"), [] {});
    auto* layout = new QVBoxLayout(&window);
    // The layout already belongs to the window, so adding the field makes it the window's child;
    // from here on the window owns it and its theme can be looked up.
    layout->addWidget(field);
    window.show();
    auto* value = field->findChild<QLabel*>(QStringLiteral("pickerValue"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), appPaletteOf(&window).title);
    // Guards the check above: if the dark title colour equalled the one returned for no widget, a
    // field stuck on the default theme would pass as well.
    EXPECT_NE(appPaletteOf(&window).title, appPaletteOf(static_cast<const QWidget*>(nullptr)).title);
}

// Covers two corrections made on saving: the missing title is filled with "Analysis", and the end
// of 23:00, which lies before the 23:30 start, becomes 23:59. The end stays on the same day
// instead of running into 6 March.
TEST_F(PlannerSheetsTest, EmptyTitleTakesTheSubjectsNameAndAnEndBeforeTheStartIsMovedUp)
{
    const Subject subject = await(repository->insertSubject(QStringLiteral("Analysis"), 0xFF1E88E5));
    // The insert reaches the subject list asynchronously. The form is given only the id, so the
    // list must know the subject before it is chosen.
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsById).contains(subject.id); }));

    auto* sheet = open<EventEditorSheet>(showEventEditor, EventEditorOptions{});
    ASSERT_NE(sheet, nullptr);
    // With the clock at 14:10 the proposed start is 15:00.
    EXPECT_EQ(sheet->form().start, QTime(15, 0)); // the next full hour
    sheet->chooseSubject(subject.id);
    sheet->chooseStart(QTime(23, 30));
    sheet->chooseEnd(QTime(23, 0));
    saveAndWait(sheet->save());

    ASSERT_TRUE(spinUntil([&] { return events().size() == 1; }));
    const PlannerEvent saved = events().front();
    EXPECT_EQ(saved.title, u"Analysis");
    EXPECT_EQ(saved.subjectId, subject.id);
    EXPECT_EQ(saved.start, at(2025, 3, 5, 23, 30));
    EXPECT_EQ(saved.end, at(2025, 3, 5, 23, 59));
    // An empty search means the sheet object has been destroyed, not merely hidden, so a
    // successful save also cleans up the editor.
    EXPECT_TRUE(spinUntil([&] { return window.findChildren<EventEditorSheet*>().isEmpty(); }));
}

TEST_F(PlannerSheetsTest, WithoutTitleOrSubjectTheFormSaysSoAndStoresNothing)
{
    auto* sheet = open<EventEditorSheet>(showEventEditor, EventEditorOptions{});
    ASSERT_NE(sheet, nullptr);
    // A refused save still completes its coroutine, so this returns and the sheet stays open with
    // the message.
    saveAndWait(sheet->save());
    auto* error = shownChild<QLabel>(sheet, QStringLiteral("eventTitleError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), u"Enter a title or choose a subject");
    // Lets any outstanding write land first; otherwise a count of zero could just mean the test
    // looked too early.
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_events")), 0);
    // Real key events take the path of a user typing. One character is enough to remove the
    // message, without another attempt to save.
    QTest::keyClicks(sheet->titleField(), QStringLiteral("x"));
    EXPECT_EQ(shownChild<QLabel>(sheet, QStringLiteral("eventTitleError")), nullptr);
}

TEST_F(PlannerSheetsTest, WeeklySkippedDaysFollowTheWeekdayAndRepetitionOffStoresNone)
{
    PlannerEvent lecture;
    lecture.id = QStringLiteral("lecture");
    lecture.title = QStringLiteral("Physics");
    lecture.kind = CalendarEventKind::lecture;
    lecture.start = at(2025, 3, 3, 10); // Mondays
    lecture.end = at(2025, 3, 3, 12);
    lecture.repeatWeekly = true;
    // The stored event keeps its repeat end as a QDateTime at midnight, while the form holds a
    // plain QDate.
    lecture.repeatUntil = at(2025, 6, 30);
    lecture.skippedDays = DateSet{QDate(2025, 3, 10), QDate(2025, 3, 17)};
    await(repository->saveEvent(lecture));

    EventEditorOptions options;
    options.event = lecture;
    auto* sheet = open<EventEditorSheet>(showEventEditor, options);
    ASSERT_NE(sheet, nullptr);
    // Tuesdays from now on: the Monday skips no longer apply, and a Tuesday can be skipped.
    sheet->chooseDay(QDate(2025, 3, 4));
    // 4 March 2025 is a Tuesday, so 11 March falls on the new weekday and is accepted. After
    // saving it is the only skipped day left: 10 and 17 March were Mondays and 12 March was
    // refused.
    sheet->addSkippedDay(QDate(2025, 3, 11));
    sheet->addSkippedDay(QDate(2025, 3, 12)); // a Wednesday: refused
    saveAndWait(sheet->save());
    // The list already contains the old version of the lecture, so its size says nothing. The new
    // start date is what shows that the save has arrived.
    ASSERT_TRUE(spinUntil([&] { return !events().empty() && events().front().start.date() == QDate(2025, 3, 4); }));
    EXPECT_EQ(events().front().skippedDays.values(), (QList<QDate>{QDate(2025, 3, 11)}));

    // The second round has to start from the stored event; options still holds the Monday version
    // with its two old skips.
    options.event = events().front();
    sheet = open<EventEditorSheet>(showEventEditor, options);
    ASSERT_NE(sheet, nullptr);
    // Turning repetition off hides nothing for good: the form keeps the skipped day, and only
    // saving drops it together with the repeat end.
    sheet->setRepeatWeekly(false);
    EXPECT_EQ(sheet->form().skippedDays.size(), 1); // kept in the form
    saveAndWait(sheet->save());
    ASSERT_TRUE(spinUntil([&] { return !events().empty() && !events().front().repeatWeekly; }));
    EXPECT_TRUE(events().front().skippedDays.isEmpty());
    EXPECT_FALSE(events().front().repeatUntil.has_value());
    // The column must be NULL, not an encoded empty list; the loaded event alone could not tell
    // the two apart.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT skipped_days FROM planner_events")).isNull());
}

TEST_F(PlannerSheetsTest, RepeatEndNeverFallsBeforeTheFirstDay)
{
    EventEditorOptions options;
    options.kind = CalendarEventKind::lecture;
    options.repeatWeekly = true;
    options.day = QDate(2025, 3, 10);
    auto* sheet = open<EventEditorSheet>(showEventEditor, options);
    ASSERT_NE(sheet, nullptr);
    // 3 March lies before the first day, 10 March, so the choice is ignored and the repetition
    // stays without an end.
    sheet->chooseRepeatUntil(QDate(2025, 3, 3));
    EXPECT_FALSE(sheet->form().repeatUntil.has_value());
    sheet->chooseRepeatUntil(QDate(2025, 4, 7));
    EXPECT_EQ(sheet->form().repeatUntil, QDate(2025, 4, 7));
    sheet->chooseDay(QDate(2025, 4, 14)); // past the end: the end goes
    EXPECT_FALSE(sheet->form().repeatUntil.has_value());

    // The skip search: none once the repeat end has passed.
    EventForm form;
    // 6 January 2025 is a Monday. Searching from Wednesday 5 March, the next lecture day is 10
    // March, but an end on 24 February leaves no candidate. Without an end 10 March is offered,
    // and once that day is skipped the search moves on a week to 17 March.
    form.date = QDate(2025, 1, 6);
    form.repeatUntil = QDate(2025, 2, 24);
    EXPECT_EQ(nextSkippableDay(form, QDate(2025, 3, 5)), std::nullopt);
    form.repeatUntil.reset();
    EXPECT_EQ(nextSkippableDay(form, QDate(2025, 3, 5)), QDate(2025, 3, 10));
    form.skippedDays.insert(QDate(2025, 3, 10));
    EXPECT_EQ(nextSkippableDay(form, QDate(2025, 3, 5)), QDate(2025, 3, 17));
}

TEST_F(PlannerSheetsTest, PickedDayAndTimeReachTheFormThroughTheirFields)
{
    auto* sheet = open<EventEditorSheet>(showEventEditor, EventEditorOptions{});
    ASSERT_NE(sheet, nullptr);
    // Looked up through shownChild because the form may still hold a hidden, replaced row of the
    // same name.
    shownChild<PickerField>(sheet, QStringLiteral("eventDay"))->tap();
    auto* days = waitFor<DatePickerDialog>();
    ASSERT_NE(days, nullptr);
    days->calendar()->setSelectedDate(QDate(2025, 3, 12));
    QTest::mouseClick(days->confirmButton(), Qt::LeftButton);
    // The dialog's answer reaches the form through the event loop, so the new date is waited for
    // and not read straight after the click.
    ASSERT_TRUE(spinUntil([&] { return sheet->form().date == QDate(2025, 3, 12); }));

    // Moving the start keeps the length, never past the day's end.
    shownChild<PickerField>(sheet, QStringLiteral("eventStart"))->tap();
    auto* times = waitFor<TimePickerDialog>();
    ASSERT_NE(times, nullptr);
    times->editor()->setTime(QTime(22, 45));
    QTest::mouseClick(times->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return sheet->form().start == QTime(22, 45); }));
    // The form opened at 15:00 with an hour's length, so a start of 22:45 gives 23:45, still
    // inside the day.
    EXPECT_EQ(sheet->form().end, QTime(23, 45));
}

// The parameter is the answer given in the dialog: true deletes the linked tasks with the event,
// false keeps them.
class DeleteEventTest : public PlannerSheetsTest, public ::testing::WithParamInterface<bool> { };

TEST_P(DeleteEventTest, LinkedTasksGoOrStayByTheAnswer)
{
    const bool everything = GetParam();
    PlannerEvent exam;
    exam.id = QStringLiteral("exam");
    exam.title = QStringLiteral("Analysis");
    exam.kind = CalendarEventKind::exam;
    exam.start = at(2025, 3, 20, 9);
    exam.end = at(2025, 3, 20, 12);
    await(repository->saveEvent(exam));
    for (int i = 0; i < 3; ++i) {
        PlannerTask task;
        task.id = QStringLiteral("t%1").arg(i);
        task.title = task.id;
        task.createdAt = kNow;
        task.eventId = exam.id;
        // t0 and t1 are done and t2 is open. The dialog must speak of 3 linked tasks, so finished
        // ones count too.
        task.done = i < 2;
        await(repository->saveTask(task));
    }
    // Waits until the task list knows all three, so the dialog is not asked about links that have
    // yet to load.
    ASSERT_TRUE(spinUntil([&] { return tasks().size() == 3; }));

    // Kept as a running task: the coroutine is waiting for the dialog's answer, and awaiting it
    // here would block before the test could click.
    auto deleting = confirmDeleteEvent(&window, container.get(), exam);
    auto* dialog = waitFor<CardDialog>(QStringLiteral("deleteEventDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QString::fromUtf8("Delete “Analysis”?"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deleteEventLinked"))->text(), u"There are 3 linked tasks.");
    QTest::mouseClick(dialog->findChild<ThemedButton*>(everything ? QStringLiteral("deleteEventEverything")
                                                                  : QStringLiteral("deleteEventKeepTasks")),
                      Qt::LeftButton);
    // Both answers delete the event, so both report true; only a cancelled dialog yields false.
    EXPECT_TRUE(await(std::move(deleting)));
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_events")), 0);
    if (everything) {
        EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);
    } else {
        EXPECT_EQ(count(QStringLiteral("planner_tasks")), 3);
        // Kept tasks lose their link, so no row points to an event that is gone.
        EXPECT_EQ(count(QStringLiteral("planner_tasks"), QStringLiteral("event_id IS NULL")), 3);
    }
}

// Bool() runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(BothAnswers, DeleteEventTest, ::testing::Bool());

TEST_F(PlannerSheetsTest, CancelledDeletionKeepsTheEvent)
{
    PlannerEvent event;
    event.id = QStringLiteral("weekly");
    event.title = QStringLiteral("Lab");
    event.start = at(2025, 3, 3, 10);
    event.end = at(2025, 3, 3, 11);
    event.repeatWeekly = true;
    await(repository->saveEvent(event));
    auto deleting = confirmDeleteEvent(&window, container.get(), event);
    // An event without linked tasks gets the plain confirmation and not the dialog with two ways
    // to delete. For a weekly event its message warns that the whole series goes.
    auto* dialog = waitFor<CardDialog>(QStringLiteral("plannerConfirmDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("plannerConfirmMessage"))->text(),
              u"All weekly repetitions will be deleted.");
    dialog->reject();
    EXPECT_FALSE(await(std::move(deleting)));
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_events")), 1);
}

TEST_F(PlannerSheetsTest, CancelledNewSubjectRestoresThePickersChoice)
{
    const Subject existing = await(repository->insertSubject(QStringLiteral("Chemistry"), 0xFF43A047));
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsById).contains(existing.id); }));
    // On the stack although it has a parent: it is destroyed at the end of the test, before the
    // fixture's window, and removes itself from the window's children, so it is not deleted twice.
    SubjectPicker picker(container.get(), existing.id, &window);
    std::vector<std::optional<QString>> reported;
    picker.onChanged = [&](std::optional<QString> id) { reported.push_back(id); };
    picker.show();
    // The key joins a counter and the chosen id. The counter starts at 0 and changes even when the
    // choice ends up the same, as the cancelled dialog shows below.
    EXPECT_EQ(picker.fieldKey(), QStringLiteral("subject-0-") + existing.id);

    // Cancel: the counter moves on and the old choice is reported back.
    const int newIndex = picker.combo()->findData(kNewSubjectValue);
    ASSERT_GE(newIndex, 0);
    // Emitted by hand because setting the index in code raises only currentIndexChanged; activated
    // is the signal for a choice made by the user.
    emit picker.combo()->activated(newIndex);
    auto* dialog = waitFor<SubjectEditorDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(spinUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(reported[0], existing.id);
    EXPECT_EQ(picker.fieldKey(), QStringLiteral("subject-1-") + existing.id);
    EXPECT_EQ(picker.combo()->currentData().toString(), existing.id);

    // Create: the new subject is chosen, its name trimmed.
    emit picker.combo()->activated(picker.combo()->findData(kNewSubjectValue));
    // The cancelled dialog may still exist, but waitFor accepts only a visible one, so this is the
    // new dialog.
    dialog = waitFor<SubjectEditorDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("  Calculus 1 "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // One further report, and not two, is expected for the created subject.
    ASSERT_TRUE(spinUntil([&] { return reported.size() == 2; }));
    ASSERT_TRUE(reported[1].has_value());
    EXPECT_NE(*reported[1], existing.id);
    settleDatabase();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM subjects WHERE id = ?"), {*reported[1]}).toText(), u"Calculus 1");
    // No colour was picked, so the offered one is stored. With its alpha byte set the value
    // exceeds a signed 32-bit integer, hence the 64-bit read and comparison.
    EXPECT_EQ(scalar(QStringLiteral("SELECT color_argb FROM subjects WHERE id = ?"), {*reported[1]}).toInteger(),
              qint64(0xFF5B5FEF));
}

// A new subject starts with the first palette colour no subject has, also when the list changes
// while the dialog is open; a colour the student picked stays, and editing keeps the subject's.
TEST_F(PlannerSheetsTest, ANewSubjectStartsWithAColourNoSubjectHas)
{
    const QList<quint32>& palette = subjectColorPalette();
    // The first and third colours are taken, which leaves a gap at index 1. The offer has to fill
    // that gap and not simply follow the number of subjects.
    const Subject calculus = await(repository->insertSubject(QStringLiteral("Calculus 1"), palette[0]));
    await(repository->insertSubject(QStringLiteral("Physics"), palette[2]));
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsById).size() == 2; }));
    auto creating = createSubjectWithDialog(&window, container.get());
    auto* dialog = waitFor<SubjectEditorDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), palette[1]);
    // The swatches must mark the same colour the dialog would save.
    EXPECT_EQ(dialog->colors()->selectedColor(), palette[1]);

    // Another subject takes that colour meanwhile (the timetable import, say): the offer moves on.
    await(repository->insertSubject(QStringLiteral("Law"), palette[1]));
    // Indexes 0, 1 and 2 are now in use, so the offer becomes palette[3].
    EXPECT_TRUE(spinUntil([&] { return dialog->currentColor() == palette[3]; }));

    // Once the student picks a colour it stays, whatever the list does.
    QTest::mouseClick(dialog->colors()->swatch(0), Qt::LeftButton);
    // Takes the colour that was on offer just before the click. The picked palette[0] is itself
    // shared with Calculus 1, so a dialog still following the list would move away from it.
    await(repository->insertSubject(QStringLiteral("Art"), palette[3]));
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsById).size() == 4; }));
    // The check below expects no change, so pending updates have to run first or it would pass too
    // early.
    testing::drainEvents();
    EXPECT_EQ(dialog->currentColor(), palette[0]);
    dialog->nameField()->setText(QStringLiteral("Biology"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    const std::optional<Subject> created = await(std::move(creating));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->colorArgb, palette[0]);

    // Editing shows the subject's own colour, shared or not.
    auto editing = editSubjectWithDialog(&window, container.get(), calculus);
    auto* editor = waitFor<SubjectEditorDialog>();
    ASSERT_NE(editor, nullptr);
    testing::drainEvents();
    EXPECT_EQ(editor->currentColor(), palette[0]);
    // Closing the dialog lets the coroutine finish, and awaiting it keeps it from outliving the
    // test.
    editor->reject();
    await(std::move(editing));
}

TEST_F(PlannerSheetsTest, AFoldersColourIsTakenOnlyForANewSubject)
{
    // Each option gives id, name, depth in the tree and an optional colour. One folder has a
    // colour and one has none, since the dialog treats them differently.
    const std::vector<FolderOption> options{{"red", "Red folder", 0, 0xFFE53935},
                                            {"plain", "Plain folder", 1, std::nullopt}};
    SubjectEditorDialog fresh(std::nullopt, options, &window);
    ASSERT_NE(fresh.folderField(), nullptr);
    emit fresh.folderField()->activated(fresh.folderField()->findData(QStringLiteral("red")));
    EXPECT_EQ(fresh.currentColor(), 0xFFE53935u);
    // A folder without a colour changes only the folder: the red taken from the previous choice
    // stays. Entry 0, "None", behaves the same way and clears the folder.
    emit fresh.folderField()->activated(fresh.folderField()->findData(QStringLiteral("plain")));
    EXPECT_EQ(fresh.currentColor(), 0xFFE53935u);
    EXPECT_EQ(fresh.currentFolder(), QStringLiteral("plain"));
    emit fresh.folderField()->activated(0);
    EXPECT_EQ(fresh.currentColor(), 0xFFE53935u);
    EXPECT_EQ(fresh.currentFolder(), std::nullopt);

    const Subject stored{QStringLiteral("s"), QStringLiteral("Biology"), 0xFF00897B, QStringLiteral("elsewhere")};
    SubjectEditorDialog editing(stored, options, &window);
    EXPECT_EQ(editing.folderField()->currentIndex(), 0); // a folder not offered shows "None"
    // For a stored subject the folder changes nothing about the colour, so its own 0xFF00897B
    // remains although the red folder has one to give.
    emit editing.folderField()->activated(editing.folderField()->findData(QStringLiteral("red")));
    EXPECT_EQ(editing.currentColor(), 0xFF00897Bu);

    SubjectEditorDialog untouched(stored, options, &window);
    // open() shows the dialog and returns at once, unlike exec(), so the test can click the button
    // itself.
    untouched.open();
    QTest::mouseClick(untouched.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(untouched.answer().has_value());
    // The field showed "None" for the unknown folder, yet confirming without touching it returns
    // the stored id. Saving an unrelated change therefore does not take the subject out of its
    // folder.
    EXPECT_EQ(untouched.answer()->folderId, QStringLiteral("elsewhere"));

    // With no folders to offer the field is not created at all, so code that uses folderField()
    // has to expect null.
    SubjectEditorDialog noFolders(std::nullopt, {}, &window);
    EXPECT_EQ(noFolders.folderField(), nullptr);
}

TEST_F(PlannerSheetsTest, BlankTaskTitleShowsTheMessageAndWritesNothing)
{
    auto* sheet = open<TaskEditorSheet>(showTaskEditor, TaskEditorOptions{});
    ASSERT_NE(sheet, nullptr);
    // Spaces alone count as no title, so the check cannot rest on the text being empty.
    sheet->titleField()->setText(QStringLiteral("   "));
    saveAndWait(sheet->save());
    auto* error = shownChild<QLabel>(sheet, QStringLiteral("taskTitleError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), u"Write what needs to be done");
    settleDatabase();
    EXPECT_EQ(count(QStringLiteral("planner_tasks")), 0);

    // "Tomorrow" without a time: due at tomorrow's midnight, all-day reminder choices.
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Exercises"));
    EXPECT_EQ(shownChild<QLabel>(sheet, QStringLiteral("taskTitleError")), nullptr);
    // The argument counts days from today: 1 on 5 March gives 6 March.
    sheet->chooseQuickDay(1);
    EXPECT_NE(shownChild<QWidget>(sheet, QStringLiteral("reminder-true-null")), nullptr);
    saveAndWait(sheet->save());
    ASSERT_TRUE(spinUntil([&] { return tasks().size() == 1; }));
    EXPECT_EQ(tasks().front().dueAt, at(2025, 3, 6));
    // The due date is stored as midnight, so this flag is what tells a whole-day task from one due
    // at 00:00.
    EXPECT_FALSE(tasks().front().dueHasTime);
    EXPECT_EQ(tasks().front().priority, TaskPriority::normal);
}

TEST_F(PlannerSheetsTest, EditorIsACardFrom600WideAndTheWholeWindowBelow)
{
    // The two widths sit on either side of the limit: 600 still gives the card, 599 the sheet that
    // fills the window.
    for (const int width : {600, 599}) {
        window.resize(width, 800);
        auto showing = showEditorSheet(&window, new QWidget);
        QDialog* shown = waitFor<QDialog>(QStringLiteral("editorSheet"));
        ASSERT_NE(shown, nullptr) << width;
        // Both forms carry the same object name, so the type tells them apart: only the narrow one
        // is an EditorSheetDialog.
        EXPECT_EQ(qobject_cast<EditorSheetDialog*>(shown) == nullptr, width == 600) << width;
        if (width == 599) {
            EXPECT_EQ(shown->size(), window.size());
        }
        // Each round closes its dialog and awaits the coroutine, so the next waitFor cannot pick
        // up the dialog of the previous width.
        shown->reject();
        await(std::move(showing));
    }
}

TEST_F(PlannerSheetsTest, KindLabelsShrinkToSeventyPercentAndNoFurther)
{
    EventKindSelector kinds(CalendarEventKind::exam, &window);
    // The scale never goes above 1.0 however much room there is, and stops at 0.7 when there is
    // too little. A width of 280 falls in between, where the labels shrink gradually.
    EXPECT_EQ(kinds.labelScaleFor(2000), 1.0);
    EXPECT_EQ(kinds.labelScaleFor(120), 0.7);
    const double between = kinds.labelScaleFor(280);
    EXPECT_GT(between, 0.7);
    EXPECT_LT(between, 1.0);
    kinds.resize(120, 40);
    kinds.show(); // a hidden widget hears of its size only when shown
    // At a width of 120 the floor applies, so labels of 14 pixels are drawn at 14 * 0.7 = 9.8.
    EXPECT_DOUBLE_EQ(kinds.segments()->labelPixels(), 14 * 0.7);
}

TEST_F(PlannerSheetsTest, FocusLocationCarriesOnlyTheGivenIds)
{
    // Without ids there is no question mark either. Ids are percent-encoded, a space as %20 and an
    // ampersand as %26, so that "s&1" stays one value and does not begin another parameter. The
    // subject comes before the task.
    EXPECT_EQ(focusLocationFor(std::nullopt, std::nullopt), u"/focus");
    EXPECT_EQ(focusLocationFor(std::nullopt, QStringLiteral("t 1")), u"/focus?task=t%201");
    EXPECT_EQ(focusLocationFor(QStringLiteral("s&1"), QStringLiteral("t")), u"/focus?subject=s%261&task=t");
}

} // namespace
} // namespace brivane
