/*
 * Forwards the oral exam's recorder calls to a shared SpokenAnswerService and keeps no state
 * besides that pointer, which must not be null. The asynchronous calls are coroutines that await
 * the service's own task; the download size and the level stream are returned directly.
 */
#include "app/shell/oral_answer_adapter.h"

namespace brivane {

VoiceAnswerReadiness voiceAnswerReadinessOf(SpokenAnswerReadiness readiness)
{
    switch (readiness) {
    case SpokenAnswerReadiness::ready:
        return VoiceAnswerReadiness::ready;
    case SpokenAnswerReadiness::needsModel:
        return VoiceAnswerReadiness::needsModel;
    case SpokenAnswerReadiness::busy:
        return VoiceAnswerReadiness::busy;
    }
    // A value without a case above ends here, so a newly added readiness reads as unavailable
    // until it is mapped.
    return VoiceAnswerReadiness::unavailable;
}

OralAnswerAdapter::OralAnswerAdapter(std::shared_ptr<SpokenAnswerService> service)
    : service_(std::move(service))
{
}

QCoro::Task<VoiceAnswerReadiness> OralAnswerAdapter::oralAnswerReadiness()
{
    // The local copy lives in the coroutine frame and keeps the service alive across the co_await,
    // even if the adapter is destroyed meanwhile. The other coroutines here do the same.
    std::shared_ptr<SpokenAnswerService> service = service_;
    auto asking = service->readiness();
    const SpokenAnswerReadiness readiness = co_await std::move(asking);
    co_return voiceAnswerReadinessOf(readiness);
}

qint64 OralAnswerAdapter::answerModelDownloadSize()
{
    return service_->modelDownloadSize();
}

QCoro::Task<> OralAnswerAdapter::downloadAnswerSpeechModel(std::function<void(double)> onProgress)
{
    std::shared_ptr<SpokenAnswerService> service = service_;
    auto downloading = service->downloadModel(std::move(onProgress));
    co_await std::move(downloading);
}

QCoro::Task<bool> OralAnswerAdapter::startOralAnswerRecording()
{
    std::shared_ptr<SpokenAnswerService> service = service_;
    auto starting = service->startRecording();
    co_return co_await std::move(starting);
}

Stream<double> OralAnswerAdapter::answerLevels()
{
    return service_->levels();
}

QCoro::Task<QString> OralAnswerAdapter::transcribeOralAnswer()
{
    std::shared_ptr<SpokenAnswerService> service = service_;
    auto transcribing = service->transcribeAnswer();
    co_return co_await std::move(transcribing);
}

QCoro::Task<> OralAnswerAdapter::releaseOralAudio()
{
    std::shared_ptr<SpokenAnswerService> service = service_;
    auto releasing = service->release();
    co_await std::move(releasing);
}

} // namespace brivane
