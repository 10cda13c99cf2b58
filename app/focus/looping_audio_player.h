#pragma once

// One looping audio player of the platform. Each step may throw; release also stops the sound.
// Header-only, as the sound module implements it apart from the app.

#include <QCoro/QCoroTask>
#include <QString>

namespace brivane {

class LoopingAudioPlayer {
public:
    virtual ~LoopingAudioPlayer() = default;
    // A file path, or a resource path beginning with ":/".
    virtual QCoro::Task<> setSource(QString path) = 0;
    virtual QCoro::Task<> setLoopingForever() = 0;
    virtual void play() = 0;
    virtual QCoro::Task<> release() = 0;
};

} // namespace brivane

// The sound module's entry, resolved by name.
extern "C" {
using BrivaneNewLoopingPlayer = brivane::LoopingAudioPlayer* (*)();
using BrivaneHasAudioOutput = bool (*)();
}
