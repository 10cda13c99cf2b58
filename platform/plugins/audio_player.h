#pragma once

// The host's audio player: a playlist of local files played one after another without a gap,
// with the current item and the position inside it, seeks into a given item, a speed factor that
// keeps the pitch, and a completed state once the last item has been heard to its end. Events
// arrive on the UI thread.

#include "platform/engine/plugin_registry.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace brivane {

struct AudioPlayerEvents {
    // The current item (0 before any load) and the position heard inside it, several times a
    // second while playing and once after every seek.
    std::function<void(int item, std::chrono::microseconds position)> onPosition;
    // After every change of the playing flag or of the completed state.
    std::function<void(bool playing, bool completed)> onState;
};

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void setEvents(AudioPlayerEvents events) = 0;
    // Replaces the playlist and goes to the start of its first item, paused. Returns an empty
    // text, else why a file cannot be played (nothing is then loaded).
    virtual QString setPlaylist(const QStringList& files) = 0;
    // Without a sound output to play on (no sound server or device), nothing starts: playing()
    // stays false.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Goes to `position` inside item `item` (both clamped to the playlist); clears completed.
    virtual void seek(int item, std::chrono::microseconds position) = 0;
    // 0.5 to 2.0; the pitch is kept.
    virtual void setSpeed(double speed) = 0;
    virtual int currentItem() const = 0;
    virtual std::chrono::microseconds position() const = 0;
    virtual bool playing() const = 0;
    virtual bool completed() const = 0;
};

// What the host publishes: each owner of playback gets a player of its own.
class AudioPlayerPlugin : public PlatformPlugin {
public:
    virtual std::unique_ptr<AudioPlayer> newPlayer() = 0;
};

} // namespace brivane
