#pragma once

// The host's microphone recorder: captures the default input and hands out the audio encoded as
// AAC-LC in ADTS framing, cut at arbitrary points, on the UI thread.

#include "platform/engine/plugin_registry.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace brivane {

struct AudioRecorderConfig {
    int sampleRate = 16000;
    int channels = 1;
    int bitRate = 48000;
};

struct AudioRecorderCallbacks {
    std::function<void(const QByteArray&)> onChunk;
    // After stop() has handed out the encoder's last bytes, or when the input failed.
    std::function<void()> onFinished;
};

class AudioRecorder : public PlatformPlugin {
public:
    // Whether the platform has an input to record from (a sound server with a source).
    virtual bool hasInputDevice() = 0;
    // Starts a capture; at most one runs. Returns an empty text, else why it could not start.
    virtual QString start(const AudioRecorderConfig& config, AudioRecorderCallbacks callbacks) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the capture: what was captured is encoded and handed out, then onFinished runs.
    virtual void stop() = 0;
    // The peak amplitude in dBFS since the previous call (-160 for silence or no capture).
    virtual double takePeakDbfs() = 0;
};

} // namespace brivane
