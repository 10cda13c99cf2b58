#pragma once

// Answers spoken aloud, for the oral exam: recorded from the lectures' microphone into a
// temporary AAC file and turned into text on the device with the lectures' decoder, speech
// model and recognizer, inside the transcription queue's exclusive section. No audio leaves the
// device. Files go to the app's private temporary folder: the answer as "answer-<µs>.aac", its
// PCM copy beside it with ".pcm" added; both are deleted once the answer is transcribed or let
// go, and a new recording first clears what an interrupted exam left behind.
//
//   auto service = container.read(spokenAnswerServiceProvider);
//   if (co_await service->startRecording()) ... co_await service->transcribeAnswer();

#include "platform/async/stream.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace brivane {

// Whether a spoken answer can be transcribed now.
enum class SpokenAnswerReadiness { ready, needsModel, busy };

class SpokenAnswerService : public std::enable_shared_from_this<SpokenAnswerService> {
public:
    // The longest Stop waits for the copy to take the microphone's last bytes.
    static constexpr std::chrono::milliseconds kStopWait{2000};

    explicit SpokenAnswerService(Ref ref, std::chrono::milliseconds stopWait = kStopWait);
    ~SpokenAnswerService();
    SpokenAnswerService(const SpokenAnswerService&) = delete;
    SpokenAnswerService& operator=(const SpokenAnswerService&) = delete;

    // Busy while a lecture records; ready with the model in place; needsModel while it
    // downloads, when it is missing, or when asking for it fails.
    QCoro::Task<SpokenAnswerReadiness> readiness();
    // Download size in bytes of the speech model in use.
    qint64 modelDownloadSize();
    // Completes once the model is ready; onProgress receives 0 to 1. Fails with "speech model
    // download failed" when the model is not ready afterwards.
    QCoro::Task<> downloadModel(std::function<void(double)> onProgress);
    // False when the microphone may not be used; a previous answer is let go first.
    QCoro::Task<bool> startRecording();
    // The microphone's levels, 0 to 1, while it records.
    Stream<double> levels();
    // Stops the recording and answers its transcript; "" when nothing was recorded.
    QCoro::Task<QString> transcribeAnswer();
    // Stops a running recording and deletes its file.
    QCoro::Task<> release();

    bool recording() const { return answerFile_.has_value(); }

    // The running copy from the microphone into the answer file (internal).
    struct Copy;

private:
    QCoro::Task<> stop();
    void removeLeftovers(const QString& folder);

    Ref ref_;
    std::chrono::milliseconds stopWait_;
    std::optional<QString> answerFile_;
    std::unique_ptr<QFile> sink_;
    std::shared_ptr<Copy> copy_;
};

// One per provider container, made on first use.
extern const Provider<std::shared_ptr<SpokenAnswerService>> spokenAnswerServiceProvider;

} // namespace brivane
