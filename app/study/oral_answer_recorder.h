#pragma once

// What the oral exam needs to take an answer aloud. The exam only offers typed answers while the
// provider yields none; the shell fills it with an adapter over the lectures' spoken-answer service.

#include "platform/async/stream.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace brivane {

enum class VoiceAnswerReadiness { ready, needsModel, busy, unavailable };

class OralAnswerRecorder {
public:
    virtual ~OralAnswerRecorder() = default;

    virtual QCoro::Task<VoiceAnswerReadiness> oralAnswerReadiness() = 0;
    // Bytes to download for the on-device speech model in use.
    virtual qint64 answerModelDownloadSize() = 0;
    // Completes once the model is ready; onProgress receives 0 to 1.
    virtual QCoro::Task<> downloadAnswerSpeechModel(std::function<void(double)> onProgress) = 0;
    // False when the microphone may not be used.
    virtual QCoro::Task<bool> startOralAnswerRecording() = 0;
    virtual Stream<double> answerLevels() = 0;
    // Stops the recording and answers its transcript; "" without a recording.
    virtual QCoro::Task<QString> transcribeOralAnswer() = 0;
    // Stops a running recording and deletes its file.
    virtual QCoro::Task<> releaseOralAudio() = 0;
};

inline const Provider<std::shared_ptr<OralAnswerRecorder>> oralAnswerRecorderProvider{
    [](Ref&) { return std::shared_ptr<OralAnswerRecorder>(); }, KeepAlive::yes, "oralAnswerRecorder"};

} // namespace brivane
