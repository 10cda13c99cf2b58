// The import page with a fake AI access and a fake file picker: the checks before any dialog,
// the review of what was read, "Read again" keeping the course hint, the failure texts with
// their report labels, lesson edits with their subject choices, the leave question and creating.

#include "app/planner_ui/timetable_import.h"

#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/settings/privacy_settings.h"
#include "app/ui/theme/app_theme.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/card_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace brivane {
namespace {

using Json = nlohmann::ordered_json;
using testing::await;
using testing::spinUntil;

// Drives the import page through its widgets and public methods, with fakes at both ends: a picker
// that returns picked, and an AI access that hands a prepared reply to the page's own parser. A
// run goes through the checks, the pick and the request, and ends in the review stage or with an
// error text in the choose stage. Tests set the fakes before a run and afterwards read the page,
// the counters and the reported labels. makeContainer builds a new page and container for other
// conditions, while the fakes and counters carry over.
const QDateTime kNow(QDate(2025, 3, 5), QTime(14, 10));

// Replaces just the request itself. The parser passed in by the page works on reply, so a refused
// answer is refused by the real code. A set failure is thrown before any parsing and stays set for
// later runs until a test changes it.
class FakeAccess : public PlannerAiAccess {
public:
    QCoro::Task<TimetableReadResult>
    generateTimetable(TimetableAiRequest request, std::function<TimetableReadResult(const QString&)> parser) override
    {
        // Counted before the failure is thrown, so a failed request counts as well.
        ++requests;
        // The prompt is taken from the second part of the first content entry. If the request is
        // laid out differently, this line has to follow.
        lastPrompt = QString::fromStdString(request.contents[0]["parts"][1]["text"].get<std::string>());
        if (failure)
            throw PlannerAiException(*failure, QString());
        co_return parser(reply);
    }
    int requests = 0;
    QString lastPrompt;
    std::optional<QString> failure;
    QString reply;
};

class RecordingReporter : public ErrorReporter {
public:
    void reportError(std::exception_ptr, const QString&, const std::optional<QString>& label) const override
    {
        // A report without a label is kept as an empty entry, so it still shows up in the list.
        labels->push_back(label.value_or(QString()));
    }
    // Held through a pointer because reportError is const and could not append to a plain member.
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
};

// Builds the answer as JSON text, the form the parser takes. It has no validUntil, so the test
// with a last day writes its own object.
QString replyWith(const Json& lessons, bool several = false, const char* from = "")
{
    return QString::fromStdString(
        Json{{"isTimetable", true}, {"severalTimetables", several}, {"validFrom", from}, {"lessons", lessons}}.dump());
}

class TimetableImportTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        makeContainer(true, AgeBand::adult);
    }
    // Called by SetUp and again by tests that need another age band or no AI. The page and the
    // subscriptions depend on the container, so both go before the assignment below destroys the
    // old one.
    void makeContainer(bool withAi, AgeBand band)
    {
        delete screen;
        screen = nullptr;
        subscriptions.clear();
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            appClockProvider.overrideWithValue(AppClock([] { return kNow; })),
            initialAgeBandProvider.overrideWithValue(std::optional<AgeBand>(band)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            timetableFilePickerProvider.overrideWithValue(
                TimetableFilePicker([this](QWidget*, ProviderContainer*, TimetableSource,
                                           TimetableConversion) -> QCoro::Task<std::optional<TimetableFile>> {
                    // Counts the calls that got as far as picking. A copy is returned, so the same
                    // file serves a second run.
                    ++picks;
                    std::optional<TimetableFile> file = picked;
                    co_return file;
                }))};
        // Left without this override, the provider falls back to its own default, and the page
        // then says that online AI isn't available.
        if (withAi)
            overrides.push_back(plannerAiAccessProvider.overrideWithValue(std::shared_ptr<PlannerAiAccess>(access)));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The callbacks do nothing. Listening keeps the planner events and subjects in use, so
        // that reads follow the database while a test runs.
        subscriptions.push_back(container->listen(
            plannerEventsProvider, [](const auto&, const auto&) {}, true));
        subscriptions.push_back(container->listen(
            subjectsProvider, [](const auto&, const auto&) {}, true));
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(800, 800);
        window.show();
        screen = new TimetableImportScreen(*container, &window);
        // Closing is only counted. The page stays alive after it, so a test can go on looking at
        // it.
        screen->onClose = [this] { ++closes; };
        screen->resize(800, 800);
        screen->show();
    }
    void TearDown() override
    {
        // A dialog left open would keep a task waiting for its answer, so each one is rejected
        // before the page goes.
        for (QDialog* dialog : window.findChildren<QDialog*>())
            dialog->reject();
        // The window would delete the page too, but as a member it outlives this function, and by
        // then the container would be gone.
        delete screen;
        subscriptions.clear();
        container.reset();
        DatabaseTest::TearDown();
    }
    // Returns when the whole import is over, so the stage and the error text can be checked
    // straight after it.
    void run(TimetableSource source = TimetableSource::pdf) { await(screen->startTimetableImport(source)); }
    std::shared_ptr<PlannerRepository> repository() { return container->read(plannerRepositoryProvider); }

    std::shared_ptr<FakeAccess> access = std::make_shared<FakeAccess>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    // Enough to pass the page's checks and reach the request. Tests of bad files put their own
    // here.
    std::optional<TimetableFile> picked =
        TimetableFile{QByteArray("%PDF-1.7"), QStringLiteral("application/pdf"), QStringLiteral("t.pdf")};
    int picks = 0;
    int closes = 0;
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> subscriptions;
    QWidget window;
    TimetableImportScreen* screen = nullptr;
};

TEST_F(TimetableImportTest, WithoutAiOrAsAMinorNothingIsPicked)
{
    makeContainer(false, AgeBand::adult);
    run();
    EXPECT_EQ(screen->errorText(), QStringLiteral("Online AI isn't available in this version of the app."));
    makeContainer(true, AgeBand::minor);
    run(TimetableSource::photo);
    EXPECT_EQ(screen->errorText(), QStringLiteral("The online AI is only for people aged 18 and over."));
    // The counter survives makeContainer, so 0 covers both runs: each was turned away before the
    // picker was called.
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(screen->stage(), TimetableImportScreen::Stage::choose);
}

// Without the online AI the page says so as it opens, before any file is looked for, and offers
// no file or photo to pick; with it the page opens with no notice.
TEST_F(TimetableImportTest, WithoutAiThePageSaysSoBeforeAFileIsPicked)
{
    for (const bool withAi : {false, true}) {
        makeContainer(withAi, AgeBand::adult);
        testing::drainEvents();
        auto* notice = screen->findChild<QWidget*>(QStringLiteral("timetableImportError"));
        auto* file = screen->findChild<QPushButton*>(QStringLiteral("timetableChooseFile"));
        auto* photo = screen->findChild<QPushButton*>(QStringLiteral("timetableChoosePhoto"));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(file->isEnabled(), withAi);
        EXPECT_EQ(photo->isEnabled(), withAi);
        // With AI the notice must not exist at all, hidden or not.
        ASSERT_EQ(notice != nullptr, !withAi) << withAi;
        if (!withAi) {
            auto* text = notice->findChild<QLabel*>(QStringLiteral("noticeText"));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), QStringLiteral("Online AI isn't available in this version of the app."));
        }
    }
    EXPECT_EQ(picks, 0);
}

TEST_F(TimetableImportTest, AReadOpensTheReviewAndReadAgainKeepsTheHint)
{
    access->reply = replyWith({{{"day", 1}, {"start", "9"}, {"end", "11"}, {"subject", "Analisi"}},
                               {{"day", 3}, {"start", "14"}, {"end", "16"}, {"subject", "Fisica"}}},
                              true, "2024-09-16");
    const Subject existing = await(repository()->insertSubject(QStringLiteral("física"), 0xFF1E88E5));
    // The matching works on the subjects the provider holds, so the new one has to arrive there
    // before the run starts.
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsProvider).valueOr({}).size() == 1; }));
    screen->courseField()->setText(QStringLiteral("Ing. 2"));
    run();
    ASSERT_EQ(screen->stage(), TimetableImportScreen::Stage::review);
    EXPECT_EQ(screen->lessons().size(), 2u);
    EXPECT_TRUE(screen->severalTimetables());
    EXPECT_EQ(screen->classStart(), QDateTime(kNow.date(), QTime(0, 0))); // a past start becomes today
    EXPECT_FALSE(screen->classEnd());
    // "Fisica" from the file finds the stored "física": case and accent do not count.
    EXPECT_EQ(screen->subjectChoices().value(QStringLiteral("Fisica")), existing.id);
    // value() gives nullopt for an absent key as well as for a stored "no subject". The last test
    // of the file tells the two apart with contains.
    EXPECT_EQ(screen->subjectChoices().value(QStringLiteral("Analisi")), std::nullopt);
    // The course hint goes into the prompt in quotes.
    EXPECT_TRUE(access->lastPrompt.contains(QStringLiteral("\"Ing. 2\"")));
    ASSERT_NE(screen->body()->findChild<QWidget*>(QStringLiteral("timetableReadAgain")), nullptr);
    screen->readAgain();
    EXPECT_EQ(screen->stage(), TimetableImportScreen::Stage::choose);
    EXPECT_EQ(screen->courseField()->text(), QStringLiteral("Ing. 2"));
    // Keeping the text is not enough: after the change of stage the field must sit in the page's
    // body again and not be hidden.
    EXPECT_TRUE(screen->body()->isAncestorOf(screen->courseField()));
    EXPECT_FALSE(screen->courseField()->isHidden());
}

// A stated last day of lessons, read from the file or chosen later, is shown with its clear
// button; clearing it shows "No end" again.
TEST_F(TimetableImportTest, AnEndDayIsShownWithItsClearButton)
{
    // The lesson states no end time, and the import still reaches the review.
    access->reply = QString::fromStdString(Json{{"isTimetable", true},
                                                {"validFrom", "2025-03-10"},
                                                {"validUntil", "2025-06-06"},
                                                {"lessons", {{{"day", 1}, {"start", "9"}, {"subject", "Analisi"}}}}}
                                               .dump());
    run();
    ASSERT_EQ(screen->stage(), TimetableImportScreen::Stage::review)
        << screen->errorText().value_or(QString()).toStdString();
    EXPECT_TRUE(reporter->labels->isEmpty());
    EXPECT_EQ(screen->classEnd(), QDateTime(QDate(2025, 6, 6), QTime(0, 0)));
    // Looks the button up anew on each call, since a change of the day may replace the widgets and
    // a kept pointer could then dangle. Null means that there is no button.
    const auto clearButton = [&] {
        auto* until = screen->body()->findChild<QWidget*>(QStringLiteral("timetableUntil"));
        return until ? until->findChild<QAbstractButton*>(QStringLiteral("pickerClear")) : nullptr;
    };
    ASSERT_NE(clearButton(), nullptr);
    clearButton()->click();
    EXPECT_FALSE(screen->classEnd());
    // Without an end day the button is absent, not merely disabled.
    EXPECT_EQ(clearButton(), nullptr);
    screen->setClassEnd(QDateTime(QDate(2025, 5, 30), QTime(0, 0)));
    EXPECT_NE(clearButton(), nullptr);
    EXPECT_EQ(screen->stage(), TimetableImportScreen::Stage::review);
}

TEST_F(TimetableImportTest, FailuresShowTheirTextAndOnlySomeAreReported)
{
    // With aiFailure set the fake throws and reply plays no part. Without it the reply is parsed,
    // and the failure comes from its content.
    struct Case {
        std::optional<QString> aiFailure;
        QString reply;
        const char* text;
        bool reported;
    };
    // Being offline, paused or over the quota, or picking a file without a schedule, is told to
    // the user only. The two failures that point to a fault in the exchange share one text and are
    // reported too.
    const Case cases[] = {
        {QStringLiteral("offline"), {}, "Online AI needs the internet. Check your connection and try again.", false},
        {QStringLiteral("paused"), {}, "Online AI is very busy right now. Try again shortly.", false},
        {QStringLiteral("quota"), {}, "You've reached the online AI request limit. Try again later.", false},
        {QStringLiteral("blocked"), {}, "Couldn't read the schedule. Please try again.", true},
        {QStringLiteral("invalidResponse"), {}, "Couldn't read the schedule. Please try again.", true},
        {std::nullopt, QStringLiteral(R"({"isTimetable": false, "lessons": []})"),
         "No class schedule found in this file. Try another PDF or a sharper photo.", false},
    };
    // One page serves all the cases, so each run has to replace the error text of the run before.
    for (const Case& c : cases) {
        access->failure = c.aiFailure;
        access->reply = c.reply;
        // Labels add up over the runs, so the list is emptied to see this case's report alone.
        reporter->labels->clear();
        run();
        EXPECT_EQ(screen->stage(), TimetableImportScreen::Stage::choose);
        EXPECT_EQ(screen->errorText(), QString::fromUtf8(c.text));
        EXPECT_EQ(*reporter->labels, c.reported ? QStringList{"timetable_import"} : QStringList{});
    }
}

TEST_F(TimetableImportTest, ABadFileFailsWithoutARequest)
{
    // Taken as a difference, so the check does not depend on requests made earlier.
    const int before = access->requests;
    // The fake picker hands this on without converting it, so the page itself has to refuse it.
    picked = TimetableFile{QByteArray("ftypheic"), QStringLiteral("image/heic"), QStringLiteral("a.heic")};
    run(TimetableSource::photo);
    EXPECT_EQ(screen->errorText(),
              QStringLiteral("This file is too large or can't be read. Try a smaller PDF or photo."));
    // An empty file is refused with the same text, although its type is a supported one.
    picked = TimetableFile{QByteArray(), QStringLiteral("application/pdf"), QStringLiteral("a.pdf")};
    run();
    EXPECT_EQ(screen->errorText(),
              QStringLiteral("This file is too large or can't be read. Try a smaller PDF or photo."));
    EXPECT_EQ(access->requests, before);
}

TEST_F(TimetableImportTest, EditsKeepChoicesAndNewNamesAreMatched)
{
    const Subject chemistry = await(repository()->insertSubject(QStringLiteral("Chimica"), 0xFF1E88E5));
    ASSERT_TRUE(spinUntil([&] { return container->read(subjectsProvider).valueOr({}).size() == 1; }));
    access->reply = replyWith({{{"day", 2}, {"start", "9"}, {"subject", "A"}}});
    run();
    ASSERT_EQ(screen->stage(), TimetableImportScreen::Stage::review);
    // The editor gives a new subject that matches an existing one.
    screen->setLessonEditorOpener(
        [](QWidget*, std::optional<TimetableLesson>) -> QCoro::Task<std::optional<LessonEditorResult>> {
            // Day 1 is Monday, ahead of the "A" lesson on day 2. The name differs from the stored
            // "Chimica" in case alone.
            co_return LessonEditorResult{TimetableLesson{1, 480, 540, QStringLiteral("CHIMICA")}};
        });
    // No index means a new lesson, while a number edits the lesson at that place.
    await(screen->editImportedLesson(std::nullopt));
    ASSERT_EQ(screen->lessons().size(), 2u);
    EXPECT_EQ(screen->lessons()[0].subject, QStringLiteral("CHIMICA")); // Monday sorts first
    EXPECT_EQ(screen->subjectChoices().value(QStringLiteral("CHIMICA")), chemistry.id);
    // Dismissing changes nothing; a delete removes the lesson and its subject's choice.
    screen->setLessonEditorOpener(
        [](QWidget*, std::optional<TimetableLesson>) -> QCoro::Task<std::optional<LessonEditorResult>> {
            co_return std::nullopt;
        });
    // Index 0 is the CHIMICA lesson, which was sorted to the front.
    await(screen->editImportedLesson(0));
    EXPECT_EQ(screen->lessons().size(), 2u);
    screen->setLessonEditorOpener(
        [](QWidget*, std::optional<TimetableLesson>) -> QCoro::Task<std::optional<LessonEditorResult>> {
            // A result that holds no lesson means delete, unlike the missing result above, which
            // means dismissed. The two must not be mixed up, as one removes data and the other
            // keeps it.
            co_return LessonEditorResult{std::nullopt};
        });
    await(screen->editImportedLesson(0));
    ASSERT_EQ(screen->lessons().size(), 1u);
    // No other lesson uses the name, so its choice goes with it.
    EXPECT_FALSE(screen->subjectChoices().contains(QStringLiteral("CHIMICA")));
    // Removes the last lesson directly, without the editor.
    screen->removeImportedLesson(0);
    EXPECT_TRUE(screen->lessons().empty());
    EXPECT_NE(screen->body()->findChild<QWidget*>(QStringLiteral("timetableNoLessons")), nullptr);
    // With no lessons left there is nothing to create, so the button is off.
    EXPECT_FALSE(screen->body()->findChild<QWidget*>(QStringLiteral("timetableCreate"))->isEnabled());
}

TEST_F(TimetableImportTest, LeavingTheReviewAsksFirst)
{
    access->reply = replyWith({{{"day", 2}, {"start", "9"}, {"subject", "A"}}});
    run();
    ASSERT_EQ(screen->stage(), TimetableImportScreen::Stage::review);
    // Rejected comes first, because the page must still be there to be asked a second time.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // Started but not awaited yet: the task waits for the dialog, which is answered further
        // down.
        QCoro::Task<> leaving = screen->confirmLeaveTimetableImport();
        CardDialog* dialog = nullptr;
        // The visibility check matters in the second round, when the first dialog may still exist
        // as a hidden child of the window.
        ASSERT_TRUE(spinUntil([&] {
            for (CardDialog* shown : window.findChildren<CardDialog*>(QStringLiteral("plannerConfirmDialog")))
                if (shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->title(), QStringLiteral("Leave without creating the schedule?"));
        dialog->done(answer);
        await(std::move(leaving));
        // closes adds up over both rounds: 0 after the refusal, 1 after the consent.
        EXPECT_EQ(closes, answer == QDialog::Accepted ? 1 : 0);
    }
}

TEST_F(TimetableImportTest, CreatingSavesTheLessonsAndCloses)
{
    access->reply = replyWith({{{"day", 2}, {"start", "9"}, {"end", "11"}, {"subject", "Fisica"}, {"room", "B"}}});
    run();
    ASSERT_EQ(screen->stage(), TimetableImportScreen::Stage::review);
    // When this completes, the rows are stored and the page has asked to be closed.
    await(screen->createImportedTimetable());
    EXPECT_EQ(closes, 1);
    // The room from the reply ends up as the event's location, and one lesson gives one event that
    // repeats weekly instead of a row for each week.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM planner_events WHERE title = 'Fisica' AND location = 'B' "
                                    "AND kind = 'lecture' AND repeat_weekly = 1"))
                  .toInteger(),
              1);
    // The file's "Fisica" had no subject to match, so creating the timetable adds one, and just
    // one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM subjects WHERE name = 'Fisica'")).toInteger(), 1);
}

TEST(TimetableMatchTest, FoldedNamesMatchAndTheLaterSubjectWins)
{
    const std::vector<Subject> subjects{{QStringLiteral("1"), QStringLiteral("Física"), 0, std::nullopt},
                                        {QStringLiteral("2"), QStringLiteral("fisica"), 0, std::nullopt},
                                        {QStringLiteral("3"), QStringLiteral("analisi matematica"), 0, std::nullopt}};
    // Names are compared without case and accents, so subjects 1 and 2 share one key and the
    // second replaces the first.
    const SubjectChoices choices = matchLessonSubjects({"Fisica", "Analisi Matematica", "Storia"}, subjects);
    EXPECT_EQ(choices.value(QStringLiteral("Fisica")), QStringLiteral("2"));
    EXPECT_EQ(choices.value(QStringLiteral("Analisi Matematica")), QStringLiteral("3"));
    // An unmatched name is kept as a key with no subject. value() alone would not show that, so
    // contains is checked as well.
    EXPECT_TRUE(choices.contains(QStringLiteral("Storia")));
    EXPECT_EQ(choices.value(QStringLiteral("Storia")), std::nullopt);
}

} // namespace
} // namespace brivane
