/*
 * Checks how a recording made of several audio files is played as one timeline. A recording
 * platform player notes what it is told and lets the tests raise position and state events; the
 * lecture player above it converts between recording time and an item with an offset. Durations
 * and playlist have to change together, since a seek is worked out from the durations and carried
 * out on the playlist. The silent player and the speed helpers are tested on their own.
 */
#include "app/lectures/audio_input.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/lecture_player.h"
#include "platform/plugins/audio_player.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

// The platform player as the lecture player drives it: what it was told, and events on demand.
class RecordingAudioPlayer final : public AudioPlayer {
public:
    // The tests call these callbacks themselves to act as the platform reporting back.
    void setEvents(AudioPlayerEvents value) override { events = std::move(value); }
    // Like the host's: a refused list leaves the playlist as it was.
    QString setPlaylist(const QStringList& value) override
    {
        // An entry must equal `refuse` exactly. The returned text is the error, and an empty
        // string means that the list was accepted.
        if (!refuse.isEmpty() && value.contains(refuse))
            return QStringLiteral("no audio in ") + refuse;
        files = value;
        return {};
    }
    void play() override
    {
        calls.push_back(QStringLiteral("play"));
        // There is no error to return, so an unavailable output shows only in playing() staying
        // false after the call.
        isPlaying = !noOutput;
    }
    void pause() override { calls.push_back(QStringLiteral("pause")); }
    void seek(int item, microseconds position) override
    {
        // Positions are noted in milliseconds, so a jump to the start reads "seek 0 0". Seeking
        // also takes the player off the end, which clears the completed flag.
        calls.push_back(QStringLiteral("seek %1 %2").arg(item).arg(position.count() / 1000));
        isCompleted = false;
    }
    void setSpeed(double value) override { speed = value; }
    int currentItem() const override { return 0; }
    microseconds position() const override { return 0us; }
    bool playing() const override { return isPlaying; }
    bool completed() const override { return isCompleted; }

    AudioPlayerEvents events;
    QStringList files;
    QStringList calls;
    QString refuse;
    double speed = 1.0;
    bool isCompleted = false;
    bool isPlaying = false;
    bool noOutput = false; // like the host without a sound server: play starts nothing
};

// Makes one segment per length, numbered from 0: {300, 120} gives /data/r1/0.aac and
// /data/r1/1.aac. Another id gives other paths, which lets a test tell two recordings apart.
std::vector<PlayerSegment> lecture(std::initializer_list<int> seconds, const QString& id = QStringLiteral("r1"))
{
    std::vector<PlayerSegment> segments;
    int index = 0;
    for (int length : seconds)
        segments.push_back({std::chrono::seconds(length), QStringLiteral("/data/%1/%2.aac").arg(id).arg(index++)});
    return segments;
}

TEST(LecturePlayer, SeeksLandInTheSegmentThatHoldsTheTarget)
{
    // The segments start at 0, 300 and 600 s and end at 720 s. A target of 450 s is 150 s into
    // item 1. A target exactly on a border belongs to the segment that starts there, so 300 s is
    // item 1 at 0, while 299 s is still item 0.
    const std::vector<microseconds> durations{300s, 300s, 120s};
    const struct {
        microseconds target;
        int item;
        microseconds offset;
    } cases[] = {
        {450s, 1, 150s}, {600s, 2, 0s},   {800s, 2, 120s}, // past the end: the end of the last
        {300s, 1, 0s},   {299s, 0, 299s}, {-5s, 0, 0s},    {0s, 0, 0s},
    };
    for (const auto& c : cases) {
        const auto [item, offset] = locateInSegments(durations, c.target);
        EXPECT_EQ(item, c.item) << c.target.count();
        EXPECT_EQ(offset, c.offset) << c.target.count();
    }
    // With no segments the answer is still a usable pair, item 0 at offset 0.
    EXPECT_EQ(locateInSegments({}, 50s), std::make_pair(0, 0us));
    // The way back adds the durations before the item: 300 + 300 + 30 = 630 s. Item 7 does not
    // exist, so all 720 s are added to its 1 s.
    EXPECT_EQ(recordingTimeOf(durations, 2, 30s), 630s);
    EXPECT_EQ(recordingTimeOf(durations, 7, 1s), 721s); // never more than the loaded durations
}

TEST(LecturePlayer, AudioPlayerReportsRecordingTimeAndStartsOverAfterTheEnd)
{
    auto owned = std::make_unique<RecordingAudioPlayer>();
    // The lecture player takes ownership below; this pointer is valid only as long as that player
    // keeps the platform player.
    RecordingAudioPlayer* platform = owned.get();
    AudioLecturePlayer player(std::move(owned));
    std::vector<microseconds> positions;
    std::vector<bool> playing;
    auto p = player.positionStream().listen([&](const microseconds& at) { positions.push_back(at); });
    auto q = player.playingStream().listen([&](const bool& now) { playing.push_back(now); });

    await(player.loadRecordingSegments(lecture({300, 300, 120})));
    EXPECT_EQ(platform->files.size(), 3);
    platform->events.onPosition(2, 30s);
    platform->events.onPosition(-1, 4s); // no item yet counts as the first
    EXPECT_EQ(positions, (std::vector<microseconds>{630s, 4s}));

    await(player.seek(450s));
    platform->events.onState(true, false);
    platform->events.onState(true, true); // the end was heard: not playing
    EXPECT_EQ(playing, (std::vector<bool>{true, false}));

    // Puts the platform at its end and forgets the earlier seek, so the list below holds just what
    // play() does: go back to the start first, then play.
    platform->isCompleted = true;
    platform->calls.clear();
    await(player.play());
    EXPECT_EQ(platform->calls, (QStringList{QStringLiteral("seek 0 0"), QStringLiteral("play")}));
    await(player.setSpeed(1.5));
    EXPECT_EQ(platform->speed, 1.5);
    await(player.dispose());
}

TEST(LecturePlayer, PlayWithoutASoundOutputSaysSoAndNothingPlays)
{
    auto owned = std::make_unique<RecordingAudioPlayer>();
    RecordingAudioPlayer* platform = owned.get();
    platform->noOutput = true;
    AudioLecturePlayer player(std::move(owned));
    await(player.loadRecordingSegments(lecture({300})));
    // The platform's play() returns nothing, so the missing output has to be noticed from the
    // player not playing afterwards.
    EXPECT_THROW(await(player.play()), AudioToolsMissing);

    // The views' controller turns it into its signal and keeps showing Play.
    auto again = std::make_unique<RecordingAudioPlayer>();
    again->noOutput = true;
    // The factory wraps this same pointer in a unique_ptr, so it may run only once: a second call
    // would give the player two owners.
    auto* shared = again.release();
    LecturePlaybackController controller(
        [shared] { return std::make_unique<AudioLecturePlayer>(std::unique_ptr<AudioPlayer>(shared)); });
    int told = 0;
    QObject::connect(&controller, &LecturePlaybackController::soundUnavailable, [&] { ++told; });
    await(controller.load({RecordingSegment{0, QStringLiteral("recordings/r1/000.aac"), 300s}},
                          [](const QString& path) { return path; }));
    // The exception must not leave togglePlay(); the signal is the only notice, and it comes once.
    await(controller.togglePlay());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(controller.playing());
    await(controller.dispose());
}

TEST(LecturePlayer, ALoadReplacesTheDurationsAndThePlaylistTogether)
{
    auto owned = std::make_unique<RecordingAudioPlayer>();
    RecordingAudioPlayer* platform = owned.get();
    AudioLecturePlayer player(std::move(owned));

    await(player.loadRecordingSegments(lecture({300, 300, 42})));
    EXPECT_EQ(player.segmentDurations(), (std::vector<microseconds>{300s, 300s, 42s}));
    EXPECT_EQ(platform->files,
              (QStringList{QStringLiteral("/data/r1/0.aac"), QStringLiteral("/data/r1/1.aac"),
                           QStringLiteral("/data/r1/2.aac")}));
    EXPECT_TRUE(platform->calls.isEmpty()); // loading does not play

    // The second recording is shorter, so a duration or file left over from the first would show
    // up in these lists.
    await(player.loadRecordingSegments(lecture({7, 8}, QStringLiteral("r2"))));
    EXPECT_EQ(player.segmentDurations(), (std::vector<microseconds>{7s, 8s}));
    EXPECT_EQ(platform->files, (QStringList{QStringLiteral("/data/r2/0.aac"), QStringLiteral("/data/r2/1.aac")}));

    // Loading no segments is allowed and empties both sides.
    await(player.loadRecordingSegments({}));
    EXPECT_TRUE(player.segmentDurations().empty());
    EXPECT_TRUE(platform->files.isEmpty());
}

TEST(LecturePlayer, AFailingLoadLeavesNeitherDurationsNorAPlaylist)
{
    auto owned = std::make_unique<RecordingAudioPlayer>();
    RecordingAudioPlayer* platform = owned.get();
    AudioLecturePlayer player(std::move(owned));
    await(player.loadRecordingSegments(lecture({300, 300, 42})));

    // Refuses the second file of the new recording, so the load fails after a first recording was
    // already in place.
    platform->refuse = QStringLiteral("/data/r2/1.aac");
    try {
        await(player.loadRecordingSegments(lecture({10, 10}, QStringLiteral("r2"))));
        ADD_FAILURE() << "the load did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no audio in /data/r2/1.aac");
    }
    // A refused list leaves the old files in the platform player, so the lecture player has to
    // empty the playlist itself as well as its durations. The seek to 450 s then finds no segments
    // and becomes item 0 at 0.
    EXPECT_TRUE(player.segmentDurations().empty());
    EXPECT_TRUE(platform->files.isEmpty()); // no seek can land in the first recording
    await(player.seek(450s));
    EXPECT_EQ(platform->calls, QStringList{QStringLiteral("seek 0 0")});

    // Without a platform player a load is an error, because its files could not be played, while
    // play() does nothing.
    AudioLecturePlayer without(nullptr);
    EXPECT_THROW(await(without.loadRecordingSegments(lecture({10}))), std::runtime_error);
    EXPECT_NO_THROW(await(without.play()));
}

TEST(LecturePlayer, SilentPlayerEchoesOnALaterTurnAndOnlyToPresentListeners)
{
    SilentLecturePlayer player;
    await(player.seek(5s)); // nobody listens: lost
    std::vector<microseconds> positions;
    std::vector<bool> playing;
    auto p = player.positionStream().listen([&](const microseconds& at) { positions.push_back(at); });
    auto q = player.playingStream().listen([&](const bool& now) { playing.push_back(now); });

    // The silent player knows no end, so the position comes back as it was given, and only after
    // the event loop has turned.
    await(player.seek(99999s)); // nothing clamps it
    await(player.play());
    await(player.pause());
    EXPECT_TRUE(positions.empty()); // not while the call runs
    drainEvents();
    EXPECT_EQ(positions, (std::vector<microseconds>{99999s}));
    EXPECT_EQ(playing, (std::vector<bool>{true, false}));

    await(player.loadRecordingSegments(lecture({3, 4})));
    // A load replaces the segments of the one before it and does not add to them.
    await(player.loadRecordingSegments(lecture({7})));
    ASSERT_EQ(player.loaded().size(), 1u);
    EXPECT_EQ(player.loaded()[0].duration, 7s);
    drainEvents();
    EXPECT_EQ(positions.size(), 1u); // loads add nothing

    bool closed = false;
    // The third callback runs when the stream closes, which dispose() has to bring about for those
    // still listening.
    auto r = player.positionStream().listen([](const microseconds&) {}, {}, [&] { closed = true; });
    await(player.dispose());
    EXPECT_TRUE(closed);
}

TEST(LecturePlayer, SpeedsCycleAndAreWrittenInTheLocale)
{
    double speed = 1.0;
    std::vector<double> seen;
    // Each result is the next input, so four steps go once round: 1 to 1.25, 1.5, 2 and back to 1.
    // A speed that is not one of these, such as 1.1, starts again at 1.
    for (int i = 0; i < 4; ++i)
        seen.push_back(speed = nextPlaybackSpeed(speed));
    EXPECT_EQ(seen, (std::vector<double>{1.25, 1.5, 2.0, 1.0}));
    EXPECT_EQ(nextPlaybackSpeed(1.1), 1.0);

    // Trailing zeros are dropped, and the locale decides between decimal point and comma.
    EXPECT_EQ(formatPlaybackSpeed(1.0, QStringLiteral("en")), QStringLiteral("1×"));
    EXPECT_EQ(formatPlaybackSpeed(1.25, QStringLiteral("en")), QStringLiteral("1.25×"));
    EXPECT_EQ(formatPlaybackSpeed(1.5, QStringLiteral("en")), QStringLiteral("1.5×"));
    EXPECT_EQ(formatPlaybackSpeed(1.25, QStringLiteral("it")), QStringLiteral("1,25×"));
    EXPECT_EQ(formatPlaybackSpeed(2.0, QStringLiteral("it")), QStringLiteral("2×"));
}

} // namespace
