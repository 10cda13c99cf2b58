#pragma once

// A recording plays as one timeline: its segment files follow each other, and every position,
// seek and length is in recording time, from 0 to the sum of the segments' durations, whichever
// file holds that moment.

#include "platform/async/stream.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace brivane {

class AudioPlayer;

struct PlayerSegment {
    std::chrono::microseconds duration{0};
    QString path; // absolute
};

class LecturePlayer {
public:
    virtual ~LecturePlayer() = default;
    // A recording's segments in playing order become the whole playlist and the durations that
    // seeks and positions count with, replacing what was loaded before; playback does not start.
    // Throws when a file cannot be played, and then nothing stays loaded: no durations of the new
    // recording beside the playlist of an old one.
    virtual QCoro::Task<> loadRecordingSegments(std::vector<PlayerSegment> segments) = 0;
    // Starts playback and returns without waiting for it to end. Throws AudioToolsMissing when
    // the system has no sound output to play on.
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(std::chrono::microseconds target) = 0;
    virtual QCoro::Task<> setSpeed(double speed) = 0;
    // Positions in recording time; any number of listeners.
    virtual Stream<std::chrono::microseconds> positionStream() = 0;
    virtual Stream<bool> playingStream() = 0;
    virtual QCoro::Task<> dispose() = 0;
};

// Produces no sound and lets no time pass: positions change only through seek. Each event
// reaches the listeners present when it was added, on a later turn of the event loop.
class SilentLecturePlayer final : public LecturePlayer {
public:
    SilentLecturePlayer();
    ~SilentLecturePlayer() override;

    QCoro::Task<> loadRecordingSegments(std::vector<PlayerSegment> segments) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(std::chrono::microseconds target) override;
    QCoro::Task<> setSpeed(double) override { co_return; }
    Stream<std::chrono::microseconds> positionStream() override;
    Stream<bool> playingStream() override;
    QCoro::Task<> dispose() override;

    const std::vector<PlayerSegment>& loaded() const { return loaded_; }

private:
    struct Streams;
    std::shared_ptr<Streams> streams_;
    std::vector<PlayerSegment> loaded_;
};

// Where target `t` of recording time lies: the first segment that ends after it (else the
// last one) and the offset in it, kept inside that segment. No segments: item 0 at 0.
std::pair<int, std::chrono::microseconds> locateInSegments(const std::vector<std::chrono::microseconds>& durations,
                                                           std::chrono::microseconds target);
// Recording time of `position` inside item `item`.
std::chrono::microseconds recordingTimeOf(const std::vector<std::chrono::microseconds>& durations, int item,
                                          std::chrono::microseconds position);

// Over the host's audio player. A player that could not be made fails every load.
class AudioLecturePlayer final : public LecturePlayer {
public:
    explicit AudioLecturePlayer(std::unique_ptr<AudioPlayer> player);
    ~AudioLecturePlayer() override;

    QCoro::Task<> loadRecordingSegments(std::vector<PlayerSegment> segments) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> seek(std::chrono::microseconds target) override;
    QCoro::Task<> setSpeed(double speed) override;
    Stream<std::chrono::microseconds> positionStream() override;
    Stream<bool> playingStream() override;
    QCoro::Task<> dispose() override;

    // The durations seeks and positions count with, one per loaded segment.
    const std::vector<std::chrono::microseconds>& segmentDurations() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

using LecturePlayerFactory = std::function<std::unique_ptr<LecturePlayer>()>;

// Every screen that plays takes one player of its own from here and disposes it when it goes.
inline const Provider<LecturePlayerFactory> lecturePlayerFactoryProvider{
    [](Ref&) -> LecturePlayerFactory { return [] { return std::make_unique<SilentLecturePlayer>(); }; }, KeepAlive::yes,
    "lecturePlayerFactory"};

// 1, 1.25, 1.5, 2; a speed not among them goes back to 1.
inline constexpr double kPlaybackSpeeds[] = {1.0, 1.25, 1.5, 2.0};
double nextPlaybackSpeed(double speed);
// The speed as "0.##" in the locale `localeName` ("it": 1,25), then "×".
QString formatPlaybackSpeed(double speed, const QString& localeName);

inline constexpr std::chrono::seconds kSkipStep{10};

} // namespace brivane
