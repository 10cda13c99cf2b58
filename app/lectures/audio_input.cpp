/*
 * Supplies the recorder with two streams, encoded audio and input level, either silent ones or
 * ones fed by an AudioRecorder. The microphone input and its stream callbacks share one State, so
 * the callbacks stay valid after the input itself is gone. A successful start sets capturing, and
 * cancelling the stream or the recorder finishing clears it. Pause, resume, stop and the
 * destructor touch the recorder only while it is set.
 */
#include "app/lectures/audio_input.h"

#include "platform/plugins/audio_recorder.h"

#include <QTimer>

#include <algorithm>
#include <optional>

namespace brivane {

namespace {
constexpr int kLevelIntervalMs = 150;
}

Stream<QByteArray> SilentAudioInput::startStream()
{
    return Stream<QByteArray>([](StreamSink<QByteArray>) { return std::function<void()>{}; });
}

Stream<double> SilentAudioInput::levelStream()
{
    return Stream<double>([](StreamSink<double>) { return std::function<void()>{}; });
}

double levelFromDbfs(double dbfs)
{
    // For example -25 dBFS gives 0.5, -60 gives -0.2 and is clamped to 0, and +3 gives 1.06 and is
    // clamped to 1.
    return std::clamp((dbfs + 50.0) / 50.0, 0.0, 1.0);
}

struct MicrophoneAudioInput::State {
    std::shared_ptr<AudioRecorder> recorder;
    bool capturing = false;
};

MicrophoneAudioInput::MicrophoneAudioInput(std::shared_ptr<AudioRecorder> recorder)
    : state_(std::make_shared<State>())
{
    state_->recorder = std::move(recorder);
}

MicrophoneAudioInput::~MicrophoneAudioInput()
{
    if (state_->capturing && state_->recorder)
        state_->recorder->stop();
}

void MicrophoneAudioInput::ensureAvailable()
{
    if (!state_->recorder)
        throw AudioToolsMissing("this system offers no audio recorder");
    if (!state_->recorder->hasInputDevice())
        throw AudioToolsMissing("no sound server or no input to record from");
}

Stream<QByteArray> MicrophoneAudioInput::startStream()
{
    std::shared_ptr<State> state = state_;
    return Stream<QByteArray>([state](StreamSink<QByteArray> sink) -> std::function<void()> {
        if (!state->recorder) {
            sink.addError(std::make_exception_ptr(AudioToolsMissing("this system offers no audio recorder")));
            sink.close();
            return {};
        }
        AudioRecorderCallbacks callbacks;
        callbacks.onChunk = [sink](const QByteArray& bytes) { sink.add(bytes); };
        callbacks.onFinished = [state, sink] {
            state->capturing = false;
            sink.close();
        };
        const QString failure = state->recorder->start(AudioRecorderConfig{}, callbacks);
        // An empty text means the recorder started; other text becomes the stream's one error, and
        // the stream closes with capturing still false.
        if (!failure.isEmpty()) {
            sink.addError(std::make_exception_ptr(AudioToolsMissing(failure.toStdString())));
            sink.close();
            return {};
        }
        state->capturing = true;
        return [state] {
            // Cancelling after the recorder has finished by itself must not stop it a second time.
            if (state->capturing) {
                state->capturing = false;
                state->recorder->stop();
            }
        };
    });
}

Stream<double> MicrophoneAudioInput::levelStream()
{
    std::shared_ptr<State> state = state_;
    return Stream<double>([state](StreamSink<double> sink) -> std::function<void()> {
        auto* timer = new QTimer;
        timer->setInterval(kLevelIntervalMs);
        QObject::connect(timer, &QTimer::timeout, [state, sink] {
            if (state->recorder)
                sink.add(levelFromDbfs(state->recorder->takePeakDbfs()));
        });
        timer->start();
        // Cancelling can happen inside a timeout handler, where deleting the timer at once would
        // destroy it while it is emitting.
        return [timer] { timer->deleteLater(); };
    });
}

QCoro::Task<> MicrophoneAudioInput::pause()
{
    if (state_->capturing)
        state_->recorder->pause();
    co_return;
}

QCoro::Task<> MicrophoneAudioInput::resume()
{
    if (state_->capturing)
        state_->recorder->resume();
    co_return;
}

QCoro::Task<> MicrophoneAudioInput::stop()
{
    // The flag is left to onFinished, which also closes the audio stream.
    if (state_->capturing)
        state_->recorder->stop();
    co_return;
}

} // namespace brivane
