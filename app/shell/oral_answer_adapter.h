#pragma once

// The oral exam's answer recorder over the lectures' spoken-answer service: every operation is
// forwarded to the container's one service, readiness turned into the exam's own names.

#include "app/lectures/spoken_answer_service.h"
#include "app/study/oral_answer_recorder.h"

#include <memory>

namespace brivane {

VoiceAnswerReadiness voiceAnswerReadinessOf(SpokenAnswerReadiness readiness);

class OralAnswerAdapter final : public OralAnswerRecorder {
public:
    explicit OralAnswerAdapter(std::shared_ptr<SpokenAnswerService> service);

    QCoro::Task<VoiceAnswerReadiness> oralAnswerReadiness() override;
    qint64 answerModelDownloadSize() override;
    QCoro::Task<> downloadAnswerSpeechModel(std::function<void(double)> onProgress) override;
    QCoro::Task<bool> startOralAnswerRecording() override;
    Stream<double> answerLevels() override;
    QCoro::Task<QString> transcribeOralAnswer() override;
    QCoro::Task<> releaseOralAudio() override;

private:
    std::shared_ptr<SpokenAnswerService> service_;
};

} // namespace brivane
