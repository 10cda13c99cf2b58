#pragma once

// What needs FFmpeg and the sound system lives in a module of its own, "libBrivaneMedia.so"
// beside the executable, loaded the first time a recording needs it: libavcodec brings some
// ninety libraries whose loading alone would double the program's start. The host publishes
// stand-ins that load the module on their first real call.

#include "platform/engine/lazy_module.h"
#include "platform/plugins/audio_player.h"
#include "platform/plugins/audio_recorder.h"

#include <QString>

#include <memory>

namespace brivane {

class MessengerEnd;

// The module's entry points, resolved once per process. A module that cannot be loaded is
// remembered with the loader's reason.
class MediaModule {
public:
    static MediaModule& instance();

    // A new recorder from the module, or null with error() telling why.
    std::unique_ptr<AudioRecorder> newAudioRecorder();
    // A new audio player from the module, or null with error() telling why.
    std::unique_ptr<AudioPlayer> newAudioPlayer();
    // Installs the module's own handler of `channel` on `messenger`; false when the module
    // cannot be loaded or has no such channel.
    bool registerChannel(const QString& channel, MessengerEnd& messenger);
    QString error() const { return module_.error(); }

private:
    MediaModule() = default;

    LazyModule module_{QStringLiteral("libBrivaneMedia.so")};
};

// The microphone as published to the app: the module's recorder, made on first use.
class LazyAudioRecorder final : public AudioRecorder {
public:
    bool hasInputDevice() override;
    QString start(const AudioRecorderConfig& config, AudioRecorderCallbacks callbacks) override;
    void pause() override;
    void resume() override;
    void stop() override;
    double takePeakDbfs() override;

private:
    AudioRecorder* recorder();

    std::unique_ptr<AudioRecorder> recorder_;
};

// The audio player as published to the app: each player made by the module when asked for, so
// the module is loaded with the first recording played.
class LazyAudioPlayerPlugin final : public AudioPlayerPlugin {
public:
    std::unique_ptr<AudioPlayer> newPlayer() override;
};

// A channel served by the module ("varnelode/audio_decoder", "varnelode/audio_import",
// "varnelode/handwriting"): until its
// first call only a stand-in is installed, which loads the module, lets it install its own
// handler and hands it that call. Without the module every call fails with "unavailable".
void registerMediaChannel(MessengerEnd& messenger, const QString& channel);

} // namespace brivane

// The module's side: defined in the module, resolved by name.
extern "C" {
using BrivaneNewAudioRecorder = brivane::AudioRecorder* (*)();
using BrivaneNewAudioPlayer = brivane::AudioPlayer* (*)();
using BrivaneRegisterMediaChannel = bool (*)(const char* channel, brivane::MessengerEnd* messenger);
}
