/*
 * Plays a recording made of several segment files as one timeline, through two players with the
 * same interface. The silent one answers play, pause and seek with events queued on the Qt event
 * loop. The audio one drives the platform's player and converts between recording time and an item
 * with an offset. Loading comes first there, because it fills the durations that both conversions
 * count with. Positions and playing flags travel back through stream controllers, which dispose
 * closes.
 */
#include "app/lectures/player/lecture_player.h"

#include "app/lectures/audio_input.h"

#include "platform/plugins/audio_player.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <stdexcept>

namespace brivane {

using std::chrono::microseconds;

namespace {

// Hands `value` to the controller's listeners of now, after the caller has returned.
template <class T>
void addLater(const std::shared_ptr<StreamController<T>>& controller, T value)
{
    // Without a listener now the value is dropped, so one who subscribes before the next event
    // loop turn does not get it.
    if (!controller->hasListener())
        return;
    // A weak reference: a queued event must not keep the controller alive after its player is
    // gone.
    std::weak_ptr<StreamController<T>> weak = controller;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, value] {
            // Dispose may have closed the controller between queueing and delivery, so both are
            // checked again here.
            if (auto alive = weak.lock(); alive && !alive->isClosed())
                alive->add(value);
        },
        Qt::QueuedConnection);
}

} // namespace

// Shared pointers, because addLater needs weak references to the controllers.
struct SilentLecturePlayer::Streams {
    std::shared_ptr<StreamController<microseconds>> positions = std::make_shared<StreamController<microseconds>>();
    std::shared_ptr<StreamController<bool>> playing = std::make_shared<StreamController<bool>>();
};

SilentLecturePlayer::SilentLecturePlayer()
    : streams_(std::make_shared<Streams>())
{
}

SilentLecturePlayer::~SilentLecturePlayer() = default;

QCoro::Task<> SilentLecturePlayer::loadRecordingSegments(std::vector<PlayerSegment> segments)
{
    loaded_.clear();
    for (PlayerSegment& segment : segments)
        loaded_.push_back(std::move(segment));
    co_return;
}

QCoro::Task<> SilentLecturePlayer::play()
{
    addLater(streams_->playing, true);
    co_return;
}

QCoro::Task<> SilentLecturePlayer::pause()
{
    addLater(streams_->playing, false);
    co_return;
}

// The target goes out as the new position unclamped; limiting it to the recording is up to the
// caller.
QCoro::Task<> SilentLecturePlayer::seek(microseconds target)
{
    addLater(streams_->positions, target);
    co_return;
}

Stream<microseconds> SilentLecturePlayer::positionStream()
{
    return streams_->positions->stream();
}

Stream<bool> SilentLecturePlayer::playingStream()
{
    return streams_->playing->stream();
}

QCoro::Task<> SilentLecturePlayer::dispose()
{
    streams_->positions->close();
    streams_->playing->close();
    co_return;
}

// With durations of 10 s and 5 s, 12 s gives item 1 at 2 s, and exactly 10 s gives item 1 at 0. A
// target of 20 s falls to the last item, clamped to its end at 5 s; -3 s gives item 0 at 0.
std::pair<int, microseconds> locateInSegments(const std::vector<microseconds>& durations, microseconds target)
{
    if (durations.empty())
        return {0, microseconds(0)};
    microseconds start{0};
    for (size_t i = 0; i < durations.size(); ++i) {
        const microseconds end = start + durations[i];
        if (target < end || i + 1 == durations.size())
            return {int(i), std::clamp(target - start, microseconds(0), durations[i])};
        start = end;
    }
    return {0, microseconds(0)};
}

// The inverse of locateInSegments: with 10 s and 5 s, item 1 at 2 s is 12 s. An item past the end
// counts all durations.
microseconds recordingTimeOf(const std::vector<microseconds>& durations, int item, microseconds position)
{
    microseconds before{0};
    for (int i = 0; i < item && i < int(durations.size()); ++i)
        before += durations[size_t(i)];
    return before + position;
}

struct AudioLecturePlayer::State {
    std::unique_ptr<AudioPlayer> player;
    std::vector<microseconds> durations;
    StreamController<microseconds> positions;
    StreamController<bool> playing;
};

AudioLecturePlayer::AudioLecturePlayer(std::unique_ptr<AudioPlayer> player)
    : state_(std::make_shared<State>())
{
    state_->player = std::move(player);
    // The state stays without a player: loading then throws, while play, pause, seek and setSpeed
    // do nothing.
    if (!state_->player)
        return;
    // A raw pointer, since a shared one held by the player's callbacks would make the state own
    // itself. The destructor and dispose therefore clear the callbacks.
    State* state = state_.get();
    state_->player->setEvents({
        [state](int item, microseconds position) {
            // A negative item counts as the first one.
            state->positions.add(recordingTimeOf(state->durations, std::max(item, 0), position));
        },
        [state](bool playing, bool completed) { state->playing.add(playing && !completed); },
    });
}

AudioLecturePlayer::~AudioLecturePlayer()
{
    if (state_->player)
        state_->player->setEvents({});
}

QCoro::Task<> AudioLecturePlayer::loadRecordingSegments(std::vector<PlayerSegment> segments)
{
    // The coroutine's own reference keeps the state alive even if the player object goes first.
    auto state = state_;
    if (!state->player)
        throw std::runtime_error("no audio player on this system");
    // The spoken-word audio session has no counterpart on this desktop: nothing to set up.
    QStringList files;
    state->durations.clear();
    // Files and durations are filled in the same order, so the platform's item index also finds
    // the duration.
    for (const PlayerSegment& segment : segments) {
        files.append(segment.path);
        state->durations.push_back(segment.duration);
    }
    if (const QString why = state->player->setPlaylist(files); !why.isEmpty()) {
        // The platform keeps its old playlist on a refusal: empty both, or seeks counted with
        // no durations would land in the previous recording.
        state->durations.clear();
        state->player->setPlaylist({});
        throw std::runtime_error(why.toStdString());
    }
    co_return;
}

const std::vector<microseconds>& AudioLecturePlayer::segmentDurations() const
{
    return state_->durations;
}

QCoro::Task<> AudioLecturePlayer::play()
{
    auto state = state_;
    if (!state->player)
        co_return;
    // After the end, play starts over from the first segment.
    if (state->player->completed())
        state->player->seek(0, microseconds(0));
    state->player->play();
    if (!state->player->playing())
        throw AudioToolsMissing("no sound output to play on");
}

QCoro::Task<> AudioLecturePlayer::pause()
{
    if (state_->player)
        state_->player->pause();
    co_return;
}

QCoro::Task<> AudioLecturePlayer::seek(microseconds target)
{
    if (!state_->player)
        co_return;
    const auto [item, offset] = locateInSegments(state_->durations, target);
    state_->player->seek(item, offset);
}

QCoro::Task<> AudioLecturePlayer::setSpeed(double speed)
{
    if (state_->player)
        state_->player->setSpeed(speed);
    co_return;
}

Stream<microseconds> AudioLecturePlayer::positionStream()
{
    return state_->positions.stream();
}

Stream<bool> AudioLecturePlayer::playingStream()
{
    return state_->playing.stream();
}

QCoro::Task<> AudioLecturePlayer::dispose()
{
    // Callbacks go before the player and the streams, so no late event reaches a closed stream.
    if (state_->player) {
        state_->player->setEvents({});
        state_->player.reset();
    }
    state_->positions.close();
    state_->playing.close();
    co_return;
}

double nextPlaybackSpeed(double speed)
{
    constexpr size_t count = std::size(kPlaybackSpeeds);
    for (size_t i = 0; i < count; ++i) {
        // Exact comparison works because these speeds have exact binary values. From 2 the index
        // wraps, (3 + 1) % 4 = 0, back to 1.
        if (kPlaybackSpeeds[i] == speed)
            return kPlaybackSpeeds[(i + 1) % count];
    }
    return 1.0;
}

QString formatPlaybackSpeed(double speed, const QString& localeName)
{
    QLocale locale(localeName);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(speed, 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros are cut only after a decimal point: "1.50" becomes "1.5", and "2.00" becomes "2." and
    // then "2".
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text + QChar(0x00D7);
}

} // namespace brivane
