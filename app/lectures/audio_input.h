#pragma once

// The microphone as the recorder sees it. The default is silent: its streams never deliver, so a
// recording started with it stays at 0 s. Start-up gives the host's recorder instead.

#include "platform/async/stream.h"
#include "platform/providers/provider.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace brivane {

class AudioRecorder;

// The system's audio tools (a sound server, an input to record from) are missing.
class AudioToolsMissing : public std::runtime_error {
public:
    explicit AudioToolsMissing(const std::string& what)
        : std::runtime_error(what)
    {
    }
};

class AudioInput {
public:
    virtual ~AudioInput() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Throws AudioToolsMissing when nothing can be recorded; called before a recording's row is
    // made, so a missing sound server leaves no empty recording behind.
    virtual void ensureAvailable() { }
    // Encoded audio (ADTS frames cut anywhere); the stream ends after stop().
    virtual Stream<QByteArray> startStream() = 0;
    // Input levels from 0.0 to 1.0.
    virtual Stream<double> levelStream() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<> stop() = 0;
};

class SilentAudioInput final : public AudioInput {
public:
    QCoro::Task<bool> hasPermission() override { co_return true; }
    Stream<QByteArray> startStream() override;
    Stream<double> levelStream() override;
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> resume() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
};

// dBFS to the meter's 0..1: -50 dBFS and below are 0, 0 dBFS is 1.
double levelFromDbfs(double dbfs);

// The host's recorder, started AAC-LC 48 kbit/s, 16 kHz mono on the default input. Linux asks
// no microphone permission; the input is recorded as captured (no gain control or noise
// suppression is offered by the capture layer). The level is the peak of each 150 ms.
class MicrophoneAudioInput final : public AudioInput {
public:
    explicit MicrophoneAudioInput(std::shared_ptr<AudioRecorder> recorder);
    ~MicrophoneAudioInput() override;

    QCoro::Task<bool> hasPermission() override { co_return true; }
    void ensureAvailable() override;
    Stream<QByteArray> startStream() override;
    Stream<double> levelStream() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> stop() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

inline const Provider<std::shared_ptr<AudioInput>> audioInputProvider{
    [](Ref&) -> std::shared_ptr<AudioInput> { return std::make_shared<SilentAudioInput>(); }, KeepAlive::yes,
    "audioInput"};

} // namespace brivane
