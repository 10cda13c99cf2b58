#pragma once

// The desktop's microphone recorder: Qt's audio source on the default input (16 kHz mono,
// 16-bit), encoded with libavcodec's AAC-LC encoder at 48 kbit/s and framed as ADTS. Chunks
// and the end are handed out on the thread that started it (the UI thread).

#include "platform/plugins/audio_recorder.h"

#include <memory>

namespace brivane {

class AudioCapture final : public AudioRecorder {
public:
    AudioCapture();
    ~AudioCapture() override;

    bool hasInputDevice() override;
    QString start(const AudioRecorderConfig& config, AudioRecorderCallbacks callbacks) override;
    void pause() override;
    void resume() override;
    void stop() override;
    double takePeakDbfs() override;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace brivane
