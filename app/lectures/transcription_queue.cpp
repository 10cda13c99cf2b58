/*
 * Turns recorded lecture segments into text, one run at a time, online when that is enabled and
 * possible, otherwise with a speech model on the device. Listeners set up in build() start a run
 * when untranscribed segments show up or the network returns, and the run loads the pending
 * segments and passes them on one by one. State changes go through update(), which does nothing
 * once the queue is disposed. Before risky steps a marker is written to the preferences, so a
 * start after a crash can tell where the app stopped and hold transcription until it is resumed.
 * Model downloads share the same state and schedule a new run when they succeed.
 */
#include "app/lectures/transcription_queue.h"

#include "app/base/app_state.h"
#include "app/base/network_status.h"
#include "app/core/temporary_directory.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/lectures/adts_frames.h"
#include "app/lectures/cloud_transcriber.h"
#include "app/lectures/recorder_service.h"
#include "app/lectures/recording_file_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/async/task_chain.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace brivane {

// The step appears in the message and is also kept as a field, so a report can say whether
// decoding or recognition was under way.
TranscriptionInterruptedError::TranscriptionInterruptedError(const QString& step)
    : std::runtime_error(QStringLiteral("Transcription interrupted the app (%1)").arg(step).toStdString())
    , step_(step)
{
}

// Completes without showing anything, so the queue can run with this hook where no notice is
// needed.
QCoro::Task<> TranscriptionActivityHook::show(QString, QString)
{
    co_return;
}

QCoro::Task<> TranscriptionActivityHook::hide()
{
    co_return;
}

// Cuts the locale text at the first separator, before the result is made canonical: "pt_BR.UTF-8"
// has its first match at index 2, which leaves "pt". A text without a separator is used whole.
QString transcriptionLanguageCode(const QString& localeText)
{
    const qsizetype end = localeText.indexOf(QRegularExpression(QStringLiteral("[_\\-.@]")));
    return canonicalLanguageCode(end < 0 ? QStringView(localeText) : QStringView(localeText).left(end));
}

// The match is exact, so the caller has to pass a bare code such as "it"; "it_IT" would be
// refused. transcriptionLanguageCode() does that reduction.
bool cloudTranscriptionSupportsLanguage(const QString& languageCode)
{
    static const QStringList supported{QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
                                       QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("pt")};
    return supported.contains(languageCode);
}

// Watches the locale, so a language change in the app updates the answer. The queue reads it anew
// at each decision instead of keeping a copy.
const Provider<bool> cloudTranscriptionLanguageSupported{
    [](Ref& ref) {
        return cloudTranscriptionSupportsLanguage(transcriptionLanguageCode(ref.watch(appLocaleProvider)));
    },
    KeepAlive::no, "cloudTranscriptionLanguageSupported"};

const StreamProvider<std::vector<PendingSegment>> pendingSegmentsProvider{
    [](Ref& ref) { return ref.watch(recordingsRepositoryProvider)->watchUntranscribedSegments(); }, KeepAlive::no,
    "pendingSegments"};

// Waits until the download that runs now has ended, or the queue went away.
struct DownloadEnd {
    TranscriptionQueue* queue;
    bool await_ready() const noexcept
    {
        // If no first download is in progress there is nothing to wait for and the coroutine goes
        // on without suspending. Otherwise its handle would be parked with nobody left to wake it.
        return !queue->alive_ || queue->current_.modelState != SpeechModelState::downloading;
    }
    void await_suspend(std::coroutine_handle<> handle) { queue->downloadWaiters_.push_back(handle); }
    void await_resume() const noexcept { }
};

// The list is emptied before the handles are queued, so a coroutine that waits again lands in a
// fresh list. Resuming through the event loop lets the caller finish its own work before a waiter
// runs.
void TranscriptionQueue::wakeDownloadWaiters()
{
    for (std::coroutine_handle<> handle : std::exchange(downloadWaiters_, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// Collects the collaborators with read, not watch, so a change in one of them does not rebuild the
// queue and lose a run in progress. The queue must already be owned by a shared_ptr, because
// weak_from_this() is used below.
TranscriptionState TranscriptionQueue::build(Ref& ref)
{
    preferences_ = ref.read(preferenceStoreProvider);
    store_ = ref.read(speechModelStoreProvider);
    recognizer_ = ref.read(onDeviceRecognizerProvider);
    repository_ = ref.read(recordingsRepositoryProvider);
    files_ = ref.read(recordingFileStoreProvider);
    reporter_ = ref.read(errorReporterProvider);
    hook_ = ref.read(transcriptionActivityHookProvider);
    cloud_ = ref.read(cloudTranscriberProvider);
    decoder_ = ref.read(pcmDecoderProvider);
    temporaryDirectory_ = ref.read(temporaryDirectoryProvider);
    Ref later = ref;
    // Locale and language support are kept as functions, so a change made during a run applies
    // from the next segment on.
    locale_ = [later]() mutable { return later.read(appLocaleProvider); };
    cloudLanguageSupported_ = [later]() mutable { return later.read(cloudTranscriptionLanguageSupported); };

    // The listeners hold a weak pointer: a strong one would keep the queue alive through its own
    // subscriptions.
    std::weak_ptr<TranscriptionQueue> weak = weak_from_this();
    ref.listen(pendingSegmentsProvider, [weak](const auto&, const AsyncValue<std::vector<PendingSegment>>& pending) {
        // An empty list starts nothing. If a run is already going, the request is remembered and
        // leads to another pass.
        if (auto self = weak.lock(); self && pending.hasValue() && !pending.value().empty())
            self->scheduleTranscriptionRun();
    });
    recording_ = activeRecording(ref.read(recorderServiceProvider)) != nullptr;
    ref.listen(recorderServiceProvider, [weak](const auto&, const RecorderState& recorder) {
        if (auto self = weak.lock()) {
            self->recording_ = activeRecording(recorder) != nullptr;
            self->updateTranscriptionIndicator();
        }
    });
    ref.listen(networkOnlineProvider,
               [weak](const std::optional<AsyncValue<bool>>& before, const AsyncValue<bool>& now) {
                   // Only the change from offline to online starts a run. An unknown earlier value
                   // counts as offline, so a first report of true starts one too.
                   const bool wasOnline = before && before->valueOr(false);
                   if (auto self = weak.lock(); self && now.valueOr(false) && !wasOnline)
                       self->scheduleTranscriptionRun();
               });
    ref.listen(wifiAvailableProvider,
               [weak](const std::optional<AsyncValue<bool>>& before, const AsyncValue<bool>& now) {
                   auto self = weak.lock();
                   if (!self)
                       return;
                   // Kept as an optional: without a known value, requestSpeechModelDownload() acts
                   // as if there were no Wi-Fi.
                   self->wifi_ = now.valueOrNull();
                   const bool wasOnWifi = before && before->valueOr(false);
                   // Starts the download that requestSpeechModelDownload() put off. Without that
                   // earlier request, the arrival of Wi-Fi downloads nothing.
                   if (now.valueOr(false) && !wasOnWifi && self->current_.waitingForWifi)
                       runDetached(self->downloadSpeechModel(), [weak](std::exception_ptr error) {
                           if (auto queue = weak.lock())
                               queue->report(error);
                       });
               });
    ref.onDispose([weak] {
        if (auto self = weak.lock())
            self->dispose();
    });

    // After build, so that the recovery's state changes reach a value that exists.
    QTimer::singleShot(0, [weak] {
        if (auto self = weak.lock(); self && self->alive_)
            runDetached(self->restoreTranscriptionState(), [weak](std::exception_ptr error) {
                if (auto queue = weak.lock())
                    queue->report(error);
            });
    });
    current_ = TranscriptionState{};
    return current_;
}

void TranscriptionQueue::dispose()
{
    // Cleared first, so that update() and the checks after each suspension already see the queue
    // as gone while the rest of the disposal runs.
    alive_ = false;
    // A run cut off by the container going did not end the app: the next start must not count
    // it as an interruption. The store answers at once, so this completes here.
    runDetached(removePreference(QString::fromLatin1(kTranscriptionWorkingKey)),
                [this](std::exception_ptr error) { report(error); });
    // Waiters would otherwise stay suspended for good. Once woken, runSpeechModelDownload() sees
    // that the queue is gone and throws.
    wakeDownloadWaiters();
}

// Applies a change to current_, publishes it, and tells the progress watchers if the state really
// differs. A second report of progress 0.4 changes nothing and so does not reach them, while a
// change in another field does, with the progress unchanged.
void TranscriptionQueue::update(const std::function<void(TranscriptionState&)>& change)
{
    if (!alive_)
        return;
    const TranscriptionState before = current_;
    change(current_);
    setState(current_);
    if (current_ == before || progressWatchers_.empty())
        return;
    // A watcher may add or remove watchers while it is called, so the loop goes over a copy. The
    // shared pointers keep the functions alive until it ends.
    const auto watchers = progressWatchers_;
    for (const auto& watcher : watchers)
        (*watcher)(current_.downloadProgress);
}

void TranscriptionQueue::report(std::exception_ptr error, const std::optional<QString>& label) const
{
    if (reporter_)
        reporter_->reportError(std::move(error), QString(), label);
}

QCoro::Task<> TranscriptionQueue::writePreference(QString key, QString value)
{
    auto store = preferences_;
    auto writing = store->writePreference(std::move(key), std::move(value));
    co_await std::move(writing);
}

QCoro::Task<> TranscriptionQueue::removePreference(QString key)
{
    auto store = preferences_;
    auto removing = store->removePreference(std::move(key));
    co_await std::move(removing);
}

// Brings the notice in line with the run: it is wanted while a run is active and no recording is.
// If a recording starts during a run the notice goes, and it comes back if the run is still active
// when the recording stops.
void TranscriptionQueue::updateTranscriptionIndicator()
{
    if (!alive_)
        return;
    const bool wanted = running_ && !recording_;
    if (wanted == activityNoticeShown_)
        return;
    // Set before the hook is called, so that repeated calls with the same outcome return early and
    // do not show or hide the notice twice.
    activityNoticeShown_ = wanted;
    std::weak_ptr<TranscriptionQueue> weak = weak_from_this();
    auto onError = [weak](std::exception_ptr error) {
        if (auto self = weak.lock())
            self->report(error);
    };
    // Catches what the text lookup or the call itself throws at once; failures of the detached
    // task arrive through onError. Neither stops the transcription.
    try {
        if (wanted) {
            const auto texts = lookupAppTexts(locale_());
            runDetached(hook_->show(texts->lectureTranscriptionNoticeTitle(), texts->lectureTranscriptionNoticeText()),
                        onError);
        } else {
            runDetached(hook_->hide(), onError);
        }
    } catch (...) {
        report(std::current_exception());
    }
}

// Does not look at the network: being offline shows up as the outcome of the attempt. A pause
// lasts until setCloudTranscription() clears it.
bool TranscriptionQueue::shouldTranscribeInCloud() const
{
    return alive_ && current_.cloudEnabled && current_.cloudPause == CloudTranscriptionPause::none && cloud_ &&
        cloudLanguageSupported_();
}

// The common entry for starting work, cheap to call at any time. It returns without effect while
// transcription is held after an interruption, or when neither the device model nor the online way
// can be used.
void TranscriptionQueue::scheduleTranscriptionRun()
{
    if (!alive_ || current_.interrupted)
        return;
    if (current_.modelState != SpeechModelState::ready && !shouldTranscribeInCloud())
        return;
    if (running_) {
        // A second run would work on the same segments, so the active one is asked to load the
        // list again instead.
        rerunRequested_ = true;
        return;
    }
    std::weak_ptr<TranscriptionQueue> weak = weak_from_this();
    runDetached(runTranscriptionQueue(), [weak](std::exception_ptr error) {
        if (auto self = weak.lock())
            self->report(error);
    });
}

QCoro::Task<> TranscriptionQueue::runTranscriptionQueue()
{
    // Keeps the queue alive across the suspensions below, even if its owner lets go of it
    // meanwhile.
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    running_ = true;
    // co_await is not allowed inside a catch block, so the exception is stored, the cleanup runs,
    // and it is rethrown at the end.
    std::exception_ptr escaped;
    try {
        {
            // Written before any segment is touched. If the process dies, the marker stays behind
            // and takeInterruptedStep() reads the step "service" from it.
            auto call = writePreference(QString::fromLatin1(kTranscriptionWorkingKey), QStringLiteral("queue|service"));
            co_await std::move(call);
        }
        updateTranscriptionIndicator();
        do {
            // Cleared before loading, so that a request arriving while the list is read still
            // causes another pass. Clearing it afterwards could lose that request.
            rerunRequested_ = false;
            auto loading = repository_->selectUntranscribedSegments();
            const std::vector<PendingSegment> pending = co_await std::move(loading);
            bool stopped = false;
            for (const PendingSegment& segment : pending) {
                const QString key = segment.recordingId + u'/' + QString::number(segment.seq);
                // Skips what failed before, so a broken segment does not come up again in every
                // pass. The set is emptied after a new model, on resuming, and when online
                // transcription is switched on.
                if (failedKeys_.contains(key))
                    continue;
                // Checked again for each segment, because the one before may have ended in an
                // interruption or paused the online way, and the queue may have been disposed
                // while waiting.
                if (!alive_ || current_.interrupted ||
                    (current_.modelState != SpeechModelState::ready && !shouldTranscribeInCloud())) {
                    stopped = true;
                    break;
                }
                auto job =
                    runExclusiveTranscription([self, segment, key] { return self->transcribeSegment(segment, key); });
                co_await std::move(job);
            }
            // A stop ends the run even if another pass was requested, since the reason for
            // stopping would hold for that pass too.
            if (stopped)
                break;
        } while (rerunRequested_ && alive_);
    } catch (...) {
        escaped = std::current_exception();
    }
    running_ = false;
    // After a disposal the preference went with the queue; a newer queue may own it by now.
    if (alive_) {
        auto call = removePreference(QString::fromLatin1(kTranscriptionWorkingKey));
        co_await std::move(call);
    }
    // A download that finished during the run left the old model files in place, as recognition
    // might still have been reading them. They are removed now that the run is over.
    if (cleanupPending_) {
        cleanupPending_ = false;
        try {
            store_->removeOtherModels();
        } catch (...) {
            report(std::current_exception());
        }
    }
    if (alive_) {
        update([](TranscriptionState& state) { state.activeRecordingId.reset(); });
        updateTranscriptionIndicator();
    }
    if (escaped)
        std::rethrow_exception(escaped);
}

// Sends one segment and stores its text. The outcome tells transcribeSegment() what comes next:
// done needs nothing more, failed and waitForNetwork let the device try if its model is ready.
QCoro::Task<Online> TranscriptionQueue::transcribeSegmentInCloud(PendingSegment segment, QString key)
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    if (!cloud_)
        co_return Online::failed;
    QByteArray audio;
    {
        // A refused path or anything but a regular segment file is never read, nor sent.
        std::optional<QByteArray> bytes = files_->readRecordingAudio(segment.path);
        if (!bytes) {
            report(std::make_exception_ptr(std::runtime_error(
                QStringLiteral("cannot read %1: not a readable segment file").arg(segment.path).toStdString())));
            co_return Online::failed;
        }
        audio = *std::move(bytes);
    }
    // Has to be computed before the audio is moved into the request.
    const std::chrono::microseconds duration = adtsDuration(audio);
    {
        // The "|cloud" ending marks a step whose interruption does not hold transcription at the
        // next start.
        auto call = writePreference(QString::fromLatin1(kTranscriptionWorkingKey), key + QStringLiteral("|cloud"));
        co_await std::move(call);
    }
    std::vector<TranscriptSegment> pieces;
    try {
        auto asking = cloud_->transcribe(std::move(audio), duration, transcriptionLanguageCode(locale_()));
        pieces = co_await std::move(asking);
    } catch (const CloudTranscriptionException& error) {
        switch (error.failure()) {
        case CloudTranscriptionFailure::offline:
            // Being offline is neither reported nor counted as a failure, and it does not pause
            // the online way.
            co_return Online::waitForNetwork;
        case CloudTranscriptionFailure::unavailable:
            // Pauses at once, without waiting for a second failure, so the following segments skip
            // the online attempt.
            setCloudTranscriptionPause(CloudTranscriptionPause::unavailable);
            co_return Online::failed;
        case CloudTranscriptionFailure::failed:
            break;
        }
        report(std::current_exception());
        // One failure falls back to the device for this segment; a second in a row pauses.
        if (++cloudFailures_ > 1)
            setCloudTranscriptionPause(CloudTranscriptionPause::unavailable);
        co_return Online::failed;
    }
    if (!alive_)
        co_return Online::failed;
    auto writing = repository_->writeSegmentTranscript(segment.recordingId, segment.seq, std::move(pieces));
    co_await std::move(writing);
    cloudFailures_ = 0;
    co_return Online::done;
}

// Tries the online way first and falls back to the device, rechecking the state after the wait
// because it may have changed.
QCoro::Task<> TranscriptionQueue::transcribeSegment(PendingSegment segment, QString key)
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    update([&](TranscriptionState& state) { state.activeRecordingId = segment.recordingId; });
    if (shouldTranscribeInCloud()) {
        auto attempt = transcribeSegmentInCloud(segment, key);
        const Online outcome = co_await std::move(attempt);
        if (outcome == Online::done || !alive_)
            co_return;
        if (current_.modelState != SpeechModelState::ready) {
            // With no device model to fall back on, a real failure is remembered and skipped from
            // then on. A segment that only lacked the network is left unmarked, so the run started
            // when it returns tries it again.
            if (outcome == Online::failed)
                failedKeys_.insert(key);
            co_return;
        }
    } else if (current_.modelState != SpeechModelState::ready) {
        co_return;
    }
    {
        auto call = transcribeOnDevice(std::move(segment), std::move(key));
        co_await std::move(call);
    }
}

// Decodes the segment to a temporary PCM file, recognizes the speech in it and stores the pieces.
// Failures are handled here and not thrown on, so the run can continue with the next segment.
QCoro::Task<> TranscriptionQueue::transcribeOnDevice(PendingSegment segment, QString key)
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    QString pcm;
    try {
        // The id names a file of the temporary folder: only a plain one may.
        if (!isPlainRecordingId(segment.recordingId))
            throw std::runtime_error("refused the recording id " + segment.recordingId.toStdString());
        // Recording id and number make the name distinct: segment 4 of "abc" becomes
        // stt-abc-4.pcm.
        pcm = temporaryDirectory_() + QStringLiteral("/stt-%1-%2.pcm").arg(segment.recordingId).arg(segment.seq);
        {
            // Decoding and recognition write separate markers, because a crash in recognition can
            // lead to the offer of the light model and one in decoding does not.
            auto call = writePreference(QString::fromLatin1(kTranscriptionWorkingKey), key + QStringLiteral("|decode"));
            co_await std::move(call);
        }
        const QString input = files_->recordingFilePath(segment.path);
        if (input.isEmpty())
            throw std::runtime_error("refused the segment path " + segment.path.toStdString());
        auto decoding = decoder_(input, pcm);
        const int sampleRate = co_await std::move(decoding);
        // Thrown instead of returned, so that the common path below still removes the temporary
        // file.
        if (!alive_)
            throw std::runtime_error("the transcription queue went away");
        {
            auto call =
                writePreference(QString::fromLatin1(kTranscriptionWorkingKey), key + QStringLiteral("|recognize"));
            co_await std::move(call);
        }
        const QString language = transcriptionLanguageCode(locale_());
        const SpeechModelPaths paths = store_->modelPaths();
        auto recognizing = recognizer_->transcribe(pcm, language, paths, sampleRate);
        std::vector<TranscriptSegment> pieces = co_await std::move(recognizing);
        if (!alive_)
            throw std::runtime_error("the transcription queue went away");
        auto writing = repository_->writeSegmentTranscript(segment.recordingId, segment.seq, std::move(pieces));
        co_await std::move(writing);
    } catch (const RecognizerInterruptedError&) {
        // Recognition ended its helper as it would have ended the app: hold transcription as a
        // start after such a crash does, and let the student choose.
        failedKeys_.insert(key);
        if (alive_) {
            const QString step = QStringLiteral("recognize");
            report(std::make_exception_ptr(TranscriptionInterruptedError(step)),
                   QStringLiteral("transcription_interrupted"));
            try {
                // Stored so that the hold outlasts a restart. It runs detached because a catch
                // block cannot await.
                runDetached(writePreference(QString::fromLatin1(kTranscriptionInterruptedKey), step));
            } catch (...) {
                report(std::current_exception());
            }
            // The light model is suggested only if it is offered, not yet on, and the current
            // model is a transducer.
            const bool suggest = store_->offersLightModel() && !store_->lightOn() && current_.transducerModel;
            update([suggest](TranscriptionState& state) {
                // The run loop sees this flag before its next segment and stops there.
                state.interrupted = true;
                if (suggest)
                    state.suggestLightModel = true;
            });
        }
    } catch (...) {
        failedKeys_.insert(key);
        report(std::current_exception());
    }
    // Reached after success and after failure alike. The path is still empty if the recording id
    // was refused, and then there is nothing to delete.
    if (!pcm.isEmpty() && QFile::exists(pcm))
        QFile::remove(pcm);
}

// Serves both a first download and an update. During an update modelState stays ready, so
// transcription goes on with the present model and progress shows through updatingModel instead.
// Failures end up in the state, not in an exception, so callers have to look there.
QCoro::Task<> TranscriptionQueue::downloadSpeechModel()
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    // Lets one download run at a time; a call during a download or an update returns at once.
    if (!alive_ || current_.modelState == SpeechModelState::downloading || current_.updatingModel)
        co_return;
    const bool wasReady = current_.modelState == SpeechModelState::ready;
    update([wasReady](TranscriptionState& state) {
        state.waitingForWifi = false;
        state.downloadProgress = 0.0;
        if (wasReady) {
            state.updatingModel = true;
            state.modelUpdateFailed = false;
        } else {
            state.modelState = SpeechModelState::downloading;
        }
    });
    try {
        std::weak_ptr<TranscriptionQueue> weak = self;
        // The weak pointer lets progress calls that come after the queue is gone fall away.
        auto downloading = store_->downloadActiveModel([weak](double progress) {
            if (auto queue = weak.lock())
                queue->update([progress](TranscriptionState& state) { state.downloadProgress = progress; });
        });
        co_await std::move(downloading);
        // An active run may be reading the old model, so its removal is left to the end of that
        // run.
        if (running_)
            cleanupPending_ = true;
        else
            store_->removeOtherModels();
        const SpeechModelPaths paths = store_->modelPaths();
        update([&paths](TranscriptionState& state) {
            state.modelState = SpeechModelState::ready;
            state.updatingModel = false;
            state.usingFallbackModel = false;
            state.modelLabel = paths.label;
            state.transducerModel = paths.kind == SpeechModelKind::transducer;
        });
        // Segments that failed with the previous model get another chance with the new one. This
        // must come before scheduling, or the run would skip them.
        failedKeys_.clear();
        scheduleTranscriptionRun();
    } catch (...) {
        report(std::current_exception());
        update([wasReady](TranscriptionState& state) {
            if (wasReady) {
                state.updatingModel = false;
                state.modelUpdateFailed = true;
            } else {
                state.modelState = SpeechModelState::failed;
            }
        });
    }
    // Comes after the state update on both paths, because a woken waiter reads modelState to
    // decide between success and failure.
    wakeDownloadWaiters();
}

QCoro::Task<> TranscriptionQueue::requestSpeechModelDownload()
{
    if (!wifi_.value_or(false)) {
        update([](TranscriptionState& state) { state.waitingForWifi = true; });
        co_return;
    }
    co_await downloadSpeechModel();
}

// Downloads the model, or joins a first download already in progress, and throws if no model is
// ready afterwards. The optional callback receives progress for as long as this call lasts.
QCoro::Task<> TranscriptionQueue::runSpeechModelDownload(std::function<void(double)> onProgress)
{
    // Held for the whole download, so the queue outlives a caller that lets go of it.
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    std::shared_ptr<std::function<void(double)>> watcher;
    if (onProgress) {
        watcher = std::make_shared<std::function<void(double)>>(std::move(onProgress));
        progressWatchers_.push_back(watcher);
    }
    // Removes the watcher on every way out, including an exception. It is declared after self and
    // so destroyed before it, which keeps the queue pointer valid in the destructor.
    struct Unwatch {
        TranscriptionQueue* queue;
        std::shared_ptr<std::function<void(double)>> watcher;
        ~Unwatch() { std::erase(queue->progressWatchers_, watcher); }
    } unwatch{this, watcher};
    if (alive_ && current_.modelState == SpeechModelState::downloading) {
        // A download runs already (the lectures' own): this one ends with it.
        DownloadEnd end{this};
        co_await end;
    } else {
        co_await downloadSpeechModel();
    }
    if (!alive_ || current_.modelState != SpeechModelState::ready)
        throw std::runtime_error("speech model download failed");
}

// Rebuilds the model fields of the state from what the store finds. An error while looking for a
// model counts as no model.
QCoro::Task<> TranscriptionQueue::refreshSpeechModelState()
{
    bool present = false;
    try {
        present = store_->hasAnyModel();
    } catch (...) {
        present = false;
    }
    bool usingFallback = false;
    std::optional<SpeechModelPaths> paths;
    if (present) {
        usingFallback = store_->isUsingFallbackModel();
        paths = store_->modelPaths();
        // Other models stay while a fallback is in use or a run is active, since their files may
        // still be needed.
        if (!usingFallback && !running_)
            store_->removeOtherModels();
    }
    update([&](TranscriptionState& state) {
        state.modelState = present ? SpeechModelState::ready : SpeechModelState::missing;
        state.usingFallbackModel = present && usingFallback;
        state.modelLabel = paths ? paths->label : QString();
        state.transducerModel = paths && paths->kind == SpeechModelKind::transducer;
    });
    co_return;
}

// Does nothing if no light model is offered or the setting is already as asked. It changes the
// choice but downloads nothing; the refresh then shows which model can serve it.
QCoro::Task<> TranscriptionQueue::setLightSpeechModel(bool on)
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    if (!store_->offersLightModel() || on == store_->lightOn())
        co_return;
    // The preference is saved before the store is switched, so a failed write leaves the store and
    // the state as they were. A missing key stands for off.
    if (on) {
        auto call = writePreference(QString::fromLatin1(kTranscriptionLightModelKey), QStringLiteral("true"));
        co_await std::move(call);
    } else {
        auto call = removePreference(QString::fromLatin1(kTranscriptionLightModelKey));
        co_await std::move(call);
    }
    store_->setLightOn(on);
    update([](TranscriptionState& state) {
        state.suggestLightModel = false;
        state.modelUpdateFailed = false;
    });
    co_await refreshSpeechModelState();
}

QCoro::Task<> TranscriptionQueue::deleteSpeechModelFiles()
{
    // Refused during a run, because recognition may be reading these files.
    if (running_)
        co_return;
    store_->deleteAllModels();
    update([](TranscriptionState& state) {
        state.modelState = SpeechModelState::missing;
        state.usingFallbackModel = false;
        state.modelLabel.clear();
        state.transducerModel = false;
    });
}

void TranscriptionQueue::setCloudTranscription(bool on)
{
    if (on)
        runDetached(writePreference(QString::fromLatin1(kTranscriptionCloudKey), QStringLiteral("true")),
                    [this](std::exception_ptr error) { report(error); });
    else
        runDetached(removePreference(QString::fromLatin1(kTranscriptionCloudKey)),
                    [this](std::exception_ptr error) { report(error); });
    if (!alive_)
        return;
    // Switching either way clears both the failure count and the pause, so online transcription
    // starts afresh.
    cloudFailures_ = 0;
    update([on](TranscriptionState& state) {
        state.cloudEnabled = on;
        state.cloudPause = CloudTranscriptionPause::none;
    });
    if (on) {
        // Segments that failed on the device may succeed online, so they are released before the
        // run is scheduled.
        failedKeys_.clear();
        scheduleTranscriptionRun();
    }
}

void TranscriptionQueue::setCloudTranscriptionPause(CloudTranscriptionPause pause)
{
    update([pause](TranscriptionState& state) { state.cloudPause = pause; });
}

// Lifts the hold after an interruption. The stored key goes first: if its removal throws, the
// state stays interrupted and agrees with what the next start would read.
QCoro::Task<> TranscriptionQueue::resumeTranscription()
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    {
        auto call = removePreference(QString::fromLatin1(kTranscriptionInterruptedKey));
        co_await std::move(call);
    }
    if (!alive_)
        co_return;
    failedKeys_.clear();
    // Has to precede the scheduling, which returns early while interrupted is set.
    update([](TranscriptionState& state) {
        state.interrupted = false;
        state.suggestLightModel = false;
    });
    scheduleTranscriptionRun();
}

QCoro::Task<> TranscriptionQueue::useLightModelAndResume()
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    co_await setLightSpeechModel(true);
    if (alive_)
        co_await downloadSpeechModel();
    // downloadSpeechModel() does not throw on failure, so the state is checked. After a failed
    // update modelState is still ready and only modelUpdateFailed tells, in which case
    // transcription stays held.
    if (alive_ && current_.modelState == SpeechModelState::ready && !current_.modelUpdateFailed)
        co_await resumeTranscription();
}

// Recovers the state after a start, in a fixed order: the interruption first, then the online
// setting, then the model. Scheduling comes last, so it sees the whole state and starts nothing
// while a hold is in place.
QCoro::Task<> TranscriptionQueue::restoreTranscriptionState()
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    auto taking = takeInterruptedStep();
    const std::optional<QString> step = co_await std::move(taking);
    if (step)
        update([](TranscriptionState& state) { state.interrupted = true; });
    // A failed read is reported and leaves online transcription off, but does not stop the model
    // check below.
    try {
        auto store = preferences_;
        auto reading = store->readPreference(QString::fromLatin1(kTranscriptionCloudKey));
        const std::optional<QString> cloud = co_await std::move(reading);
        if (cloud == QStringLiteral("true"))
            update([](TranscriptionState& state) { state.cloudEnabled = true; });
    } catch (...) {
        report(std::current_exception());
    }
    co_await refreshSpeechModelState();
    if (!alive_)
        co_return;
    // Has to wait for the refresh, which sets transducerModel.
    if (step == QStringLiteral("recognize") && store_->offersLightModel() && !store_->lightOn() &&
        current_.transducerModel)
        update([](TranscriptionState& state) { state.suggestLightModel = true; });
    scheduleTranscriptionRun();
}

// Finds out whether the last session broke off during transcription, and moves that fact from the
// working marker to the interrupted key. On an error it reports and returns nothing, so
// transcription is not held.
QCoro::Task<std::optional<QString>> TranscriptionQueue::takeInterruptedStep()
{
    std::shared_ptr<TranscriptionQueue> self = shared_from_this();
    try {
        auto store = preferences_;
        auto readingWorking = store->readPreference(QString::fromLatin1(kTranscriptionWorkingKey));
        const std::optional<QString> working = co_await std::move(readingWorking);
        if (!working || working->endsWith(QStringLiteral("|cloud"))) {
            // An online step that was cut off ended no process: it is no interruption.
            if (working) {
                auto call = removePreference(QString::fromLatin1(kTranscriptionWorkingKey));
                co_await std::move(call);
            }
            // Without a new interruption, one stored earlier still counts, so the hold lasts over
            // further starts until resumeTranscription() removes the key.
            auto readingLeft = store->readPreference(QString::fromLatin1(kTranscriptionInterruptedKey));
            co_return co_await std::move(readingLeft);
        }
        // Takes what follows the last bar: in "abc/3|decode" the bar is at index 5, which gives
        // "decode". A marker without a bar gives "unknown".
        const qsizetype bar = working->lastIndexOf(u'|');
        const QString step = bar < 0 ? QStringLiteral("unknown") : working->mid(bar + 1);
        report(std::make_exception_ptr(TranscriptionInterruptedError(step)),
               QStringLiteral("transcription_interrupted"));
        {
            // Stored before the marker is removed. If the app ends between the two steps, the next
            // start still finds the marker; in the reverse order the interruption would be lost.
            auto call = writePreference(QString::fromLatin1(kTranscriptionInterruptedKey), step);
            co_await std::move(call);
        }
        {
            auto call = removePreference(QString::fromLatin1(kTranscriptionWorkingKey));
            co_await std::move(call);
        }
        co_return step;
    } catch (...) {
        report(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace brivane
