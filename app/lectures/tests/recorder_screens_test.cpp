/*
 * Checks the recorder's widgets and dialogs by clicking them and then reading back labels,
 * recorder state, preferences and database rows. Two plain tests cover the position text and the
 * level meter's bar heights. The others share RecorderScreensTest, whose provider container gives
 * the widgets and the recorder the same fake input, database and preference store. Bytes sent to
 * the input become elapsed time in the recorder state, which the screens show. Clicks can start
 * asynchronous work, so tests spin the event loop until the result is there.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/recorder_dialogs.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_indicators.h"
#include "app/lectures/tests/recorder_fixture.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/theme/app_theme.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Fractions of a second are cut, not rounded: 3'599'999'999 µs is one microsecond short of an hour
// and still reads 59:59. The hours field appears only from 1:00:00 on, and the minutes then get
// two digits.
TEST(FormatPlaybackPosition, MinutesBelowAnHourHoursFromThen)
{
    using namespace std::chrono;
    for (const auto& [position, text] :
         std::vector<std::pair<microseconds, const char*>>{{microseconds(0), "0:00"},
                                                           {seconds(59 * 60 + 59), "59:59"},
                                                           {microseconds(3'599'999'999), "59:59"},
                                                           {hours(1), "1:00:00"},
                                                           {hours(1) + minutes(2) + seconds(3), "1:02:03"}}) {
        EXPECT_EQ(formatPlaybackPosition(position), QString::fromLatin1(text));
    }
}

// The bars mirror around the middle, so 11 pairs with 12 and 0 with 23.
TEST(RecordingLevelMeter, BarsFollowTheLevelHighestInTheMiddle)
{
    RecordingLevelMeter meter(24, 56);
    meter.setLevel(1.0, true);
    EXPECT_NEAR(meter.targetHeight(11), 55.92, 0.01);
    EXPECT_NEAR(meter.targetHeight(12), 55.92, 0.01);
    EXPECT_NEAR(meter.targetHeight(0), 21.98, 0.01);
    EXPECT_NEAR(meter.targetHeight(23), 21.98, 0.01);
    // The heights shrink with the level down to a floor of 4. At 0.1 the middle bar drops from
    // 55.92 to 5.59, while the outermost would drop from 21.98 to about 2.2 and is held at 4.
    meter.setLevel(0.1, true);
    for (int i : {0, 4, 19, 23})
        EXPECT_DOUBLE_EQ(meter.targetHeight(i), 4.0);
    EXPECT_NEAR(meter.targetHeight(11), 5.59, 0.01);
    // With the second argument false the level no longer counts: even at 1.0 each bar rests on the
    // floor.
    meter.setLevel(1.0, false); // paused
    for (int i = 0; i < 24; ++i)
        EXPECT_DOUBLE_EQ(meter.targetHeight(i), 4.0);
}

// The screens over a real recorder with the fake microphone, in a themed window with texts.
class RecorderScreensTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        preferences = std::make_shared<PreferenceStore>(
            std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")));
        // Copied into the file store's callback, so that callback does not depend on the fixture
        // object.
        const QString base = folder.path();
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            audioInputProvider.overrideWithValue(std::shared_ptr<AudioInput>(input)),
            recordingFileStoreProvider.overrideWithValue(std::make_shared<RecordingFileStore>([base] { return base; })),
            preferenceStoreProvider.overrideWithValue(preferences),
            recorderNoticeEnabledProvider.overrideWithValue(true),
        });
        // Texts and theme go on the window before a test creates its widgets, which are children
        // of that window.
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        installAppTheme(&window, lightAppTheme());
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        // A test may end while still recording. The recorder is stopped first, then the container
        // is dropped, and the database closes last, so the stop can still write its rows.
        if (auto recorder = scope->readNotifier(recorderServiceProvider); activeRecording(recorder->state()))
            await(recorder->stop());
        scope.reset();
        DatabaseTest::TearDown();
    }
    // Flows open their dialogs asynchronously, so this spins until one of the wanted type hangs
    // below the window. It returns null if none appears in time, which callers must check.
    template <class Dialog>
    Dialog* openDialog()
    {
        Dialog* found = nullptr;
        spinUntil([&] { return (found = window.findChild<Dialog*>()) != nullptr; });
        return found;
    }

    std::shared_ptr<FakeAudioInput> input = std::make_shared<FakeAudioInput>();
    std::shared_ptr<PreferenceStore> preferences;
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
};

TEST_F(RecorderScreensTest, TheNoticeShowsUntilAcceptedOnce)
{
    // Not awaited yet: the answer comes only after a button in the dialog is clicked.
    auto cancelled = ensureRecorderNoticeAccepted(&window, scope.get());
    RecorderNoticeDialog* notice = openDialog<RecorderNoticeDialog>();
    ASSERT_NE(notice, nullptr);
    notice->findChild<QPushButton*>(QStringLiteral("noticeCancel"))->click();
    EXPECT_FALSE(await(std::move(cancelled)));
    // Cancelling stores nothing, so the next call has to ask again.
    EXPECT_FALSE(await(preferences->readPreference(QString::fromLatin1(kRecorderNoticeSeenKey))).has_value());
    // A widget released with deleteLater stays in the tree until its deferred delete is handled.
    // Without this step openDialog could find the cancelled notice again instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(window.findChild<RecorderNoticeDialog*>(), nullptr);

    auto accepted = ensureRecorderNoticeAccepted(&window, scope.get());
    notice = openDialog<RecorderNoticeDialog>();
    ASSERT_NE(notice, nullptr);
    notice->findChild<QPushButton*>(QStringLiteral("noticeConfirm"))->click();
    EXPECT_TRUE(await(std::move(accepted)));
    EXPECT_EQ(await(preferences->readPreference(QString::fromLatin1(kRecorderNoticeSeenKey))), QStringLiteral("true"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stored "true" answers by itself now: the call finishes without a click and no dialog is
    // left in the window.
    EXPECT_TRUE(await(ensureRecorderNoticeAccepted(&window, scope.get())));
    EXPECT_EQ(window.findChild<RecorderNoticeDialog*>(), nullptr);
}

TEST_F(RecorderScreensTest, StartDialogAnswers)
{
    // One run of the dialog: what is typed and picked, and the answer submit must leave. The
    // expected value holds the notebook id first, then the title.
    struct Case {
        const char* name;
        QString typed;
        std::optional<QString> initialNotebook;
        int pick; // combo index to choose, -1: leave
        LectureStartChoice expected;
    };
    const std::vector<Case> cases{
        {"cleared title gives the default", QString(), std::nullopt, -1, {std::nullopt, QStringLiteral("Default")}},
        {"typed title is trimmed",
         QStringLiteral("  Cells  "),
         std::nullopt,
         -1,
         {std::nullopt, QStringLiteral("Cells")}},
        {"the initial notebook stays",
         QStringLiteral("A"),
         QStringLiteral("n1"),
         -1,
         {QStringLiteral("n1"), QStringLiteral("A")}},
        {"no-notebook item clears it",
         QStringLiteral("A"),
         QStringLiteral("n1"),
         0,
         {std::nullopt, QStringLiteral("A")}},
    };
    // A child container that replaces only the notebook list, so the dialog has one notebook to
    // offer.
    ProviderContainer withNotebooks(*scope, {notebookChoicesProvider.overrideWith([](Ref&) {
        return Stream<std::vector<NotebookChoice>>::value({{QStringLiteral("n1"), QStringLiteral("Biology")}});
    })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LectureStartDialog dialog(&withNotebooks, QStringLiteral("Default"), c.initialNotebook, &window);
        // The list arrives through a stream. Two entries means it is there: the no-notebook item
        // at index 0 and Biology after it.
        ASSERT_TRUE(spinUntil([&] { return dialog.notebookField()->count() == 2; }));
        dialog.titleField()->setText(c.typed);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the test emits it by hand.
        if (c.pick >= 0) {
            dialog.notebookField()->setCurrentIndex(c.pick);
            emit dialog.notebookField()->activated(c.pick);
        }
        dialog.submit();
        EXPECT_EQ(dialog.answer(), c.expected);
    }

    // Without notebooks the field is not offered and the answer has none.
    LectureStartDialog bare(scope.get(), QStringLiteral("Default"), QStringLiteral("gone"), &window);
    // This dialog gets scope itself, without the notebook list above; the initial id "gone" must
    // not reach the answer.
    drainEvents();
    // The dialog is not shown, so isVisible would be false anyway. isVisibleTo tells whether the
    // field's row was hidden on its own account.
    EXPECT_FALSE(bare.notebookField()->parentWidget()->isVisibleTo(&bare));
    bare.submit();
    EXPECT_EQ(bare.answer()->notebookId, std::nullopt);
}

TEST_F(RecorderScreensTest, RecordButtonStartsForItsNotebookThenOpensTheRunningOne)
{
    // With the notice marked as seen, the click goes on to recording instead of waiting for a
    // dialog.
    await(preferences->writePreference(QString::fromLatin1(kRecorderNoticeSeenKey), QStringLiteral("true")));
    exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('nb', 'Biology', 0, 0)"));
    NotebookRecordButton button(
        *scope, QStringLiteral("nb"), [] { return QStringLiteral("Biology"); }, &window);
    button.micButton()->click();
    auto recorder = scope->readNotifier(recorderServiceProvider);
    ASSERT_TRUE(spinUntil([&] { return activeRecording(recorder->state()) != nullptr; }));
    EXPECT_EQ(activeRecording(recorder->state())->notebookId, QStringLiteral("nb"));
    // Only the start of the title is fixed here; it comes from the callback, followed by a
    // separator and a part left unchecked.
    EXPECT_TRUE(activeRecording(recorder->state())->title.startsWith(QStringLiteral("Biology · ")));
    EXPECT_TRUE(button.chip()->isVisibleTo(&button));
    EXPECT_FALSE(button.micButton()->isVisibleTo(&button));

    // Another notebook's button only shows the running recording.
    NotebookRecordButton other(
        *scope, QStringLiteral("nb2"), [] { return QStringLiteral("History"); }, &window);
    EXPECT_TRUE(other.chip()->isVisibleTo(&other));
    // click() works on a hidden button too, so this checks that the handler itself starts no
    // second recording: still one row and one opened stream.
    other.micButton()->click();
    drainEvents();
    EXPECT_EQ(count(QStringLiteral("recordings")), 1);
    EXPECT_EQ(input->streams, 1);
}

TEST_F(RecorderScreensTest, LiveScreenAndStatusBarFollowTheRecorder)
{
    LiveRecordingScreen live(*scope, &window);
    RecordingStatusBar bar(*scope, &window);
    EXPECT_FALSE(live.findChild<QLabel*>(QStringLiteral("liveElapsed"))->isVisibleTo(&live));
    EXPECT_FALSE(bar.isVisibleTo(&window));

    auto recorder = scope->readNotifier(recorderServiceProvider);
    // Started on the recorder directly, which skips the notice and the start dialog.
    ASSERT_EQ(await(recorder->start(std::nullopt, QStringLiteral("Cells"), QString())), RecorderStartResult::started);
    input->send(adtsFrames(100)); // 6.4 s
    // No events are drained after send, so the new elapsed time must reach both widgets within
    // that call. The 6.4 s are shown as 0:06.
    EXPECT_TRUE(bar.isVisibleTo(&window));
    EXPECT_EQ(bar.text(), QStringLiteral("Recording · 0:06"));
    EXPECT_EQ(live.findChild<QLabel*>(QStringLiteral("liveElapsed"))->text(), QStringLiteral("0:06"));
    // The recording was started without a notebook, so there is none to open.
    EXPECT_FALSE(live.findChild<QPushButton*>(QStringLiteral("liveOpenNotebook"))->isVisibleTo(&live));

    live.findChild<QPushButton*>(QStringLiteral("livePause"))->click();
    // Pausing finishes asynchronously; the texts are read only once the state says paused.
    ASSERT_TRUE(spinUntil([&] { return activeRecording(recorder->state())->paused; }));
    EXPECT_EQ(bar.text(), QStringLiteral("Paused · 0:06"));
    EXPECT_EQ(live.findChild<QLabel*>(QStringLiteral("liveStatus"))->text(), QStringLiteral("Paused"));
    EXPECT_FALSE(live.findChild<RecordingLevelMeter*>()->isActive());

    // Marking works while paused as well, and a single mark uses the singular text.
    live.findChild<QPushButton*>(QStringLiteral("liveMark"))->click();
    ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("recording_marks")) == 1; }));
    EXPECT_EQ(live.findChild<QLabel*>(QStringLiteral("liveMarks"))->text(), QStringLiteral("1 moment marked"));

    // Stopping straight from the paused state must still save the recording.
    live.findChild<QPushButton*>(QStringLiteral("liveStop"))->click();
    ASSERT_TRUE(spinUntil([&] { return !activeRecording(recorder->state()); }));
    EXPECT_FALSE(bar.isVisibleTo(&window));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings")).toText(), QStringLiteral("saved"));
}

TEST_F(RecorderScreensTest, LiveButtonsWrapWholeAndCentredOnANarrowWindow)
{
    // Replaces the English texts before the screen is built; with the Italian labels the three
    // buttons need more than one row at this width.
    installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("it"))));
    window.resize(400, 800);
    LiveRecordingScreen live(*scope, &window);
    live.resize(400, 800);
    // Shown for real, because the button positions below are only meaningful after a layout pass.
    live.show();
    auto recorder = scope->readNotifier(recorderServiceProvider);
    ASSERT_EQ(await(recorder->start(std::nullopt, QStringLiteral("Cells"), QString())), RecorderStartResult::started);
    input->send(adtsFrames(20));
    drainEvents();

    QList<QRect> boxes;
    for (const char* name : {"liveMark", "livePause", "liveStop"}) {
        auto* button = live.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisibleTo(&live)) << name;
        // As wide as the whole label asks for: nothing is cut off.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        // Mapped to the screen's coordinates, so boxes can be compared whatever widgets the
        // buttons sit in.
        const QRect box(button->mapTo(&live, QPoint()), button->size());
        EXPECT_GE(box.left(), 24) << name;
        EXPECT_LE(box.right(), 400 - 24) << name;
        boxes.append(box);
    }
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    // They no longer fit on one row; each row sits in the middle of the page.
    EXPECT_GT(boxes.last().top(), boxes.first().top());
    const QRect last = boxes.last();
    // Compares the free space on both sides inside the 24 px margins. QRect::right() is the last
    // pixel inside, hence the extra 1: a box from 100 to 299 leaves 76 on the left and 375 - 299 =
    // 76 on the right. Two pixels are allowed for rounding. The last button must have its row to
    // itself for this to hold.
    EXPECT_LE(std::abs((last.left() - 24) - (400 - 24 - 1 - last.right())), 2);
}

TEST_F(RecorderScreensTest, MissingAudioToolsOpenTheToolsDialogAndStartNothing)
{
    // Permission is granted, so the failure can only come from ensureAvailable; the other methods
    // do nothing.
    class NoSoundServer final : public AudioInput {
    public:
        QCoro::Task<bool> hasPermission() override { co_return true; }
        void ensureAvailable() override { throw AudioToolsMissing("no sound server"); }
        Stream<QByteArray> startStream() override { return {}; }
        Stream<double> levelStream() override { return {}; }
        QCoro::Task<> pause() override { co_return; }
        QCoro::Task<> resume() override { co_return; }
        QCoro::Task<> stop() override { co_return; }
    };
    await(preferences->writePreference(QString::fromLatin1(kRecorderNoticeSeenKey), QStringLiteral("true")));
    // The recorder is overridden along with the input, which gives this container a
    // RecorderService of its own, apart from the one in scope.
    ProviderContainer silent(
        *scope,
        {audioInputProvider.overrideWithValue(std::shared_ptr<AudioInput>(std::make_shared<NoSoundServer>())),
         recorderServiceProvider.overrideWithNotifier([] { return std::make_shared<RecorderService>(); })});
    // Run detached so the test can go on and work the dialog the flow opens. askDetails is off to
    // leave out the questions about title and notebook.
    runDetached(startRecordingFromScreen(&window, &silent, RecordingStartRequest{.askDetails = false}));
    AudioToolsMissingDialog* dialog = openDialog<AudioToolsMissingDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("audioToolsCopy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("sudo apt install ffmpeg pulseaudio-utils"));
    EXPECT_EQ(count(QStringLiteral("recordings")), 0);
    // Closed while silent, which the detached flow was given a pointer to, still exists.
    dialog->findChild<QPushButton*>(QStringLiteral("audioToolsClose"))->click();
}

} // namespace
