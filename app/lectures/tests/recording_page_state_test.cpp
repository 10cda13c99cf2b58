// The recording page's state without widgets: when the player loads and seeks to the opened
// moment, which cards and actions a recording in each state shows, and the edits it accepts.

#include "app/lectures/detail/recording_page_state.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Fields not set here keep their defaults, so a test built on this says nothing about duration or
// dates. Without the second argument the recording belongs to no notebook.
Recording recordingIn(RecordingStatus status, std::optional<QString> notebook = std::nullopt)
{
    Recording recording;
    recording.id = QStringLiteral("r1");
    recording.title = QStringLiteral("Analisi 1");
    recording.status = status;
    recording.notebookId = std::move(notebook);
    return recording;
}

// Braced initialisers run left to right, so the path is built after seq has moved on: {30, 45}
// gives seq 0 with rec/1.m4a and seq 1 with rec/2.m4a. The lengths are kept in microseconds.
std::vector<RecordingSegment> segments(std::initializer_list<int> secondsEach)
{
    std::vector<RecordingSegment> rows;
    qint64 seq = 0;
    for (const int each : secondsEach)
        rows.push_back({seq++, QStringLiteral("rec/%1.m4a").arg(seq), microseconds(seconds(each))});
    return rows;
}

// A load needs both a finished recording and at least one row, in whichever order they arrive, and
// is handed out a single time.
TEST(RecordingPageState, ThePlayerLoadsOnceWithTheFirstRowsOfAFinishedRecording)
{
    RecordingPageState state;
    EXPECT_FALSE(state.takeLoad()); // nothing known yet
    state.segments = segments({30, 45});
    EXPECT_FALSE(state.takeLoad()); // rows before the recording
    state.recording = recordingIn(RecordingStatus::recording);
    EXPECT_FALSE(state.takeLoad()); // still being recorded
    state.recording = recordingIn(RecordingStatus::saved);
    const std::optional<std::vector<RecordingSegment>> load = state.takeLoad();
    ASSERT_TRUE(load);
    EXPECT_EQ(*load, state.segments);
    // The length is the sum of the rows: 30 s + 45 s = 75 s.
    EXPECT_EQ(state.length(), microseconds(seconds(75)));
    state.segments = segments({30, 45, 10});
    EXPECT_FALSE(state.takeLoad()); // what plays stays
    // Taking the rows does not count as a load; the counter moves when loaded() reports that the
    // player has them.
    EXPECT_EQ(state.loadCount(), 0);
    state.loaded();
    EXPECT_EQ(state.loadCount(), 1);

    RecordingPageState empty;
    empty.recording = recordingIn(RecordingStatus::transcribed);
    // A refused take must not use up the one load, or a page opened before its rows arrive would
    // stay without a player.
    EXPECT_FALSE(empty.takeLoad()); // no rows yet: a later change loads
    empty.segments = segments({5});
    EXPECT_TRUE(empty.takeLoad());
}

TEST(RecordingPageState, TheOpenedMomentIsSoughtOnce)
{
    RecordingPageState plain;
    EXPECT_EQ(plain.takeStartSeek(), std::nullopt);
    RecordingPageState at(milliseconds(61500));
    // 61500 ms is 61,500,000 µs. The first call consumes the moment, so a later one cannot pull
    // playback back to it.
    EXPECT_EQ(at.takeStartSeek(), microseconds(61500000));
    EXPECT_EQ(at.takeStartSeek(), std::nullopt);
}

TEST(RecordingPageState, WhatThePageShowsFollowsTheRecordingsState)
{
    // The bool columns after audioUnavailable are the expected answers; remove stands for both
    // canDelete() and canExport(), which agree in these states.
    struct Case {
        const char* name;
        RecordingStatus status;
        bool audioUnavailable;
        bool live, unavailable, player, share, replay, remove;
    };
    // A live recording outranks a failed load: it keeps the live card and shows no unavailable
    // card. Once transcribed, missing audio swaps the player for the unavailable card but leaves
    // share and replay.
    const std::vector<Case> cases{
        {"recording", RecordingStatus::recording, false, true, false, false, false, false, false},
        {"recording, failed load", RecordingStatus::recording, true, true, false, false, false, false, false},
        {"saved", RecordingStatus::saved, false, false, false, true, true, true, true},
        {"transcribed, no audio", RecordingStatus::transcribed, true, false, true, false, true, true, true},
        {"failed", RecordingStatus::failed, false, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh state, because an unavailable mark would carry over into the
        // next one.
        RecordingPageState state;
        state.recording = recordingIn(c.status);
        if (c.audioUnavailable)
            state.markAudioUnavailable();
        EXPECT_EQ(state.showsLiveCard(), c.live);
        EXPECT_EQ(state.showsUnavailableCard(), c.unavailable);
        EXPECT_EQ(state.showsPlayer(), c.player);
        EXPECT_EQ(state.showsShare(true), c.share);
        EXPECT_FALSE(state.showsShare(false));
        // Replay needs both arguments true; either one false hides it in each of these states.
        EXPECT_EQ(state.showsReplay(true, true), c.replay);
        EXPECT_FALSE(state.showsReplay(false, true));
        EXPECT_FALSE(state.showsReplay(true, false));
        EXPECT_EQ(state.canDelete(), c.remove);
        EXPECT_EQ(state.canExport(), c.remove);
    }
    // Before the recording is known, deleting and sharing are refused too.
    const RecordingPageState unknown;
    EXPECT_FALSE(unknown.canDelete());
    EXPECT_FALSE(unknown.showsShare(true));
}

TEST(RecordingPageState, TheNotebookChipNamesAChoiceThatStillExists)
{
    const std::vector<NotebookChoice> choices{{QStringLiteral("n1"), QStringLiteral("Analisi")},
                                              {QStringLiteral("n2"), QStringLiteral("Fisica")}};
    RecordingPageState state;
    EXPECT_EQ(state.notebookTitle(choices), std::nullopt);
    state.recording = recordingIn(RecordingStatus::saved);
    EXPECT_EQ(state.notebookTitle(choices), std::nullopt);
    state.recording = recordingIn(RecordingStatus::saved, QStringLiteral("n2"));
    EXPECT_EQ(state.notebookTitle(choices), QStringLiteral("Fisica"));
    // An id that matches no choice gives no title, the same answer as a recording without a
    // notebook.
    state.recording = recordingIn(RecordingStatus::saved, QStringLiteral("gone"));
    EXPECT_EQ(state.notebookTitle(choices), std::nullopt);
}

TEST(RecordingPageState, EditsAndAnswers)
{
    // The start goes back five seconds and stops at zero: 12 s becomes 7 s, while 3 s would become
    // -2 s and gives 0.
    EXPECT_EQ(RecordingPageState::markPlayStart(microseconds(seconds(12))), microseconds(seconds(7)));
    EXPECT_EQ(RecordingPageState::markPlayStart(microseconds(seconds(3))), microseconds(0));

    // A dismissed dialog and a blank title both mean no rename. Otherwise the outer spaces go and
    // the inner one stays.
    EXPECT_EQ(RecordingPageState::renameTitle(std::nullopt), std::nullopt);
    EXPECT_EQ(RecordingPageState::renameTitle(QStringLiteral("  \t ")), std::nullopt);
    EXPECT_EQ(RecordingPageState::renameTitle(QStringLiteral("  Fisica 2 ")), QStringLiteral("Fisica 2"));

    // Just 1 to 3 name a content; the values on either side, -1, 0 and 4, must give nothing rather
    // than a wrong cast.
    const std::vector<std::pair<int, std::optional<RecordingShareContent>>> answers{
        {-1, std::nullopt},
        {0, std::nullopt},
        {1, RecordingShareContent::audio},
        {2, RecordingShareContent::transcript},
        {3, RecordingShareContent::both},
        {4, std::nullopt},
    };
    for (const auto& [answer, content] : answers)
        EXPECT_EQ(RecordingPageState::shareChoice(answer), content) << answer;
}

} // namespace
} // namespace brivane
