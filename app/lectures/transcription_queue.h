#pragma once

// The transcription queue: turns the finished segments of every recording into transcript
// rows, one segment at a time, online through the AI service when the student switched it on,
// otherwise (and after a failed online attempt) on the device with a downloaded speech model. It
// owns the observable state of the speech model and of online transcription. It lives as long as its provider is
// listened to (the app root does so).
//
// A run writes "transcription.working" before each step; when the app quits during one, the
// next start turns it into "transcription.interrupted" and holds transcription until the
// student resumes. A recognizer helper that dies counts the same way, while the app goes on.
//
//   auto queue = container.readNotifier(transcriptionQueueProvider);
//   queue->resumeTranscription();

#include "app/base/error_reporting.h"
#include "app/lectures/on_device_recognizer.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/lectures/speech_model_store.h"
#include "platform/async/task_chain.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

class PreferenceStore;

enum class SpeechModelState { checking, missing, downloading, ready, failed };
enum class CloudTranscriptionPause { none, unavailable };
// The outcome of one online attempt.
enum class Online { done, failed, waitForNetwork };

struct TranscriptionState {
    SpeechModelState modelState = SpeechModelState::checking;
    double downloadProgress = 0.0;
    std::optional<QString> activeRecordingId;
    bool interrupted = false;
    bool usingFallbackModel = false;
    bool updatingModel = false;
    bool modelUpdateFailed = false;
    bool suggestLightModel = false;
    QString modelLabel;
    bool transducerModel = false;
    bool cloudEnabled = false;
    CloudTranscriptionPause cloudPause = CloudTranscriptionPause::none;
    bool waitingForWifi = false;
    bool operator==(const TranscriptionState&) const = default;
};

// Handed to the error reporting when a step of a run ended the app (or the recognizer).
class TranscriptionInterruptedError : public std::runtime_error {
public:
    explicit TranscriptionInterruptedError(const QString& step);
    const QString& step() const { return step_; }

private:
    QString step_;
};

inline constexpr auto kTranscriptionWorkingKey = "transcription.working";
inline constexpr auto kTranscriptionInterruptedKey = "transcription.interrupted";
inline constexpr auto kTranscriptionLightModelKey = "transcription.light_model";
inline constexpr auto kTranscriptionCloudKey = "transcription.cloud";

// A notice while the queue works and nothing records. The desktop shows none.
class TranscriptionActivityHook {
public:
    virtual ~TranscriptionActivityHook() = default;
    virtual QCoro::Task<> show(QString title, QString text);
    virtual QCoro::Task<> hide();
};

inline const Provider<std::shared_ptr<TranscriptionActivityHook>> transcriptionActivityHookProvider{
    [](Ref&) { return std::make_shared<TranscriptionActivityHook>(); }, KeepAlive::yes, "transcriptionActivityHook"};

// Decodes a segment file into a raw PCM file and answers its sample rate. Start-up supplies the
// host's decoder; the default writes nothing and answers 16000.
using PcmDecoder = std::function<QCoro::Task<int>(QString input, QString output)>;
inline const Provider<PcmDecoder> pcmDecoderProvider{
    [](Ref&) -> PcmDecoder { return [](QString, QString) -> QCoro::Task<int> { co_return 16000; }; }, KeepAlive::yes,
    "pcmDecoder"};

// Sends a segment's AAC audio to the AI service for a timed transcript.
class CloudTranscriber {
public:
    virtual ~CloudTranscriber() = default;
    virtual QCoro::Task<std::vector<TranscriptSegment>> transcribe(QByteArray audio, std::chrono::microseconds duration,
                                                                   QString languageCode) = 0;
};

// None by default; start-up gives the one over the AI service when the app has an AI client.
inline const Provider<std::shared_ptr<CloudTranscriber>> cloudTranscriberProvider{
    [](Ref&) { return std::shared_ptr<CloudTranscriber>(); }, KeepAlive::yes, "cloudTranscriber"};

// The canonical language code of a locale text ("pt_BR" -> "pt", "iw" -> "he").
QString transcriptionLanguageCode(const QString& localeText);
// Whether online transcription handles the language: it, en, es, fr, de, pt.
bool cloudTranscriptionSupportsLanguage(const QString& languageCode);
// The flag for the app's current language.
extern const Provider<bool> cloudTranscriptionLanguageSupported;

// The segments waiting for a transcript, as the repository's watch gives them.
extern const StreamProvider<std::vector<PendingSegment>> pendingSegmentsProvider;

class TranscriptionQueue : public Notifier<TranscriptionState>,
                           public std::enable_shared_from_this<TranscriptionQueue> {
public:
    TranscriptionState build(Ref& ref) override;

    const TranscriptionState& current() const { return current_; }
    bool running() const { return running_; }
    bool alive() const { return alive_; }
    // The latest Wi-Fi flag, or no value while the connectivity service has not told one.
    std::optional<bool> wifiAvailable() const { return wifi_; }

    void scheduleTranscriptionRun();
    bool shouldTranscribeInCloud() const;
    QCoro::Task<> runTranscriptionQueue();
    QCoro::Task<> transcribeSegment(PendingSegment segment, QString key);

    QCoro::Task<> downloadSpeechModel();
    QCoro::Task<> requestSpeechModelDownload();
    // For work that needs the model now: fails with "speech model download failed" unless a
    // model is ready afterwards. A download that runs already is joined rather than refused.
    // onProgress hears the download progress on every change of the state while it runs.
    QCoro::Task<> runSpeechModelDownload(std::function<void(double)> onProgress = {});

    // Runs `task` after the exclusive task before it has ended, whatever its outcome, and holds
    // the next one until it ends; answers the task's result or failure. Every recognition on the
    // device goes through here, so a lecture's segment and a spoken answer never recognise at
    // the same time.
    template <class Task>
    auto runExclusiveTranscription(Task task) -> decltype(task())
    {
        return jobChain_.add(std::move(task));
    }
    QCoro::Task<> refreshSpeechModelState();
    QCoro::Task<> setLightSpeechModel(bool on);
    QCoro::Task<> deleteSpeechModelFiles();
    void setCloudTranscription(bool on);
    void setCloudTranscriptionPause(CloudTranscriptionPause pause);
    QCoro::Task<> resumeTranscription();
    QCoro::Task<> useLightModelAndResume();

    QCoro::Task<> restoreTranscriptionState();
    QCoro::Task<std::optional<QString>> takeInterruptedStep();

private:
    void update(const std::function<void(TranscriptionState&)>& change);
    void updateTranscriptionIndicator();
    void report(std::exception_ptr error, const std::optional<QString>& label = std::nullopt) const;
    QCoro::Task<Online> transcribeSegmentInCloud(PendingSegment segment, QString key);
    QCoro::Task<> transcribeOnDevice(PendingSegment segment, QString key);
    QCoro::Task<> writePreference(QString key, QString value);
    QCoro::Task<> removePreference(QString key);
    void dispose();
    void wakeDownloadWaiters();
    friend struct DownloadEnd;

    TranscriptionState current_;
    bool alive_ = true;
    bool running_ = false;
    bool rerunRequested_ = false;
    bool activityNoticeShown_ = false;
    bool cleanupPending_ = false;
    bool recording_ = false;
    std::optional<bool> wifi_;
    // Those waiting on a download's progress; called after each change of the state.
    std::vector<std::shared_ptr<std::function<void(double)>>> progressWatchers_;
    // Those waiting for the running download to end, resumed on a later turn when it does.
    std::vector<std::coroutine_handle<>> downloadWaiters_;
    int cloudFailures_ = 0;
    QSet<QString> failedKeys_;
    TaskChain jobChain_;

    std::shared_ptr<PreferenceStore> preferences_;
    std::shared_ptr<SpeechModelStore> store_;
    std::shared_ptr<SpeechRecognizer> recognizer_;
    std::shared_ptr<RecordingsRepository> repository_;
    std::shared_ptr<RecordingFileStore> files_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::shared_ptr<TranscriptionActivityHook> hook_;
    std::shared_ptr<CloudTranscriber> cloud_;
    PcmDecoder decoder_;
    std::function<QString()> temporaryDirectory_;
    std::function<QString()> locale_;
    std::function<bool()> cloudLanguageSupported_;
};

inline const NotifierProvider<TranscriptionQueue> transcriptionQueueProvider{KeepAlive::yes, "transcriptionQueue"};

} // namespace brivane
