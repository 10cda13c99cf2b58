/*
 * Records a spoken answer from the microphone's stream into a temporary AAC file, then decodes and
 * recognizes it into text. Starting fills three members: the answer's path, the open file and the
 * running copy. The methods that end a recording first move the member they need into a local and
 * only then suspend, so a second call meanwhile finds it empty. The file and copy are closed by
 * stop(), while the path goes to whichever of transcribeAnswer(), release() or the destructor
 * deletes the file. The coroutines hold a shared pointer to the service, which keeps it alive
 * while they are suspended.
 */
#include "app/lectures/spoken_answer_service.h"

#include "app/base/app_state.h"
#include "app/core/temporary_directory.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/on_device_recognizer.h"
#include "app/lectures/recorder_service.h"
#include "app/lectures/speech_model_store.h"
#include "app/lectures/transcription_queue.h"
#include "platform/providers/provider_container.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <coroutine>
#include <stdexcept>
#include <utility>

namespace brivane {

// The copy from the microphone's byte stream into the answer file, and its completion, which
// Stop waits for with a limit.
struct SpokenAnswerService::Copy {
    // Cancelled by stop() before the file closes, because the chunk handler writes through a plain
    // pointer to that file.
    StreamSubscription subscription;
    // Set when the stream ends, even if nobody waits yet; a stop that comes later then need not
    // suspend.
    bool done = false;
    // Set only while a stop is suspended on this copy.
    std::coroutine_handle<> waiter;
    QTimer limit;

    // Resumes the waiting Stop on a later turn, never inside the stream's delivery or the
    // timer's signal: Stop then cancels that very subscription and lets this copy go.
    static void wake(const std::shared_ptr<Copy>& copy)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [copy] {
                // The stream's end and the time limit may both queue a wake. Emptying the handle
                // before resuming makes the second one find nothing, as resuming the same wait
                // twice would be undefined behaviour.
                if (auto handle = std::exchange(copy->waiter, {}))
                    handle.resume();
            },
            Qt::QueuedConnection);
    }
};

namespace {

// Suspends stop() until the stream has ended or the limit has passed. It does not tell which came
// first, since stop() cancels the subscription either way.
struct WaitForCopy {
    std::shared_ptr<SpokenAnswerService::Copy> copy;
    std::chrono::milliseconds limit;

    bool await_ready() const noexcept { return copy->done; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        copy->waiter = handle;
        copy->limit.setSingleShot(true);
        // The copy owns the timer and the timer owns this handler, so a strong pointer here would
        // be a cycle that keeps the copy alive for good.
        std::weak_ptr<SpokenAnswerService::Copy> weak = copy;
        QObject::connect(&copy->limit, &QTimer::timeout, [weak] {
            if (auto held = weak.lock())
                SpokenAnswerService::Copy::wake(held);
        });
        copy->limit.start(limit);
    }
    // When the stream's end came first, this keeps the timer from queuing another wake.
    void await_resume() const noexcept { copy->limit.stop(); }
};

} // namespace

SpokenAnswerService::SpokenAnswerService(Ref ref, std::chrono::milliseconds stopWait)
    : ref_(std::move(ref))
    , stopWait_(stopWait)
{
}

SpokenAnswerService::~SpokenAnswerService()
{
    // The container is going: nothing awaits a stop any more, so the copy ends here and the
    // answer nobody will transcribe goes with it.
    if (copy_)
        copy_->subscription.cancel();
    sink_.reset();
    // The path is still here only if neither transcribeAnswer() nor release() has taken it. The
    // file was closed just above, as some platforms refuse to delete an open one.
    if (answerFile_)
        QFile::remove(*answerFile_);
}

// The order decides: a running lecture wins over any model state, and a download in progress
// answers needsModel without asking the store. The store is asked only when the queue reports
// neither ready nor downloading.
QCoro::Task<SpokenAnswerReadiness> SpokenAnswerService::readiness()
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    if (activeRecording(ref_.read(recorderServiceProvider)))
        co_return SpokenAnswerReadiness::busy;
    const TranscriptionState state = ref_.read(transcriptionQueueProvider);
    if (state.modelState == SpeechModelState::ready)
        co_return SpokenAnswerReadiness::ready;
    if (state.modelState == SpeechModelState::downloading)
        co_return SpokenAnswerReadiness::needsModel;
    bool installed = false;
    try {
        installed = ref_.read(speechModelStoreProvider)->hasAnyModel();
    } catch (...) {
        installed = false; // the student is offered the download
    }
    co_return installed ? SpokenAnswerReadiness::ready : SpokenAnswerReadiness::needsModel;
}

qint64 SpokenAnswerService::modelDownloadSize()
{
    return ref_.read(speechModelStoreProvider)->selectedSpeechModelSize();
}

QCoro::Task<> SpokenAnswerService::downloadModel(std::function<void(double)> onProgress)
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    // Held in the coroutine's frame, so the queue outlives the download awaited below.
    std::shared_ptr<TranscriptionQueue> queue = ref_.read(transcriptionQueueProvider.notifier());
    auto downloading = queue->runSpeechModelDownload(std::move(onProgress));
    co_await std::move(downloading);
}

void SpokenAnswerService::removeLeftovers(const QString& folder)
{
    // The pattern takes both files of an answer, such as answer-5.aac and answer-5.aac.pcm. A file
    // that cannot be deleted is passed over.
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("answer-*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

QCoro::Task<bool> SpokenAnswerService::startRecording()
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    std::shared_ptr<AudioInput> input = ref_.read(audioInputProvider);
    auto asking = input->hasPermission();
    // Asked before anything is let go: a refusal leaves an earlier answer as it was.
    const bool permitted = co_await std::move(asking);
    if (!permitted)
        co_return false;
    {
        auto releasing = release();
        co_await std::move(releasing);
    }
    const QString folder = ref_.read(temporaryDirectoryProvider)();
    // Must follow release(), since the pattern would also match the file of an answer still being
    // recorded.
    removeLeftovers(folder);
    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    const QString path = QDir(folder).filePath(QStringLiteral("answer-%1.aac").arg(now.count()));
    // Opened before any member is set, so a failed open throws while recording() is still false.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file->errorString()).toStdString());

    answerFile_ = path;
    sink_ = std::move(file);
    copy_ = std::make_shared<Copy>();
    // Points at the file itself, not at sink_, so it stays valid when stop() moves the ownership
    // into a local.
    QFile* sink = sink_.get();
    std::weak_ptr<Copy> weak = copy_;
    // The copy is cut off before the file closes, so `sink` is open whenever a chunk arrives.
    copy_->subscription = input->startStream().listen([sink](const QByteArray& chunk) { sink->write(chunk); },
                                                      [](std::exception_ptr) {
                                                          // The file keeps what arrived before.
                                                      },
                                                      [weak] {
                                                          if (auto copy = weak.lock()) {
                                                              // Set before the wake: if no stop waits yet, the
                                                              // wake does nothing and a later wait sees the flag
                                                              // instead.
                                                              copy->done = true;
                                                              Copy::wake(copy);
                                                          }
                                                      });
    co_return true;
}

Stream<double> SpokenAnswerService::levels()
{
    return ref_.read(audioInputProvider)->levelStream();
}

// The microphone stops first so that its stream can end, then the copy gets its last bytes, and
// only then does the file close. An error from the microphone is rethrown after the file is
// closed.
QCoro::Task<> SpokenAnswerService::stop()
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    // Taken at once: a second stop while this one waits finds nothing to close.
    std::shared_ptr<Copy> copy = std::exchange(copy_, {});
    std::unique_ptr<QFile> sink = std::exchange(sink_, {});
    // Nothing of ours records: the microphone may be a lecture's, which must go on.
    if (!copy && !sink)
        co_return;
    std::exception_ptr failure;
    try {
        auto stopping = ref_.read(audioInputProvider)->stop();
        co_await std::move(stopping);
    } catch (...) {
        // Kept for later because C++ allows no co_await inside a catch block, and the steps below
        // must run anyway.
        failure = std::current_exception();
    }
    if (copy) {
        WaitForCopy waiting{copy, stopWait_};
        co_await waiting;
        // A copy still running after the wait is cut off before the file closes: nothing may
        // write into it afterwards.
        copy->subscription.cancel();
    }
    if (sink) {
        sink->flush();
        sink->close();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QString> SpokenAnswerService::transcribeAnswer()
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    // Taken before the first suspension: recording() turns false at once, and a release() during
    // the transcription finds no file to delete.
    const std::optional<QString> answer = std::exchange(answerFile_, std::nullopt);
    std::exception_ptr failure;
    try {
        auto stopping = stop();
        co_await std::move(stopping);
    } catch (...) {
        // A failed stop skips the recognition, but both files are still deleted before the error
        // is rethrown.
        failure = std::current_exception();
    }
    if (!answer) {
        if (failure)
            std::rethrow_exception(failure);
        co_return QString();
    }
    const QString audio = *answer;
    const QString pcm = audio + QStringLiteral(".pcm");
    QString text;
    if (!failure) {
        try {
            std::shared_ptr<TranscriptionQueue> queue = ref_.read(transcriptionQueueProvider.notifier());
            // Decoding and recognition form one task, so the queue's exclusive section covers
            // both. Locale and model paths are read inside it, when the work runs and not when it
            // is queued.
            auto recognizing =
                queue->runExclusiveTranscription([self, audio, pcm]() -> QCoro::Task<std::vector<TranscriptSegment>> {
                    const PcmDecoder decoder = self->ref_.read(pcmDecoderProvider);
                    auto decoding = decoder(audio, pcm);
                    const int sampleRate = co_await std::move(decoding);
                    const QString language = transcriptionLanguageCode(self->ref_.read(appLocaleProvider));
                    const SpeechModelPaths model = self->ref_.read(speechModelStoreProvider)->modelPaths();
                    std::shared_ptr<SpeechRecognizer> recognizer = self->ref_.read(onDeviceRecognizerProvider);
                    auto recognition = recognizer->transcribe(pcm, language, model, sampleRate);
                    co_return co_await std::move(recognition);
                });
            const std::vector<TranscriptSegment> segments = co_await std::move(recognizing);
            QStringList parts;
            for (const TranscriptSegment& segment : segments)
                parts.append(segment.text);
            // Texts " one" and "two " become "one two"; no segments give an empty text.
            text = parts.join(u' ').trimmed();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Reached after success and failure alike. If decoding never began there is no PCM file, and
    // remove() just returns false.
    QFile::remove(audio);
    QFile::remove(pcm);
    if (failure)
        std::rethrow_exception(failure);
    co_return text;
}

QCoro::Task<> SpokenAnswerService::release()
{
    std::shared_ptr<SpokenAnswerService> self = shared_from_this();
    const std::optional<QString> answer = std::exchange(answerFile_, std::nullopt);
    std::exception_ptr failure;
    // Without an open file there is nothing to stop, and a lecture's recording is left alone.
    if (sink_) {
        try {
            auto stopping = stop();
            co_await std::move(stopping);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Deleted even when the stop failed; that error is passed on afterwards.
    if (answer)
        QFile::remove(*answer);
    if (failure)
        std::rethrow_exception(failure);
}

// Kept alive between reads, so a later read finds the recording that an earlier one started.
const Provider<std::shared_ptr<SpokenAnswerService>> spokenAnswerServiceProvider{
    [](Ref& ref) { return std::make_shared<SpokenAnswerService>(ref); }, KeepAlive::yes, "spokenAnswerService"};

} // namespace brivane
