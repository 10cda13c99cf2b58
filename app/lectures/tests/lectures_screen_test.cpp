/*
 * Checks the recordings screen from its value helpers up to clicks on shown widgets. The value
 * tests call the layout, chip label, subject matching, duration text and view functions directly.
 * The screen tests save recordings through a repository and a file store on the fixture's database
 * and folder, open the screen on a provider container that overrides these services, then resize,
 * click or toggle and read back rows, chips, preview and database. Results arrive on later turns
 * of the event loop, so a test settles the database, drains events or spins on a condition before
 * it reads them.
 */
#include "app/base/navigator.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/list/lectures_screen.h"
#include "app/lectures/list/recording_preview_pane.h"
#include "app/lectures/list/recordings_list.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/lecture_player_panel.h"
#include "app/lectures/player/player_controls.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/ui/components/controls.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/components/selection_bar.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/themed_button.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

const AppLocalizations& english()
{
    // The texts are looked up once and kept until the program ends, so the returned reference
    // stays valid and can be used in any expectation.
    static const std::shared_ptr<const AppLocalizations> texts(lookupAppTexts(QStringLiteral("en")));
    return *texts;
}

TEST(LecturesValues, LayoutSwitchesAt640And900)
{
    // Each border is checked from both sides: 639 is still compact and 640 medium, 899 still
    // medium and 900 wide.
    const std::pair<int, LecturesLayout> cases[] = {{400, LecturesLayout::compact}, {639, LecturesLayout::compact},
                                                    {640, LecturesLayout::medium},  {899, LecturesLayout::medium},
                                                    {900, LecturesLayout::wide},    {1440, LecturesLayout::wide}};
    for (const auto& [width, form] : cases)
        EXPECT_EQ(lecturesLayoutForWidth(width), form) << width;
}

TEST(LecturesValues, LongNamesOfSeveralWordsShowTheirFirstWordOnChips)
{
    // A name needs both length and a second word to be cut: fifteen characters in two words become
    // the first word, eight in two words stay whole, and a long single word has nothing to be cut
    // to.
    const std::pair<const char*, const char*> cases[] = {
        {"Storia della filosofia antica", "Storia"}, // three words, 28 characters
        {"Diritto privato", "Diritto"},              // two words, exactly 15
        {"Arte due", "Arte due"},                    // two words, 8
        {"Otorinolaringoiatria", "Otorinolaringoiatria"},
        {"Storia   medievale eur", "Storia"}, // runs of white space split once
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(subjectChipLabel(QString::fromUtf8(name)), QString::fromUtf8(label)) << name;
}

TEST(LecturesValues, TheLongestFoldedSubjectNameInTheTitleWins)
{
    // The numbers serve as colours and also tell which entry was matched. "Storia" and "Storia
    // dell'arte" both occur in the first title, and the longer one must win whatever their order
    // in the list.
    const std::vector<SubjectLabel> subjects{{QStringLiteral("Storia"), 1},  {QStringLiteral("Storia dell'arte"), 2},
                                             {QStringLiteral("Fisica"), 3},  {QStringLiteral("Filosofia"), 4},
                                             {QStringLiteral("Chimica"), 5}, {QStringLiteral("chimica"), 6}};
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("Lezione di STORIA DELL'ARTE 3"), subjects)->colour, 2u);
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("Física quantistica"), subjects)->colour, 3u);
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("chimica organica"), subjects)->colour, 5u); // the earlier on a tie
    EXPECT_FALSE(matchNamedItemInText(QStringLiteral("Matematica"), subjects));
    // Every title contains the empty string, so a subject without a name has to be left out of the
    // matching.
    EXPECT_FALSE(matchNamedItemInText(QStringLiteral("Qualcosa"), {{QString(), 9}}));

    // Folding works on both sides; equal lengths of different names keep the one listed first.
    const std::vector<SubjectLabel> more{{QStringLiteral("Latino"), 1},
                                         {QStringLiteral("Storia"), 2},
                                         {QStringLiteral("Matemática"), 3},
                                         {QString(), 4}};
    // Both names have six letters, so the tie goes to the one listed first, Latino, even though
    // Storia comes earlier in the title.
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("Storia e latino"), more)->colour, 1u);
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("MATEMATICA 2"), more)->colour, 3u);
    EXPECT_EQ(matchNamedItemInText(QStringLiteral("matemàtica"), more)->colour, 3u);
    EXPECT_FALSE(matchNamedItemInText(QString(), more));
}

TEST(LecturesValues, MinutesFromOneMinuteAndTheClockBelow)
{
    // Seconds are dropped from one minute up: 42 min 10 s reads as 42 minutes.
    EXPECT_EQ(formatMinutesText(english(), 45s), QStringLiteral("0:45"));
    EXPECT_EQ(formatMinutesText(english(), 60s), english().lectureDurationMinutes(1));
    EXPECT_EQ(formatMinutesText(english(), 42min + 10s), english().lectureDurationMinutes(42));
}

TEST(LecturesValues, DetailCandidatesDropTheYearOnlyWithinTheCurrentYear)
{
    Recording recording;
    recording.createdAt = QDateTime(QDate(2026, 3, 3), QTime(9, 5));
    recording.duration = 42min + 10s;
    // The candidates go from the most detailed to the shortest. Within 2026 there are three: with
    // year and time, without the year, and without the time.
    const QStringList thisYear = recordingDetailCandidates(english(), recording, QDate(2026, 12, 27));
    ASSERT_EQ(thisYear.size(), 3);
    EXPECT_TRUE(thisYear[0].contains(QStringLiteral("2026"))) << thisYear[0].toStdString();
    EXPECT_TRUE(thisYear[0].contains(QStringLiteral("9:05"))) << thisYear[0].toStdString();
    EXPECT_FALSE(thisYear[1].contains(QStringLiteral("2026")));
    EXPECT_TRUE(thisYear[1].contains(QStringLiteral("9:05")));
    EXPECT_FALSE(thisYear[2].contains(QStringLiteral("9:05")));
    EXPECT_TRUE(thisYear[2].endsWith(english().lectureDurationMinutes(42)));
    // Seen from 2027 the year can no longer be dropped, so the middle candidate goes and two
    // remain. The shortest is the same text in both years.
    const QStringList lastYear = recordingDetailCandidates(english(), recording, QDate(2027, 1, 2));
    ASSERT_EQ(lastYear.size(), 2);
    EXPECT_EQ(lastYear[1], thisYear[2]);
}

// Sets only what the view needs, the id for selection and the title from which the subject is
// found; the rest keeps its defaults.
Recording recordingNamed(const char* id, const char* title)
{
    Recording recording;
    recording.id = QString::fromLatin1(id);
    recording.title = QString::fromUtf8(title);
    return recording;
}

TEST(LecturesValues, TheViewDropsTheLiveOneAndIgnoresAFilterWithoutRecordings)
{
    const std::vector<SubjectLabel> subjects{
        {QStringLiteral("Fisica"), 1}, {QStringLiteral("Chimica"), 2}, {QStringLiteral("Storia"), 3}};
    const std::vector<Recording> recordings{recordingNamed("r3", "Storia 2"), recordingNamed("r2", "Fisica 1"),
                                            recordingNamed("r1", "Storia 1"), recordingNamed("r0", "Altro")};
    // r3 is being recorded and is left out, so three of the four items remain. Storia keeps its
    // chip through r1, while Chimica has no recording and gets none.
    const LecturesView all = deriveLecturesView(recordings, QStringLiteral("r3"), subjects, std::nullopt, std::nullopt);
    EXPECT_EQ(all.items.size(), 3u);
    ASSERT_EQ(all.chipSubjects.size(), 2u); // in the subjects' order, only those with recordings
    EXPECT_EQ(all.chipSubjects[0].name, QStringLiteral("Fisica"));
    EXPECT_EQ(all.chipSubjects[1].name, QStringLiteral("Storia"));
    EXPECT_EQ(all.visibleItems.size(), 3u);

    // An empty selection is not the same as no selection: selection mode is on with nothing
    // ticked, and that must not count as everything being selected.
    const LecturesView storia =
        deriveLecturesView(recordings, std::nullopt, subjects, QStringLiteral("Storia"), QStringList{});
    EXPECT_EQ(storia.effectiveFilter, QStringLiteral("Storia"));
    ASSERT_EQ(storia.visibleItems.size(), 2u);
    EXPECT_FALSE(storia.allSelected);
    // No title names Chimica, so the filter is dropped and all four recordings show, instead of an
    // empty list.
    const LecturesView chimica =
        deriveLecturesView(recordings, std::nullopt, subjects, QStringLiteral("Chimica"), std::nullopt);
    EXPECT_FALSE(chimica.effectiveFilter);
    EXPECT_EQ(chimica.visibleItems.size(), 4u);

    // The only Chimica recording is the one being recorded: no chip, and its filter is not in
    // force until another Chimica recording is listed.
    std::vector<Recording> live = recordings;
    live.push_back(recordingNamed("r9", "Chimica live"));
    const LecturesView recording =
        deriveLecturesView(live, QStringLiteral("r9"), subjects, QStringLiteral("Chimica"), std::nullopt);
    EXPECT_EQ(recording.items.size(), 4u);
    EXPECT_FALSE(recording.subjectOf.contains(QStringLiteral("r9")));
    ASSERT_EQ(recording.chipSubjects.size(), 2u);
    EXPECT_NE(recording.chipSubjects[0].name, QStringLiteral("Chimica"));
    EXPECT_NE(recording.chipSubjects[1].name, QStringLiteral("Chimica"));
    EXPECT_FALSE(recording.effectiveFilter);
    // The same list once r9 is no longer live: its subject has a recording now, so the filter
    // works again. All visible items are ticked, and that is enough for allSelected even though
    // four others are hidden.
    const LecturesView saved =
        deriveLecturesView(live, std::nullopt, subjects, QStringLiteral("Chimica"), QStringList{QStringLiteral("r9")});
    EXPECT_EQ(saved.effectiveFilter, QStringLiteral("Chimica"));
    ASSERT_EQ(saved.visibleItems.size(), 1u);
    EXPECT_EQ(saved.visibleItems[0].id, QStringLiteral("r9"));
    EXPECT_TRUE(saved.allSelected);
}

// Opens the real screen inside a shown window, with routes that lead to blank pages and with a
// database and folder of its own. A test fills `subjects` and saves its recordings first, then
// calls open().
class LecturesScreenTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the file store and the repository are built on its folder
        // and database.
        DatabaseTest::SetUp();
        const QString base = folder.path();
        files = std::make_shared<RecordingFileStore>([base] { return base; });
        // The clock is fixed, so all recordings saved by a test have the same creation time and
        // their order is decided by the id. The id generator is left empty; save() passes in its
        // own ids.
        repository = std::make_shared<RecordingsRepository>(db, RecordingsRepository::IdGenerator(),
                                                            [] { return QDateTime(QDate(2026, 5, 4), QTime(10, 0)); });
        RouterConfig routes;
        // The pages have no content because the tests look only at the router's location.
        const auto page = [](const RouteState&) -> QWidget* { return new QWidget; };
        routes.routes = {Route{QStringLiteral("/recorder"), page}, Route{QStringLiteral("/recording/:id"), page},
                         Route{QStringLiteral("/search"), page}};
        routes.initialLocation = QStringLiteral("/recorder");
        router = std::make_shared<Router>(std::move(routes));
        // The subjects are read when their provider is built, so changing `subjects` after the
        // screen has been opened does not reach the screen through this stream.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            navigatorProvider.overrideWithValue(router),
            appDatabaseProvider.overrideWithValue(db),
            recordingsRepositoryProvider.overrideWithValue(repository),
            recordingFileStoreProvider.overrideWithValue(files),
            subjectLabelsProvider.overrideWith(
                [this](Ref&) { return Stream<std::vector<SubjectLabel>>::value(subjects); }),
        });
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(1000, 800);
        window.show();
    }

    void TearDown() override
    {
        // The screen was built on the container and works with the router, so it has to go before
        // either of them. Deleting a null pointer is harmless when a test opened no screen.
        delete screen;
        // A push waits for its page to be popped; going back to the start ends the waits, so no
        // coroutine outlives the router.
        router->go(QStringLiteral("/recorder"));
        drainEvents();
        scope.reset();
        router.reset();
        DatabaseTest::TearDown();
    }

    // A saved recording with one segment file of its own.
    void save(const QString& id, const QString& title)
    {
        // The repository gets this relative path, while the file itself is written to the full
        // path that the store makes from it.
        const QString path = recordingSegmentPath(id, 0);
        // QFile does not create missing folders, so opening the file would fail without this.
        QDir().mkpath(QFileInfo(files->recordingFilePath(path)).path());
        QFile file(files->recordingFilePath(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
        // The 30 s are only what is stored about the segment; the file holds five bytes of text
        // that are not real audio.
        await(repository->saveImportedRecording(id, {{0, path, 30s}}, title));
    }

    LecturesScreen* open(int width)
    {
        // The import flow is left empty here, so a test that needs one builds the screen itself.
        screen = new LecturesScreen(*scope, {}, &window);
        screen->resize(width, 800);
        screen->show();
        // The list is filled from database results, so the rows can be relied on only after the
        // database has settled and the queued events have run.
        settleDatabase();
        drainEvents();
        return screen;
    }

    // Gives the ids from top to bottom, so comparing the result checks the order as well as the
    // content.
    QStringList rowIds() const
    {
        QStringList ids;
        for (RecordingListRow* row : screen->list()->rows())
            ids.append(row->recordingId());
        return ids;
    }

    bool folderExists(const QString& id) const
    {
        return QDir(files->recordingsBaseDirectory() + QStringLiteral("/recordings/") + id).exists();
    }

    // Runs the delete flow and answers its dialog.
    void deleteAnswering(int answer)
    {
        bool finished = false;
        // The delete waits for its dialog, so it runs detached while this method goes on to
        // answer. The lambda captures nothing and takes its pointers as parameters: those are
        // copied into the coroutine's frame, whereas captures would be gone with the temporary
        // lambda after the first suspension.
        runDetached([](LecturesScreen* page, bool* done) -> QCoro::Task<> {
            co_await page->deleteSelected();
            *done = true;
        }(screen, &finished));
        CardDialog* dialog = nullptr;
        // The dialog appears on a later turn, so it is searched for until it is there. It is
        // looked up under the window, not under the screen.
        ASSERT_TRUE(spinUntil([&] { return (dialog = window.findChild<CardDialog*>()) != nullptr; }));
        // The title is kept now, because the dialog may no longer exist once it has been answered.
        lastDialogTitle = dialog->title();
        // In these tests 1 confirms the delete and 0 cancels it.
        dialog->done(answer);
        ASSERT_TRUE(spinUntil([&] { return finished; }));
        settleDatabase();
        drainEvents();
    }

    // What the subject provider gives out; empty unless a test fills it before opening the screen.
    std::vector<SubjectLabel> subjects;
    std::shared_ptr<RecordingFileStore> files;
    std::shared_ptr<RecordingsRepository> repository;
    std::shared_ptr<Router> router;
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
    // A QPointer turns null by itself when the screen is destroyed, so TearDown can delete it
    // however the test ended.
    QPointer<LecturesScreen> screen;
    QString lastDialogTitle;
};

TEST_F(LecturesScreenTest, ARunningRecordingAloneShowsTheBannerNotTheEmptyState)
{
    // The list is used without the screen, so its content can be set directly. It is a child of
    // the window but lives on the stack, and at the end of the test it is destroyed first and
    // takes itself out of the window.
    RecordingsList list(
        *scope, [](const QString&) {}, [](const QString&, bool) {}, &window);
    RecordingsListContent content;
    content.active = RecorderActive{QStringLiteral("live"), QStringLiteral("Fisica"), std::nullopt, 65s, false, 0.2, 0};
    list.setContent(content);
    list.show();
    drainEvents();
    EXPECT_FALSE(list.showsEmptyState());
    EXPECT_TRUE(list.rows().empty());
    ASSERT_NE(list.banner(), nullptr);
    // Nothing to show: the empty state.
    list.setContent({});
    EXPECT_TRUE(list.showsEmptyState());
    EXPECT_EQ(list.banner(), nullptr);
}

TEST_F(LecturesScreenTest, RecordingsOfTheSameSecondComeByIdDescending)
{
    // The saving order is chosen so that neither it nor its reverse, b2, c3, a1, equals the
    // expected order; only sorting by id gives c3, b2, a1.
    save(QStringLiteral("a1"), QStringLiteral("First"));
    save(QStringLiteral("c3"), QStringLiteral("Third"));
    save(QStringLiteral("b2"), QStringLiteral("Second"));
    open(700);
    EXPECT_EQ(rowIds(), (QStringList{QStringLiteral("c3"), QStringLiteral("b2"), QStringLiteral("a1")}));
}

TEST_F(LecturesScreenTest, MediumFrom640ShowsTheFullHeaderAndWideFrom900ThePreview)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(639);
    EXPECT_EQ(screen->layoutForm(), LecturesLayout::compact);
    EXPECT_EQ(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesSettings")), nullptr);
    // The record button has the same object name in every layout but another class, so the cast
    // tells which form is shown. In the compact form the lookup finds a button that is not a
    // ThemedButton.
    EXPECT_EQ(qobject_cast<ThemedButton*>(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesRecord"))),
              nullptr);
    // Compact: a round filled button with the record icon, its text only as the tooltip.
    auto* compactRecord =
        qobject_cast<PillButton*>(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesRecord")));
    ASSERT_NE(compactRecord, nullptr);
    EXPECT_TRUE(compactRecord->text().isEmpty());
    EXPECT_EQ(compactRecord->toolTip(), english().lectureRecord());
    EXPECT_EQ(compactRecord->width(), compactRecord->height());

    // The open screen is resized and not built again, so the layout has to change in place. The
    // header's buttons are looked up afresh after each change, because the earlier ones may have
    // been replaced.
    screen->resize(640, 800);
    drainEvents();
    EXPECT_EQ(screen->layoutForm(), LecturesLayout::medium);
    EXPECT_NE(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesSettings")), nullptr);
    EXPECT_EQ(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesGuide")), nullptr)
        << "a build without a web site offers no guide";
    EXPECT_NE(qobject_cast<ThemedButton*>(screen->header()->findChild<QWidget*>(QStringLiteral("lecturesRecord"))),
              nullptr);
    EXPECT_EQ(screen->previewPane(), nullptr);
    ASSERT_EQ(screen->list()->rows().size(), 1u);
    EXPECT_FALSE(screen->list()->rows()[0]->isHighlighted());

    screen->resize(900, 800);
    drainEvents();
    EXPECT_EQ(screen->layoutForm(), LecturesLayout::wide);
    // The first row is highlighted and shown beside the list.
    ASSERT_NE(screen->previewPane(), nullptr);
    // No row was clicked: a wide screen picks the first recording by itself.
    EXPECT_EQ(screen->previewPane()->recordingId(), QStringLiteral("r1"));
    EXPECT_TRUE(screen->list()->rows()[0]->isHighlighted());
}

TEST_F(LecturesScreenTest, WithoutThePreviewTheRowsReachTheRightMargin)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(400);
    for (const int width : {400, 700}) {
        screen->resize(width, 800);
        drainEvents();
        ASSERT_EQ(screen->list()->rows().size(), 1u);
        const RecordingListRow* row = screen->list()->rows().front();
        // The list's own padding on the right, as on the left of a compact screen.
        EXPECT_EQ(row->mapTo(screen, QPoint(row->width(), 0)).x(), width - 16) << "at " << width;
    }
}

TEST_F(LecturesScreenTest, AWideScreenWithoutRecordingsHasOneColumnAndTheEmptyState)
{
    // The width would allow a preview, but without a recording there is nothing to put in it.
    open(1000);
    EXPECT_TRUE(screen->list()->showsEmptyState());
    EXPECT_EQ(screen->previewPane(), nullptr);
}

TEST_F(LecturesScreenTest, AFilteredDeleteTakesOnlyTheVisibleRecording)
{
    subjects = {{QStringLiteral("Fisica"), 0xFF3366CC}, {QStringLiteral("Storia"), 0xFFCC6633}};
    save(QStringLiteral("f1"), QStringLiteral("Fisica 1"));
    save(QStringLiteral("s1"), QStringLiteral("Storia 1"));
    open(700);
    // One chip for everything comes first, then one for each subject with recordings, which makes
    // Storia index 2 below.
    ASSERT_EQ(screen->chips().size(), 3);
    // Both recordings are ticked before the filter hides f1, so the selection holds an id that the
    // user can no longer see.
    screen->toggle(QStringLiteral("f1"));
    screen->toggle(QStringLiteral("s1"));
    screen->chooseChip(QStringLiteral("Storia"));
    EXPECT_EQ(rowIds(), QStringList{QStringLiteral("s1")});
    EXPECT_TRUE(screen->chips()[2]->isChecked());

    // Only ticked recordings that are also visible are deleted. The dialog counts one, and the
    // rows and the folder of f1 must survive.
    deleteAnswering(1);
    EXPECT_EQ(lastDialogTitle, english().lectureDeleteRecordingsTitle(1));
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
    EXPECT_EQ(count(QStringLiteral("recording_segments")), 1);
    EXPECT_FALSE(folderExists(QStringLiteral("s1")));
    EXPECT_TRUE(folderExists(QStringLiteral("f1")));
    // The whole selection ends after a delete, including the hidden f1 that was ticked but kept.
    EXPECT_FALSE(screen->selection());
    // The filter's subject has no recordings left: its chip goes and everything shows again.
    EXPECT_EQ(screen->subjectFilter(), QStringLiteral("Storia"));
    EXPECT_EQ(rowIds(), QStringList{QStringLiteral("f1")});
    EXPECT_EQ(screen->chips().size(), 2);
}

TEST_F(LecturesScreenTest, ACancelledDeleteKeepsRowsFilesAndSelection)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(700);
    screen->toggle(QStringLiteral("r1"));
    // Cancelling must change nothing at all, and the selection stays so that the user can go on
    // from it.
    deleteAnswering(0);
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
    EXPECT_TRUE(folderExists(QStringLiteral("r1")));
    EXPECT_EQ(screen->selection(), QStringList{QStringLiteral("r1")});
}

TEST_F(LecturesScreenTest, SelectAllTwiceEmptiesTheSelectionAndStaysInSelectionMode)
{
    save(QStringLiteral("r1"), QStringLiteral("One"));
    save(QStringLiteral("r2"), QStringLiteral("Two"));
    open(700);
    EXPECT_FALSE(screen->selectionBar()->isVisible());
    screen->toggle(QStringLiteral("r1"));
    EXPECT_TRUE(screen->selectionBar()->isVisible());
    EXPECT_FALSE(screen->header()->isVisible());
    // One of two recordings is ticked, so the toggle button selects all on its first click.
    EXPECT_FALSE(screen->view().allSelected);

    QTest::mouseClick(screen->selectionBar()->toggleButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(screen->selection()->size(), 2);
    EXPECT_TRUE(screen->selectionBar()->allSelected());
    for (RecordingListRow* row : screen->list()->rows())
        EXPECT_TRUE(row->isTicked());

    QTest::mouseClick(screen->selectionBar()->toggleButton(), Qt::LeftButton);
    drainEvents();
    // The optional still holds a list, only an empty one: that is what keeps the selection bar
    // open, while delete has nothing to work on and is off.
    ASSERT_TRUE(screen->selection().has_value());
    EXPECT_TRUE(screen->selection()->isEmpty());
    EXPECT_TRUE(screen->selectionBar()->isVisible());
    EXPECT_FALSE(screen->selectionBar()->deleteButton()->isEnabled());

    // Back leaves selection mode.
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_FALSE(screen->selection());
    EXPECT_TRUE(screen->header()->isVisible());
}

TEST_F(LecturesScreenTest, RowTapsOpenBesideTheListWhenWideAndToggleWhileSelecting)
{
    save(QStringLiteral("r1"), QStringLiteral("One"));
    save(QStringLiteral("r2"), QStringLiteral("Two"));
    open(1000);
    ASSERT_EQ(screen->list()->rows().size(), 2u);
    // Both recordings have the same creation time, so the ids sort descending and the second row
    // is r1. The preview opens on the first row by default, so clicking the second proves that the
    // tap counted.
    QTest::mouseClick(screen->list()->rows()[1], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(screen->previewId(), QStringLiteral("r1"));
    ASSERT_NE(screen->previewPane(), nullptr);
    EXPECT_EQ(screen->previewPane()->recordingId(), QStringLiteral("r1"));

    // Ticking r2 starts selection mode, and from then on a tap on a row ticks it and leaves the
    // preview alone. The selection keeps the order of ticking, r2 before r1, not the order of the
    // rows.
    screen->toggle(QStringLiteral("r2"));
    QTest::mouseClick(screen->list()->rows()[1], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(screen->selection(), (QStringList{QStringLiteral("r2"), QStringLiteral("r1")}));
    EXPECT_EQ(screen->previewId(), QStringLiteral("r1"));
    // A finished delete of the previewed recording clears the preview.
    deleteAnswering(1);
    EXPECT_FALSE(screen->previewId());
    EXPECT_EQ(count(QStringLiteral("recordings")), 0);
    EXPECT_TRUE(screen->list()->showsEmptyState());
}

TEST_F(LecturesScreenTest, TheImportButtonRunsTheGivenFlowAndItsRecordingOpensBesideTheList)
{
    subjects = {{QStringLiteral("Fisica"), 0xFF3366CC}};
    save(QStringLiteral("f1"), QStringLiteral("Fisica 1"));
    save(QStringLiteral("n1"), QStringLiteral("Nuova"));
    int imports = 0;
    // The flow adds 1 when it is given this screen and 100 otherwise, so a total of 1 proves both
    // a single call and the right argument. The comparison runs at the click, when `screen` is
    // already set.
    screen = new LecturesScreen(
        *scope, [&](LecturesScreen& from) { imports += &from == screen.data() ? 1 : 100; }, &window);
    screen->resize(1000, 800);
    screen->show();
    settleDatabase();
    drainEvents();
    auto* import = screen->header()->findChild<QAbstractButton*>(QStringLiteral("lecturesImport"));
    ASSERT_NE(import, nullptr);
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports, 1);

    // "Nuova" names no subject, so this filter would hide it. Showing an imported recording
    // therefore has to clear the filter as well as set the preview.
    screen->chooseChip(QStringLiteral("Fisica"));
    screen->showImported(QStringLiteral("n1"));
    EXPECT_FALSE(screen->subjectFilter());
    EXPECT_EQ(screen->previewId(), QStringLiteral("n1"));
    ASSERT_NE(screen->previewPane(), nullptr);
    EXPECT_EQ(screen->previewPane()->recordingId(), QStringLiteral("n1"));
}

TEST_F(LecturesScreenTest, ThePreviewShowsTheSumOfTheSegmentsAndTheStudyHintWithoutTranscript)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(1000);
    RecordingPreviewPane* pane = screen->previewPane();
    ASSERT_NE(pane, nullptr);
    // The preview loads its player by itself after opening, so the details are read only once that
    // load has been counted.
    ASSERT_TRUE(spinUntil([&] { return pane->loadCount() == 1; }));
    EXPECT_TRUE(pane->detailsLabel()->text().endsWith(QStringLiteral(" · 0:30")))
        << pane->detailsLabel()->text().toStdString();
    EXPECT_FALSE(pane->controller().playing()); // opened without the play button
    EXPECT_EQ(pane->tab(), 0);
    QTest::mouseClick(pane->tabStrip()->tabs()[1], Qt::LeftButton);
    EXPECT_EQ(pane->tab(), 1);
    // isVisibleTo() asks whether the hint would show if the pane does, so the answer does not
    // depend on the windows around it.
    EXPECT_TRUE(pane->studyHint()->isVisibleTo(pane));
}

// Qt's message handler is a plain function and cannot capture anything, so the count has to live
// outside the test.
int fontSizeWarnings = 0;

void countFontSizeWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Counts only the warning about a point size of zero or less. Other messages are swallowed
    // while this handler is installed, so it should stay in place briefly.
    if (type == QtWarningMsg && message.contains(QStringLiteral("Point size <= 0")))
        ++fontSizeWarnings;
}

TEST_F(LecturesScreenTest, ThePreviewTabsPaintWithoutAnInvalidFontSize)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(1000);
    RecordingPreviewPane* pane = screen->previewPane();
    ASSERT_NE(pane, nullptr);
    // Reset just before the handler goes in, so warnings from elsewhere do not count.
    fontSizeWarnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countFontSizeWarnings);
    // grab() paints the tab before it returns, so any warning arrives while the counting handler
    // is still installed. The previous handler is put back before the check, so the result is
    // reported normally.
    for (QAbstractButton* tab : pane->tabStrip()->tabs())
        tab->grab();
    qInstallMessageHandler(previous);
    EXPECT_EQ(fontSizeWarnings, 0) << "every paint of a tab warned of its font";
}

TEST_F(LecturesScreenTest, ThePreviewPlayerEndsWithTheOpenButtonWhichPausesThenOpensTheRecording)
{
    save(QStringLiteral("r1"), QStringLiteral("Cells"));
    open(1000);
    RecordingPreviewPane* pane = screen->previewPane();
    ASSERT_NE(pane, nullptr);
    // Play is clicked only after the recording has been loaded, so that there is something to
    // play.
    ASSERT_TRUE(spinUntil([&] { return pane->loadCount() == 1; }));
    LecturePlayerPanel* panel = pane->playerPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(pane));
    PanelRoundButton* open = pane->openButton();
    ASSERT_NE(open, nullptr);
    // The button is the panel's trailing control, after forward 10 s.
    EXPECT_EQ(open->parentWidget(), panel);
    // Both positions are mapped into the panel's coordinates, so they can be compared even if the
    // buttons have different parents.
    EXPECT_GT(open->mapTo(panel, QPoint()).x(), panel->forwardButton()->mapTo(panel, QPoint()).x());
    EXPECT_EQ(open->toolTip(), english().lectureOpen());

    QTest::mouseClick(panel->playButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return pane->controller().playing(); }));
    QTest::mouseClick(open, Qt::LeftButton);
    // The location shows that the recording's page was pushed. That push stays open until TearDown
    // goes back to the start.
    ASSERT_TRUE(spinUntil([&] { return router->location() == u"/recording/r1"; }));
    // The preview must fall silent once its recording has been opened, and the pause may arrive on
    // a later turn than the new location.
    EXPECT_TRUE(spinUntil([&] { return !pane->controller().playing(); }));
}

} // namespace
