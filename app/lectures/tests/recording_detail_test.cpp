/*
 * Checks the page of one recording and the parts it rests on: transcript lookup and formatting,
 * playback control, export, deletion, the replay bar and the layout in narrow windows. The page
 * tests write segment files and rows under the id "r1" first, then open the page over the same
 * database and folder. Data reaches the widgets through the event loop, so the tests settle the
 * database, drain events or spin until a condition holds before they look. Injected players make
 * no sound and only record or refuse what they are asked to load.
 */
#include "app/base/error_reporting.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/detail/recording_detail_screen.h"
#include "app/lectures/detail/recording_export.h"
#include "app/lectures/detail/transcript_pane.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/lecture_player.h"
#include "app/lectures/player/replay_audio_bar.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/lectures/speech_model_settings.h"
#include "app/lectures/transcription_queue.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/card_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

std::vector<TranscriptSegment> pieces(std::initializer_list<std::pair<double, const char*>> starts)
{
    std::vector<TranscriptSegment> out;
    for (const auto& [seconds, text] : starts) {
        // Each piece ends one second after it starts, wherever the next one begins, so lists made
        // here usually have gaps between lines.
        const microseconds start(qint64(seconds * 1e6));
        out.push_back({start, start + 1s, QString::fromUtf8(text)});
    }
    return out;
}

TEST(TranscriptLines, TheLineHeardIsTheLastThatStartedBefore)
{
    const auto lines = pieces({{0, "a"}, {10, "b"}, {20, "c"}});
    const struct {
        double seconds;
        int index;
    } cases[] = {{0, 0}, {9.999, 0}, {10, 1}, {25, 2}, {500, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(findTranscriptSegmentAt(lines, microseconds(qint64(c.seconds * 1e6))), c.index) << c.seconds;
    // Before the first start, and in an empty list, there is no line and the index is -1. Callers
    // must not use it as a row unchecked.
    EXPECT_EQ(findTranscriptSegmentAt(pieces({{2, "late"}, {5, "later"}}), 1s), -1);
    EXPECT_EQ(findTranscriptSegmentAt({}, 1s), -1);
}

TEST(TranscriptLines, TextExportHasTheTitleAndTimedLines)
{
    const auto lines = pieces({{0, "Buongiorno."}, {65.4, "Oggi parliamo di reti."}});
    // Times are cut to whole seconds: 65.4 s is written as 1:05.
    EXPECT_EQ(formatTranscriptText(QStringLiteral("Lezione 3"), lines),
              QStringLiteral("Lezione 3\n\n[0:00] Buongiorno.\n[1:05] Oggi parliamo di reti."));
    // 3723 s is 1 h 2 min 3 s, and the extra 900 ms are dropped, not rounded up. The hour appears
    // only when there is one, as 605 s shows.
    EXPECT_EQ(formatTranscriptTime(3723s + 900ms), QStringLiteral("1:02:03"));
    EXPECT_EQ(formatTranscriptTime(605s), QStringLiteral("10:05"));
}

TEST(PlaybackController, LoadsOncePerSegmentListAndClampsItsSeeks)
{
    SilentLecturePlayer* silent = nullptr;
    // The controller owns the player it gets from this factory. The raw pointer kept on the side
    // lets the test see what was loaded and is good only as long as the controller keeps that
    // player.
    LecturePlaybackController controller([&silent]() -> std::unique_ptr<LecturePlayer> {
        auto player = std::make_unique<SilentLecturePlayer>();
        silent = player.get();
        return player;
    });
    // Segments store relative paths; the controller turns them into full ones with this function
    // when it loads.
    const auto resolve = [](const QString& path) { return QStringLiteral("/data/") + path; };
    const std::vector<RecordingSegment> two{{0, QStringLiteral("a.aac"), 300s}, {1, QStringLiteral("b.aac"), 60s}};
    // The result tells whether anything was loaded: false for an empty list, true for a new one,
    // false again for the same one.
    EXPECT_FALSE(await(controller.load({}, resolve)));
    EXPECT_TRUE(await(controller.load(two, resolve)));
    EXPECT_EQ(silent->loaded().at(1).path, QStringLiteral("/data/b.aac"));
    EXPECT_FALSE(await(controller.load(two, resolve))); // same seqs and durations
    auto longer = two;
    // A segment that only changed its length counts as a new list, since the total depends on it:
    // 300 s + 61 s = 361 s.
    longer[1].duration = 61s;
    EXPECT_TRUE(await(controller.load(longer, resolve)));
    EXPECT_EQ(controller.total(), 361s);

    // Seeks are held between zero and the total: 400 s becomes 361 s, ten seconds back from there
    // is 351 s, and -3 s becomes 0.
    await(controller.seek(400s));
    EXPECT_EQ(controller.position(), 361s);
    await(controller.skip(-10s));
    EXPECT_EQ(controller.position(), 351s);
    await(controller.seek(-3s));
    EXPECT_EQ(controller.position(), 0s);
    await(controller.cycleSpeed());
    EXPECT_EQ(controller.speed(), 1.25);
    // The drag value is in milliseconds, and while it is set the shown position follows it.
    controller.setDrag(12345);
    EXPECT_EQ(controller.shownPosition(), 12345ms);
    await(controller.dispose());
}

TEST(PlaybackController, ANothingLongSliderIsDisabledAtZero)
{
    // With a total of zero the maximum is 1 rather than 0, which keeps the slider's range from
    // being empty, and the 5 s position is ignored.
    const PlaybackSliderState empty = playbackSlider(5s, 0s);
    EXPECT_FALSE(empty.enabled);
    EXPECT_EQ(empty.maximum, 1);
    EXPECT_EQ(empty.value, 0);
    // A position past the end is cut to the total: 90 s of 60 s gives 60000 ms.
    const PlaybackSliderState past = playbackSlider(90s, 60s);
    EXPECT_TRUE(past.enabled);
    EXPECT_EQ(past.value, 60000);
}

// Gives each test a database, a file store in the test's folder and a window for the page. The
// container needs the database from the base class, so it is built after the base setup and
// dropped before the base teardown.
class RecordingDetailTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        const QString base = folder.path();
        files = std::make_shared<RecordingFileStore>([base] { return base; });
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            recordingFileStoreProvider.overrideWithValue(files),
            temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([base] { return base + "/tmp"; })),
        });
        // The page is created as a child of this window and takes its texts and theme from there,
        // so both are installed before a test opens it.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(900, 800);
        window.show();
    }

    void TearDown() override
    {
        // The page was built on the container, so it goes first, and events still queued run while
        // the container exists. In a test that never opened a page the pointer is null and the
        // delete does nothing.
        delete screen;
        drainEvents();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // A saved recording of segments with these lengths, each file holding its own bytes.
    QString saveRecording(const QString& title, std::initializer_list<int> seconds)
    {
        // The id is fixed, so a test can save only one recording this way.
        std::vector<ImportedSegment> segments;
        qint64 seq = 0;
        for (int length : seconds) {
            const QString path = recordingSegmentPath(QStringLiteral("r1"), seq);
            QDir().mkpath(QFileInfo(files->recordingFilePath(path)).path());
            // The file is closed at the end of each round, so its bytes are on disk before the
            // rows that refer to it are saved.
            QFile file(files->recordingFilePath(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("segment-") + QByteArray::number(seq));
            // The number goes up only after the path and the bytes have used it: lengths {5, 7}
            // give segment 0 with "segment-0" and segment 1 with "segment-1".
            segments.push_back({seq++, path, std::chrono::seconds(length)});
        }
        await(scope->read(recordingsRepositoryProvider)->saveImportedRecording(QStringLiteral("r1"), segments, title));
        return QStringLiteral("r1");
    }

    RecordingDetailScreen* open(std::optional<std::chrono::milliseconds> at = std::nullopt)
    {
        screen = new RecordingDetailScreen(*scope, QStringLiteral("r1"), at, &window);
        screen->resize(900, 800);
        screen->show();
        // The queries have to deliver first; the events they cause then build the page. Loading
        // audio may take longer, so tests that need it spin for it.
        settleDatabase();
        drainEvents();
        return screen;
    }

    std::shared_ptr<RecordingFileStore> files;
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
    // A guarded pointer turns null if the page is destroyed elsewhere, for instance by its parent
    // window, so the teardown cannot delete it twice.
    QPointer<RecordingDetailScreen> screen;
};

TEST_F(RecordingDetailTest, StartsAtTheGivenTimeClampedAndStopped)
{
    saveRecording(QStringLiteral("Cells"), {60});
    // The recording is 60 s long, so a start at 90 s has to end up at 60 s.
    open(90000ms);
    ASSERT_TRUE(spinUntil([&] { return screen->controller().position() == 60s; }));
    EXPECT_FALSE(screen->controller().playing());
    EXPECT_EQ(screen->playerCard()->positionLabel()->text(), QStringLiteral("1:00"));
    EXPECT_EQ(screen->loadCount(), 1);
    // A change elsewhere in the recording builds the page again without a new load.
    await(scope->read(recordingsRepositoryProvider)->renameRecording(QStringLiteral("r1"), QStringLiteral("Cells 2")));
    settleDatabase();
    drainEvents();
    EXPECT_EQ(screen->loadCount(), 1);
}

// A player whose loads all fail, as one over a segment file the platform cannot read.
class RefusingPlayer final : public LecturePlayer {
public:
    // The counter lives outside because the player belongs to whoever asked the factory for it,
    // and the test still has to read the number of attempts.
    explicit RefusingPlayer(int* loads)
        : loads_(loads)
    {
    }
    QCoro::Task<> loadRecordingSegments(std::vector<PlayerSegment>) override
    {
        ++*loads_;
        // The co_return after the throw is never reached, but it makes this function a coroutine.
        // The exception is therefore kept in the task and comes out where the load is awaited, not
        // at the call.
        throw std::runtime_error("no audio in 0.aac");
        co_return;
    }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> seek(microseconds) override { co_return; }
    QCoro::Task<> setSpeed(double) override { co_return; }
    Stream<microseconds> positionStream() override { return positions_.stream(); }
    Stream<bool> playingStream() override { return playing_.stream(); }
    QCoro::Task<> dispose() override { co_return; }

private:
    int* loads_;
    StreamController<microseconds> positions_;
    StreamController<bool> playing_;
};

class CountingReporter final : public ErrorReporter {
public:
    void reportError(std::exception_ptr error, const QString&, const std::optional<QString>&) const override
    {
        try {
            // Rethrowing is the way to get from the exception pointer to the message text.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            messages->append(QString::fromUtf8(e.what()));
        }
    }
    // Held through a shared pointer so that the const reporting method can still append to the
    // list.
    std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
};

TEST_F(RecordingDetailTest, TheFirstSegmentsLoadOnceAndAFailedLoadIsReported)
{
    int loads = 0;
    auto reporter = std::make_shared<CountingReporter>();
    // Replaces the fixture's container before anything reads from it. The new one starts without
    // overrides, so the database, files and temporary folder are given again beside the failing
    // player and the reporter.
    scope.reset();
    const QString base = folder.path();
    scope = std::make_unique<ProviderContainer>(std::vector<Override>{
        appDatabaseProvider.overrideWithValue(db),
        recordingFileStoreProvider.overrideWithValue(files),
        temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([base] { return base + "/tmp"; })),
        lecturePlayerFactoryProvider.overrideWithValue(LecturePlayerFactory(
            [&loads]() -> std::unique_ptr<LecturePlayer> { return std::make_unique<RefusingPlayer>(&loads); })),
        errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
    });
    saveRecording(QStringLiteral("Cells"), {60, 30});
    open();
    ASSERT_TRUE(spinUntil([&] { return screen->audioUnavailable(); }));
    EXPECT_EQ(*reporter->messages, QStringList{QStringLiteral("no audio in 0.aac")});

    // Rows that change later are not loaded again.
    await(scope->read(recordingsRepositoryProvider)->setSegmentDuration(QStringLiteral("r1"), 1, 31s));
    settleDatabase();
    drainEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(reporter->messages->size(), 1);
}

TEST_F(RecordingDetailTest, TranscriptTapsSeekThereAndPlay)
{
    saveRecording(QStringLiteral("Cells"), {60});
    await(scope->read(recordingsRepositoryProvider)
              ->writeSegmentTranscript(QStringLiteral("r1"), 0, pieces({{0, "One."}, {20, "Two."}})));
    open();
    TranscriptPane* pane = screen->transcriptPane();
    TranscriptLinesView* lines = pane->linesView();
    // The rows arrive with the database stream; before that there is no rectangle to click.
    ASSERT_TRUE(spinUntil([&] { return lines->rowCount() == 2; }));
    bool played = false;
    auto listening = screen->controller().player().playingStream().listen([&](const bool& now) { played = now; });
    // Row 1 is the line that starts at 20 s. The rectangle is in the view's own coordinates, which
    // is what the click expects.
    QTest::mouseClick(lines, Qt::LeftButton, {}, lines->rowRect(1).center());
    ASSERT_TRUE(spinUntil([&] { return played; }));
    EXPECT_EQ(screen->controller().position(), 20s);
    // The pane and the view each hold the current line, and the two have to agree after the seek.
    EXPECT_EQ(pane->currentIndex(), 1);
    EXPECT_EQ(lines->current(), 1);
}

// A 100-minute lecture: one line every three seconds.
std::vector<TranscriptSegment> longLecture()
{
    std::vector<TranscriptSegment> lines;
    // Line i covers 3i to 3i + 3 seconds without gaps, so the line at a given time is the seconds
    // divided by three.
    for (int i = 0; i < 2000; ++i)
        lines.push_back({std::chrono::seconds(3 * i), std::chrono::seconds(3 * i + 3),
                         QStringLiteral("Line %1 of what the lecturer said about cells, membranes and the "
                                        "energy that the mitochondria make for them.")
                             .arg(i)});
    return lines;
}

TEST_F(RecordingDetailTest, ALongTranscriptDrawsOnlyTheRowsOnScreen)
{
    saveRecording(QStringLiteral("Cells"), {6000});
    await(scope->read(recordingsRepositoryProvider)->writeSegmentTranscript(QStringLiteral("r1"), 0, longLecture()));
    open();
    TranscriptLinesView* lines = screen->transcriptPane()->linesView();
    ASSERT_TRUE(spinUntil([&] { return lines->rowCount() == 2000; }));
    // Pending paints are worked off first, and repaint() then paints at once, so the count read
    // below belongs to this one full paint.
    drainEvents();
    lines->repaint();
    // No widget per line, and a paint draws what the 800-pixel window shows.
    EXPECT_LT(screen->transcriptPane()->findChildren<QWidget*>().size(), 40);
    EXPECT_GT(lines->paintedRows(), 0);
    EXPECT_LT(lines->paintedRows(), 30);
    // Every row has its own height, one after the other, down to the bottom of the view.
    EXPECT_EQ(lines->rowRect(0).top(), 4);
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to reach the
    // edge. The 4 pixels after it match the 4 above the first row.
    EXPECT_EQ(lines->rowRect(1999).bottom() + 1 + 4, lines->height());
    EXPECT_EQ(lines->rowAt(lines->rowRect(1234).center().y()), 1234);

    // Following the player repaints the line left and the line reached, nothing else.
    ASSERT_EQ(lines->current(), 0);
    screen->transcriptPane()->setPosition(3s * 3 + 1s);
    EXPECT_EQ(lines->current(), 3);
    drainEvents();
    EXPECT_EQ(lines->paintedRows(), 2);

    // Narrow, the rows wrap to more lines and the view grows with them.
    const int wide = lines->height();
    // At 400 pixels the row heights have to be worked out again; the check on the last row catches
    // heights left over from the wide layout.
    screen->resize(400, 800);
    drainEvents();
    EXPECT_GT(lines->height(), wide);
    EXPECT_EQ(lines->rowRect(1999).bottom() + 1 + 4, lines->height());
}

TEST_F(RecordingDetailTest, OpenedAtAMomentItsLineComesIntoView)
{
    saveRecording(QStringLiteral("Cells"), {6000});
    await(scope->read(recordingsRepositoryProvider)->writeSegmentTranscript(QStringLiteral("r1"), 0, longLecture()));
    open(4500000ms); // line 1500
    TranscriptPane* pane = screen->transcriptPane();
    ASSERT_TRUE(spinUntil([&] { return pane->currentIndex() == 1500; }));
    auto* area = screen->findChild<QScrollArea*>();
    // Scrolling can come after the line has become current, so it gets a wait of its own.
    ASSERT_TRUE(spinUntil([&] {
        const QRect row = pane->linesView()->rowRect(1500);
        // The row is moved into viewport coordinates, where the scroll offset is already counted
        // in, and must lie there in full.
        const QRect shown(pane->linesView()->mapTo(area->viewport(), row.topLeft()), row.size());
        return area->viewport()->rect().contains(shown);
    }));
}

TEST_F(RecordingDetailTest, ExportWritesTheSegmentsJoinedUnderASafeName)
{
    // Slashes cannot stay in a file name and become dashes, an empty title falls back to a fixed
    // name, and a 100-character title is cut to 80 before the extension is added.
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("///"), QStringLiteral("---.aac")},
        {QString(), QStringLiteral("Brivane.aac")},
        {QString(100, u'a'), QString(80, u'a') + QStringLiteral(".aac")},
    };
    saveRecording(QStringLiteral("x"), {5, 7});
    // Written by hand, these have to match the paths that saveRecording() uses for the lengths {5,
    // 7}.
    const std::vector<RecordingSegment> segments{{0, recordingSegmentPath(QStringLiteral("r1"), 0), 5s},
                                                 {1, recordingSegmentPath(QStringLiteral("r1"), 1), 7s}};
    for (const auto& c : cases) {
        // The title comes from this object, so each case can have its own without changing the
        // saved row.
        Recording recording{QStringLiteral("r1"), c.title};
        const auto prepared = await(buildRecordingShareFiles(scope->read(recordingExporterProvider), recording,
                                                             segments, RecordingShareContent::audio));
        ASSERT_EQ(prepared.size(), 1u);
        EXPECT_EQ(prepared[0].fileName, c.name);
        EXPECT_EQ(prepared[0].mimeType, QStringLiteral("audio/aac"));
        QFile out(prepared[0].path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // The export is the bytes of the segments in order with nothing between them.
        EXPECT_EQ(out.readAll(), QByteArray("segment-0segment-1"));
    }
    // A segment file gone stops the export.
    QFile::remove(files->recordingFilePath(segments[1].path));
    // The missing file has to surface as an exception from the awaited task; a file with only the
    // first segment would pass for a complete export.
    EXPECT_THROW(await(buildRecordingShareFiles(scope->read(recordingExporterProvider),
                                                Recording{QStringLiteral("r1"), QStringLiteral("x")}, segments,
                                                RecordingShareContent::both)),
                 RecordingFileMissing);
}

TEST_F(RecordingDetailTest, DeletingRemovesTheRowThenTheFolder)
{
    saveRecording(QStringLiteral("Cells"), {10});
    open();
    bool finished = false;
    // Deletion waits for an answer in a dialog, so awaiting it here would never return. The page
    // and the flag are passed as parameters because those are copied into the coroutine, while
    // captures would be gone with the temporary lambda.
    runDetached([](RecordingDetailScreen* page, bool* done) -> QCoro::Task<> {
        co_await page->deleteRecording();
        *done = true;
    }(screen, &finished));
    CardDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = window.findChild<CardDialog*>()) != nullptr; }));
    // Ends the dialog with result 1, the answer that lets the deletion go on.
    dialog->done(1);
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    // The segment rows have to go along with the recording, or they would point to a folder that
    // no longer exists.
    EXPECT_EQ(count(QStringLiteral("recordings")), 0);
    EXPECT_EQ(count(QStringLiteral("recording_segments")), 0);
    EXPECT_FALSE(QDir(files->recordingsBaseDirectory() + QStringLiteral("/recordings/r1")).exists());
}

TEST_F(RecordingDetailTest, ARecordingInProgressCannotBeDeleted)
{
    saveRecording(QStringLiteral("Live"), {10});
    // The status is set by direct SQL, so the changed table is named with it for whoever watches
    // that table.
    exec(QStringLiteral("UPDATE recordings SET status = 'recording'"), {},
         TableUpdates{TableUpdate{QStringLiteral("recordings"), std::nullopt}});
    open();
    // Can be awaited directly, unlike a deletion that asks first: the call returns without a
    // dialog to answer.
    await(screen->deleteRecording());
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
    EXPECT_TRUE(QDir(files->recordingsBaseDirectory() + QStringLiteral("/recordings/r1")).exists());
    EXPECT_FALSE(screen->playerCard()->isVisible());
}

} // namespace

TEST(ReplayTranscriptLine, IsTheSegmentBeingSaid)
{
    // Here the end of a line counts too, with the start included and the end excluded: 3.999999 s
    // is still "a", while 4 s, the gap at 5 s and the end at 9 s give an empty text.
    const std::vector<TranscriptSegment> lines{{0s, 4s, QStringLiteral("a")}, {6s, 9s, QStringLiteral("b")}};
    const struct {
        microseconds at;
        const char* text;
    } cases[] = {{0s, "a"}, {3999999us, "a"}, {4s, ""}, {5s, ""}, {6s, "b"}, {9s, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(replayTranscriptLine(lines, c.at), QString::fromUtf8(c.text)) << c.at.count();
}

TEST_F(RecordingDetailTest, ReplayBarReportsPositionsAndItsSeekPlays)
{
    saveRecording(QStringLiteral("Cells"), {30, 30});
    await(scope->read(recordingsRepositoryProvider)
              ->writeSegmentTranscript(QStringLiteral("r1"), 0, {{10s, 15s, QStringLiteral("Mitosis.")}}));
    std::vector<microseconds> reported;
    ReplayAudioBar::SeekFunction seek;
    SilentLecturePlayer* silent = nullptr;
    int created = 0;
    // A container on top of the fixture's: the player factory is its own, and the database and
    // files come from the parent.
    ProviderContainer notebook(*scope,
                               {lecturePlayerFactoryProvider.overrideWithValue(
                                   LecturePlayerFactory([&silent, &created]() -> std::unique_ptr<LecturePlayer> {
                                       ++created;
                                       auto player = std::make_unique<SilentLecturePlayer>();
                                       silent = player.get();
                                       return player;
                                   }))});
    // The first callback receives positions as they change. The second is handed the bar's seek
    // function, which the test keeps as the owner of a notebook would.
    auto* bar = new ReplayAudioBar(
        notebook, QStringLiteral("r1"), [&](microseconds at) { reported.push_back(at); },
        [&](ReplayAudioBar::SeekFunction f) { seek = std::move(f); }, &window);
    bar->show();
    settleDatabase();
    ASSERT_TRUE(spinUntil([&] { return bar->controller().total() == 60s; }));
    ASSERT_TRUE(seek);
    EXPECT_EQ(bar->lineLabel()->text(), QStringLiteral("Tap a stroke to hear what was being said while you wrote it."));

    bool playing = false;
    auto listening = bar->controller().player().playingStream().listen([&](const bool& now) { playing = now; });
    // 12 s falls inside the line from 10 to 15 s, so the label must change from the hint to that
    // line. The seek also starts playback.
    seek(12s);
    ASSERT_TRUE(spinUntil([&] { return playing; }));
    EXPECT_EQ(bar->controller().position(), 12s);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 12s);
    EXPECT_EQ(bar->lineLabel()->text(), QStringLiteral("Mitosis."));

    // A target before the start plays from the start; the back button goes no further.
    seek(-2s);
    // The last report was 12 s, so a final value of zero can only come from the new seek.
    ASSERT_TRUE(spinUntil([&] { return !reported.empty() && reported.back() == 0s; }));
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("replayBack")), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(bar->controller().position(), 0s);

    // A segment written later does not reload what plays.
    const auto loadedSegments = silent->loaded().size();
    await(scope->read(recordingsRepositoryProvider)->setSegmentDuration(QStringLiteral("r1"), 1, 31s));
    settleDatabase();
    drainEvents();
    EXPECT_EQ(silent->loaded().size(), loadedSegments);
    // The stored lengths now add up to 61 s, but the bar keeps the 60 s it loaded. A single
    // created player also means that the pointer used above still refers to the one playing.
    EXPECT_EQ(bar->controller().total(), 60s);
    EXPECT_EQ(created, 1);

    // The subscription ends while the player it listens to still exists. The bar is then deleted
    // by hand because it uses the local container, which goes at the end of this test, before the
    // window that is the bar's parent.
    listening.cancel();
    delete bar;
    drainEvents();
    seek(5s); // the notebook may keep the function after the bar went
    drainEvents();
}

TEST_F(RecordingDetailTest, NarrowDarkPageKeepsCardsInsideAndLinesReadable)
{
    saveRecording(QStringLiteral("Cells"), {60});
    await(scope->read(recordingsRepositoryProvider)
              ->writeSegmentTranscript(QStringLiteral("r1"), 0,
                                       pieces({{0, "Oggi parliamo della struttura della cellula e della sua membrana."},
                                               {6, "Il nucleo."}})));
    // Replaces the English texts and light theme from the setup before the page is opened.
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("it"))));
    installAppTheme(&window, darkAppTheme());
    open();
    ASSERT_TRUE(spinUntil([&] { return screen->transcriptPane()->linesView()->rowCount() == 2; }));
    for (const int width : {400, 360}) {
        screen->resize(width, 800);
        drainEvents();
        const QWidget* viewport = screen->findChild<QScrollArea*>()->viewport();
        for (const QWidget* card :
             std::initializer_list<const QWidget*>{screen->playerCard(), screen->transcriptPane()}) {
            // Measured in viewport coordinates, because a card that is too wide would run past the
            // visible area. At a width of 400 its right edge may reach 376, leaving a margin of 24
            // pixels.
            const QRect box(card->mapTo(viewport, QPoint(0, 0)), card->size());
            EXPECT_LE(box.right(), viewport->width() - 24) << card->objectName().toStdString() << " at " << width;
        }
    }
    // The lines come after the page is in the window; they take the window's theme.
    TranscriptLinesView* lines = screen->transcriptPane()->linesView();
    const QImage drawn = lines->grab().toImage();
    // Two pixels from the left edge there is no text yet, so this pixel shows the background of a
    // row that is not the current one.
    EXPECT_EQ(drawn.pixelColor(2, lines->rowRect(1).center().y()), darkAppTheme().scheme.surfaceContainer);
}

TEST_F(RecordingDetailTest, ALongTitleEndsInTheBarInsteadOfWideningThePage)
{
    // A title as long as the automatic ones in the app bar's large face needs more than a
    // narrow window: the whole page was laid out wider and its right side cut off.
    saveRecording(QStringLiteral("Lecture of Dec 30, 2026 on the cell membrane"), {60});
    open();
    for (const int width : {400, 360}) {
        screen->resize(width, 800);
        drainEvents();
        // A minimum width above the window's would force the layout wider than what can be seen,
        // so this is checked before the positions.
        EXPECT_LE(screen->minimumSizeHint().width(), width) << "at " << width;
        const QWidget* viewport = screen->findChild<QScrollArea*>()->viewport();
        const QRect card(screen->playerCard()->mapTo(viewport, QPoint(0, 0)), screen->playerCard()->size());
        EXPECT_LE(card.right(), viewport->width() - 24) << "at " << width;
        const QWidget* menu = screen->findChild<QWidget*>(QStringLiteral("recordingMenu"));
        ASSERT_TRUE(menu);
        // QRect::right() is the last column inside the rectangle, so in a page 400 wide the menu
        // may end at column 399.
        EXPECT_LE(QRect(menu->mapTo(screen, QPoint(0, 0)), menu->size()).right(), width - 1) << "at " << width;
    }
}

TEST_F(RecordingDetailTest, APageBuiltOutsideTheWindowTakesItsTextsAndThemeThere)
{
    saveRecording(QStringLiteral("Cells"), {60, 60});
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("it"))));
    installAppTheme(&window, darkAppTheme());
    // As a navigator builds a page: first the page, then into the window.
    screen = new RecordingDetailScreen(*scope, QStringLiteral("r1"), std::nullopt);
    settleDatabase();
    drainEvents();
    // The page's data has already arrived by now, so anything it built without a window has to be
    // brought up to date when it gets one. setParent() also hides a widget, which is why show()
    // follows.
    screen->setParent(&window);
    screen->resize(900, 800);
    screen->show();
    settleDatabase();
    drainEvents();
    const std::unique_ptr<AppLocalizations> italian = lookupAppTexts(QStringLiteral("it"));
    auto* heading = screen->findChild<QLabel*>(QStringLiteral("transcriptHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), italian->lectureTranscript());
}

TEST(TranscriptionProgressText, CountsOnePartInTheSingular)
{
    // The total decides between singular and plural, not the count done: "0 of 1 part" but "1 of 2
    // parts".
    const struct {
        const char* locale;
        int done;
        int total;
        const char* text;
    } cases[] = {
        {"en", 0, 1, "Transcribing: 0 of 1 part"},
        {"en", 1, 2, "Transcribing: 1 of 2 parts"},
        {"it", 0, 1, "Trascrizione: 0 di 1 parte"},
        {"de", 2, 3, "Transkription: 2 von 3 Teilen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookupAppTexts(QString::fromLatin1(c.locale))->lectureTranscribingParts(c.done, c.total),
                  QString::fromUtf8(c.text))
            << c.locale << " " << c.done << "/" << c.total;
}

TEST_F(RecordingDetailTest, AClickOnTheTimelineSeeksThere)
{
    saveRecording(QStringLiteral("Cells"), {100});
    open();
    QSlider* slider = screen->playerCard()->slider();
    // Until the audio is loaded the total is zero and the slider is disabled with a maximum of 1,
    // so a click before this point would lead nowhere.
    ASSERT_TRUE(spinUntil([&] { return slider->isEnabled() && slider->maximum() == 100000; }));
    // Three quarters of 100 s is 75 s. The checks accept 60 to 90 s because the handle and the
    // margins of the style shift the exact value.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_TRUE(spinUntil([&] { return screen->controller().position() > 60s; }));
    EXPECT_LT(screen->controller().position(), 90s);
    // The click ends with a release, so the slider must not be left in its dragging state.
    EXPECT_FALSE(slider->isSliderDown());
}
