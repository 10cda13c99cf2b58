/*
 * Records an incoming AAC stream into numbered segment files and keeps the repository's rows in
 * step with them. The engine counts the frames of each chunk, and that count, not a clock, gives
 * the position and the lengths. When a segment is long enough, onChunk() hands its file to a
 * queued task that closes it and opens the next, while new chunks wait in memory. Start-up
 * recovery uses the same queue, and start() and stop() wait for the queue before they touch shared
 * state. RecorderService wraps the engine and publishes its state.
 */
#include "app/lectures/recorder_service.h"

#include "app/base/error_reporting.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>

namespace brivane {

namespace {

// The longest stop() waits for the input's byte stream to end, in milliseconds; after that it
// saves what it has.
constexpr int kStopWaitMs = 2000;

// Clears the flag on each way out of a coroutine, early co_return and exception included. It holds
// a reference, so the flag's owner has to outlive it.
template <class Guard>
struct ResetOnExit {
    Guard& flag;
    ~ResetOnExit() { flag = false; }
};

QCoro::Task<> noop()
{
    co_return;
}

} // namespace

// These defaults complete at once, so the engine can await a hook that has nothing to do.
QCoro::Task<> RecordingSessionHook::begin(QString, QString)
{
    co_return;
}

QCoro::Task<> RecordingSessionHook::end()
{
    co_return;
}

// Recomputes lengths from the files themselves. For segments of 60 s, a missing file and 30 s, the
// rows get 60, 0 and 30 s and the recording is finished with 90 s. A segment whose path is refused
// or whose file cannot be read keeps its stored length and adds nothing to the total. The folder
// sweep runs only when a cut-off time is given.
QCoro::Task<> recoverRecordingDurations(std::shared_ptr<RecordingsRepository> repository,
                                        std::shared_ptr<RecordingFileStore> files,
                                        std::function<std::optional<QString>()> recordingNow,
                                        std::optional<QDateTime> sweepBefore)
{
    const std::vector<RecordingWithSegments> interrupted = co_await repository->loadRecordingsWithSegments();
    for (const RecordingWithSegments& entry : interrupted) {
        // Asked again for each entry, since the answer may change during the awaits in this loop.
        // A running recording must not be finished under its writer.
        if (recordingNow && recordingNow() == entry.recording.id)
            continue;
        microseconds total{0};
        for (const RecordingSegment& segment : entry.segments) {
            const std::optional<QString> path = resolveRecordingFile(files->recordingsBaseDirectory(), segment.path);
            if (!path) {
                qWarning("recording: skipped the segment %lld of \"%s\": its path \"%s\" is refused",
                         static_cast<long long>(segment.seq), qPrintable(entry.recording.id), qPrintable(segment.path));
                continue;
            }
            // Off the GUI thread: a slow disk never holds the first frame.
            QFuture<std::optional<microseconds>> counting = QtConcurrent::run([file = *path] {
                // A missing file is a known length of 0 and is stored as such, whereas nullopt
                // means the file is there but could not be read, which leaves the row alone.
                if (!QFileInfo::exists(file))
                    return std::optional<microseconds>(microseconds(0));
                const std::optional<QByteArray> bytes = readRegularFile(file, kMaxSegmentFileBytes);
                return bytes ? std::optional<microseconds>(adtsDuration(*bytes)) : std::nullopt;
            });
            const std::optional<microseconds> duration = co_await counting;
            if (!duration) {
                qWarning("recording: skipped the segment %lld of \"%s\": %s is not a readable segment file",
                         static_cast<long long>(segment.seq), qPrintable(entry.recording.id), qPrintable(*path));
                continue;
            }
            total += *duration;
            co_await repository->setSegmentDuration(entry.recording.id, segment.seq, *duration);
        }
        // Also reached when no segment could be counted; the recording is then finished with a
        // length of 0.
        co_await repository->finishRecording(entry.recording.id, total);
    }
    if (!sweepBefore)
        co_return;
    // The ids are loaded after the loop, so recordings added during the awaits above are in the
    // set and their folders are not taken for orphans.
    const QSet<QString> ids = co_await repository->loadRecordingIds();
    const int removed = files->removeFoldersWithoutRecording(ids, *sweepBefore);
    if (removed > 0)
        qInfo("recording: removed %d folder(s) that no recording names", removed);
}

// Completed by the byte stream's end; waited for with a limit.
struct RecorderEngine::StopSignal {
    // Set as soon as the stream ends; a wait that begins later sees it and does not suspend.
    bool done = false;
    // The suspended stop(), or null. Whoever resumes it takes the handle out first, so it is
    // resumed only once.
    std::coroutine_handle<> waiter;
};

namespace {

// If the stream ends before stop() waits, done is already true and the posted call finds no
// waiter. A second completion returns at once.
void completeStop(const std::shared_ptr<RecorderEngine::StopSignal>& signal)
{
    if (signal->done)
        return;
    signal->done = true;
    // Never inside the stream's delivery: the waiter cancels that very subscription.
    QTimer::singleShot(0, [signal] {
        if (auto handle = std::exchange(signal->waiter, {}))
            handle.resume();
    });
}

} // namespace

namespace {
// Suspends stop() until the stream ends or kStopWaitMs has passed, whichever comes first. A null
// signal counts as ended.
struct WaitForStop {
    std::shared_ptr<RecorderEngine::StopSignal> signal;
    bool await_ready() const noexcept { return !signal || signal->done; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        signal->waiter = handle;
        std::shared_ptr<RecorderEngine::StopSignal> held = signal;
        // Both timers compete for the same handle. If the stream ends after 300 ms, completeStop()
        // takes it and this timer later finds null; if this one fires first, a late stream end
        // finds null. The held pointer keeps the signal alive even after stop() has dropped its
        // own.
        QTimer::singleShot(kStopWaitMs, [held] {
            if (auto waiting = std::exchange(held->waiter, {}))
                waiting.resume();
        });
    }
    void await_resume() const noexcept { }
};
} // namespace

RecorderEngine::RecorderEngine(Parts parts, Publish publish, FailureSink onFailure)
    : parts_(std::move(parts))
    , publish_(std::move(publish))
    , onFailure_(std::move(onFailure))
{
}

RecorderEngine::~RecorderEngine() = default;

// Goes through the queue so that start(), which waits for the queue, creates its row only after
// recovery is over. The repository and files are captured on their own and the engine only weakly,
// so pending recovery does not keep the engine alive.
void RecorderEngine::startRecovery()
{
    std::weak_ptr<RecorderEngine> weak = weak_from_this();
    // Folders changed since this start belong to work of this run (an import filling its own).
    const QDateTime started = QDateTime::currentDateTime();
    enqueueRecorderTask([repository = parts_.repository, files = parts_.files, weak, started]() {
        return recoverRecordingDurations(
            repository, files,
            [weak]() -> std::optional<QString> {
                auto self = weak.lock();
                const RecorderActive* active = self ? activeRecording(self->state_) : nullptr;
                return active ? std::optional<QString>(active->recordingId) : std::nullopt;
            },
            started);
    });
}

// The caller gets nothing to await, so a task's exception ends here in the log. Tasks that must
// react to a failure have to catch it themselves, as finishSwitch() does.
void RecorderEngine::enqueueRecorderTask(std::function<QCoro::Task<>()> task)
{
    runDetached(chain_.add(std::move(task)), [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            qWarning("recorder task failed: %s", e.what());
        } catch (...) {
            qWarning("recorder task failed");
        }
    });
}

// Queues an empty task and awaits it: once it has run, the tasks queued before it are done. Tasks
// added later are not waited for.
QCoro::Task<> RecorderEngine::waitForChain()
{
    auto tail = chain_.add(&noop);
    co_await tail;
}

// Derived from the frames counted so far, so it stands still while no audio arrives, for instance
// during a pause. Idle gives 0.
microseconds RecorderEngine::currentPosition() const
{
    if (!activeRecording(state_))
        return microseconds(0);
    return aacFramesDuration(totalCounter_.frames, totalCounter_.sampleRate);
}

// Changes the active state in place and publishes it. When nothing is being recorded the change is
// not run, so callers returning from an await need not check again whether the recording ended
// meanwhile.
void RecorderEngine::publishActive(const std::function<void(RecorderActive&)>& change)
{
    RecorderActive* active = std::get_if<RecorderActive>(&state_);
    if (!active)
        return;
    change(*active);
    if (publish_)
        publish_(state_);
}

// Order matters here: the checks come before the row is created, the first file is open before the
// stream starts, and the state is active before the first chunk can arrive.
QCoro::Task<RecorderStartResult> RecorderEngine::start(std::optional<QString> notebookId, QString title,
                                                       QString noticeText)
{
    // A second start while the first is still on its way (a double click) must not make a
    // second row and stream.
    if (activeRecording(state_) || starting_)
        co_return RecorderStartResult::alreadyRecording;
    starting_ = true;
    ResetOnExit<bool> reset{starting_};
    auto self = shared_from_this();
    const bool permitted = co_await parts_.input->hasPermission();
    if (!permitted)
        co_return RecorderStartResult::permissionDenied;
    // It returns nothing, so it can only report a problem by throwing. At this point no row or
    // file exists that would have to be undone.
    parts_.input->ensureAvailable();
    // Lets recovery and earlier queued work finish first; otherwise recovery could meet the new
    // row, and the counters below could be reset under a running task.
    co_await waitForChain();

    const Recording recording = co_await parts_.repository->createRecording(notebookId, title);
    co_await parts_.session->begin(title, noticeText);
    totalCounter_ = AdtsFrameCounter{};
    segmentCounter_ = AdtsFrameCounter{};
    segmentIndex_ = 0;
    writtenBefore_ = microseconds(0);
    segmentFailed_ = false;
    pending_.clear();
    // Awaited before the stream is opened, so writer_ is set when the first chunk comes.
    co_await openSegment(recording.id);

    // onChunk() and onLevel() ignore what arrives while the state is idle, so this must precede
    // both subscriptions.
    state_ = RecorderActive{recording.id, title, notebookId};
    if (publish_)
        publish_(state_);
    // Each recording gets a fresh signal. The end-of-stream callback holds the signal and not the
    // engine, so a late end cannot complete the signal of a later recording.
    stopSignal_ = std::make_shared<StopSignal>();
    std::weak_ptr<RecorderEngine> weak = self;
    std::shared_ptr<StopSignal> signal = stopSignal_;
    // The callbacks hold the engine weakly, so an open stream does not keep it alive.
    dataSubscription_ = parts_.input->startStream().listen(
        [weak](const QByteArray& chunk) {
            if (auto engine = weak.lock())
                engine->onChunk(chunk);
        },
        [](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning("recording input failed: %s", e.what());
            } catch (...) {
            }
        },
        [signal] { completeStop(signal); });
    levelSubscription_ = parts_.input->levelStream().listen([weak](const double& level) {
        if (auto engine = weak.lock())
            engine->onLevel(level);
    });
    co_return RecorderStartResult::started;
}

// Writes the row, opens the file, then writes out the chunks that came in meanwhile. After the one
// await nothing suspends until writer_ is set, so no chunk can slip in between the flush and the
// new writer and end up out of order. If a step throws, writer_ stays empty.
QCoro::Task<> RecorderEngine::openSegment(QString recordingId)
{
    const qint64 index = segmentIndex_;
    const QString path = recordingSegmentPath(recordingId, index);
    co_await parts_.repository->upsertSegment(recordingId, index, path);
    std::shared_ptr<SegmentWriter> writer = parts_.files->openSegmentWriter(path);
    for (const QByteArray& chunk : pending_)
        writer->add(chunk);
    pending_.clear();
    writer_ = std::move(writer);
}

// Sends each chunk to the open file, or to pending_ while the next file is being opened. Both
// counters see the chunk before that choice, so waiting audio already counts towards the position
// and the new segment.
void RecorderEngine::onChunk(const QByteArray& chunk)
{
    // After a failed switch the chunks are dropped uncounted, since there is no file for them.
    if (!activeRecording(state_) || segmentFailed_)
        return;
    const auto secondsBefore = std::chrono::duration_cast<std::chrono::seconds>(currentPosition());
    countAdtsFrames(totalCounter_, chunk);
    countAdtsFrames(segmentCounter_, chunk);
    bool switching = false;
    QByteArray carried;
    // With no writer a switch is still in progress. Testing this first also keeps a second switch
    // from starting before the first has finished.
    if (!writer_) {
        pending_.push_back(chunk);
    } else if (aacFramesDuration(segmentCounter_.frames, segmentCounter_.sampleRate) >= parts_.segmentLength &&
               segmentCounter_.tailStartsInLastChunk) {
        // A frame cut by this chunk's end goes whole into the next file, which counts it, so
        // the segments add up to the recording. (A frame that began in an earlier chunk, which
        // is already in this file, puts the switch off to the next chunk.)
        writer_->add(chunk.first(chunk.size() - segmentCounter_.unfinishedBytes));
        // With a chunk of 1000 bytes and 120 unfinished ones, the first 880 close the old file and
        // the last 120 open the next. With 0 unfinished bytes the whole chunk stays in the old
        // file and carried is empty.
        carried = chunk.last(segmentCounter_.unfinishedBytes);
        switching = true;
    } else {
        writer_->add(chunk);
    }
    const auto secondsNow = std::chrono::duration_cast<std::chrono::seconds>(currentPosition());
    // Published only when the whole second changes: going from 4.98 s to 5.01 s publishes, from
    // 5.01 s to 5.03 s does not. This spares the listeners an update per chunk.
    if (secondsNow != secondsBefore)
        publishActive([this](RecorderActive& active) { active.elapsed = currentPosition(); });
    if (switching)
        switchSegment(carried);
}

// Called only from onChunk(), which has checked that a recording is active and a writer is open.
// Members move on to the next segment right away, while the old file is finished later in the
// queue.
void RecorderEngine::switchSegment(const QByteArray& carried)
{
    const QString recordingId = activeRecording(state_)->recordingId;
    // Taking the writer out makes the following chunks go to pending_ until openSegment() sets the
    // new one.
    std::shared_ptr<SegmentWriter> writer = std::exchange(writer_, nullptr);
    // Index and length are copied because the members describe the next segment by the time the
    // task runs.
    const qint64 index = segmentIndex_;
    const microseconds duration = aacFramesDuration(segmentCounter_.frames, segmentCounter_.sampleRate);
    writtenBefore_ += duration;
    segmentCounter_ = AdtsFrameCounter{};
    if (!carried.isEmpty()) {
        // The carried bytes count only towards the new segment; totalCounter_ has already seen
        // them with the full chunk.
        countAdtsFrames(segmentCounter_, carried);
        pending_.push_back(carried);
    }
    ++segmentIndex_;
    std::weak_ptr<RecorderEngine> weak = weak_from_this();
    enqueueRecorderTask([weak, writer, recordingId, index, duration]() -> QCoro::Task<> {
        if (auto self = weak.lock())
            return self->finishSwitch(writer, recordingId, index, duration);
        return noop();
    });
}

// Closes the old file and saves its length before the next one is opened. openSegment() reads
// segmentIndex_, which switchSegment() has already advanced.
QCoro::Task<> RecorderEngine::finishSwitch(std::shared_ptr<SegmentWriter> writer, QString recordingId, qint64 index,
                                           microseconds duration)
{
    auto self = shared_from_this();
    co_await writer->close();
    try {
        co_await parts_.repository->setSegmentDuration(recordingId, index, duration);
        co_await openSegment(recordingId);
    } catch (...) {
        // Without a file to write to, the audio would only pile up in memory while the screens
        // say recording: stop with what was written and say so.
        segmentFailed_ = true;
        pending_.clear();
        if (onFailure_)
            onFailure_(std::current_exception());
        // Detached for two reasons: co_await is not allowed in a catch handler, and stop() waits
        // for the queue that this very task is still part of. The engine is passed as a parameter
        // because parameters are kept in the coroutine's frame, while a capture would die with the
        // temporary lambda.
        runDetached([](std::shared_ptr<RecorderEngine> engine) -> QCoro::Task<> { co_await engine->stop(); }(self));
    }
}

// Levels that arrive during a pause are dropped, so they cannot overwrite the 0 that pause()
// shows.
void RecorderEngine::onLevel(double level)
{
    const RecorderActive* active = activeRecording(state_);
    if (!active || active->paused)
        return;
    publishActive([this, level](RecorderActive& state) {
        state.elapsed = currentPosition();
        state.level = level;
    });
}

// Only the call that really stops the recording gets its id; a call made while idle or during
// another stop gets nullopt. The order is input, stream end, queue, last file, rows, session, and
// idle last.
QCoro::Task<std::optional<QString>> RecorderEngine::stop()
{
    const RecorderActive* active = activeRecording(state_);
    if (!active || stopping_)
        co_return std::nullopt;
    stopping_ = true;
    ResetOnExit<bool> reset{stopping_};
    auto self = shared_from_this();
    // Copied because active points into state_, which is replaced before the id is returned.
    const QString recordingId = active->recordingId;
    co_await parts_.input->stop();
    WaitForStop streamEnd{stopSignal_};
    co_await streamEnd;
    // The last chunks may still come after the input was told to stop, so the subscriptions are
    // cut only after the wait for the stream's end.
    dataSubscription_.cancel();
    levelSubscription_.cancel();
    // Lets a switch that is under way finish, so that writer_ is the file the remaining audio
    // belongs to.
    co_await waitForChain();
    if (!writer_)
        co_await waitForChain();
    microseconds total = currentPosition();
    microseconds lastSegment = aacFramesDuration(segmentCounter_.frames, segmentCounter_.sampleRate);
    if (segmentFailed_) {
        // Only what reached a file counts.
        pending_.clear();
        // writtenBefore_ is the sum of the segments already handed over. If two segments of 600 s
        // were written and the third could not be opened, the total is 1200 s and the third counts
        // 0.
        total = writtenBefore_;
        lastSegment = microseconds(0);
    }
    if (writer_ && !writer_->closed()) {
        for (const QByteArray& chunk : pending_)
            writer_->add(chunk);
    }
    pending_.clear();
    if (writer_) {
        co_await writer_->close();
        writer_ = nullptr;
    }
    // Earlier segments got their length in finishSwitch(); this is the one still current at the
    // stop.
    co_await parts_.repository->setSegmentDuration(recordingId, segmentIndex_, lastSegment);
    co_await parts_.repository->finishRecording(recordingId, total);
    co_await parts_.session->end();
    // Idle only now, so that listeners who react to it find the rows complete, and start() keeps
    // answering alreadyRecording until the old recording is saved.
    state_ = RecorderIdle{};
    stopSignal_ = nullptr;
    if (publish_)
        publish_(state_);
    co_return recordingId;
}

// The state changes only after the input has paused. The level is set to 0 because onLevel() is
// silent from here on and the last value would otherwise stay on view.
QCoro::Task<> RecorderEngine::pause()
{
    const RecorderActive* active = activeRecording(state_);
    if (!active || active->paused)
        co_return;
    auto self = shared_from_this();
    co_await parts_.input->pause();
    publishActive([](RecorderActive& state) {
        state.paused = true;
        state.level = 0.0;
    });
}

// Does nothing unless the recording is paused. The position goes on from where it stood, since it
// depends on counted frames.
QCoro::Task<> RecorderEngine::resume()
{
    const RecorderActive* active = activeRecording(state_);
    if (!active || !active->paused)
        co_return;
    auto self = shared_from_this();
    co_await parts_.input->resume();
    publishActive([](RecorderActive& state) { state.paused = false; });
}

QCoro::Task<> RecorderEngine::addMark()
{
    const RecorderActive* active = activeRecording(state_);
    if (!active)
        co_return;
    auto self = shared_from_this();
    const QString recordingId = active->recordingId;
    const microseconds at = currentPosition();
    // The position moves only when chunks are counted, so two quick presses can fall on the same
    // moment; the second is ignored. The recording's id is compared too, because another recording
    // can reach the same position.
    if (lastMark_ && lastMark_->first == recordingId && lastMark_->second == at)
        co_return; // that moment is marked already
    // Remembered before the await, so a repeated press during the write is recognized as well.
    lastMark_ = std::pair{recordingId, at};
    publishActive([](RecorderActive& state) { ++state.markCount; });
    co_await parts_.repository->addMark(recordingId, at);
}

// A coroutine may still hold the engine after this. Clearing the callbacks keeps it from calling
// into a service that is gone, since publish_ captures the service by raw pointer.
void RecorderEngine::dispose()
{
    publish_ = {};
    onFailure_ = {};
    dataSubscription_.cancel();
    levelSubscription_.cancel();
}

// Creates the engine from the scope's parts and connects it to this service: state changes go to
// setState(), and a failed switch is first reported and then shown, if a notice is set.
RecorderState RecorderService::build(Ref& ref)
{
    RecorderEngine::Parts parts{ref.read(audioInputProvider), ref.read(recordingsRepositoryProvider),
                                ref.read(recordingFileStoreProvider), ref.read(recordingSessionHookProvider),
                                ref.read(recordingSegmentLengthProvider)};
    std::shared_ptr<const ErrorReporter> reporter = ref.read(errorReporterProvider);
    RecorderFailureNotice notice = ref.read(recorderFailureNoticeProvider);
    engine_ = std::make_shared<RecorderEngine>(
        std::move(parts), [this](const RecorderState& state) { setState(state); },
        [reporter, notice](std::exception_ptr error) {
            reporter->reportError(error, QString());
            if (notice)
                notice(error);
        });
    // The dispose callback holds this build's own engine, so it disposes the right one even if
    // engine_ has been replaced by then.
    std::shared_ptr<RecorderEngine> engine = engine_;
    ref.onDispose([engine] { engine->dispose(); });
    // Has to follow make_shared, because weak_from_this() is empty until a shared pointer owns the
    // engine.
    engine_->startRecovery();
    return RecorderIdle{};
}

// Like the forwarding methods below, it holds the engine in a local pointer, so the engine lives
// until the awaited call is over even if engine_ changes meanwhile.
QCoro::Task<RecorderStartResult> RecorderService::start(std::optional<QString> notebookId, QString title,
                                                        QString noticeText)
{
    std::shared_ptr<RecorderEngine> engine = engine_;
    co_return co_await engine->start(std::move(notebookId), std::move(title), std::move(noticeText));
}

QCoro::Task<std::optional<QString>> RecorderService::stop()
{
    std::shared_ptr<RecorderEngine> engine = engine_;
    co_return co_await engine->stop();
}

QCoro::Task<> RecorderService::pause()
{
    std::shared_ptr<RecorderEngine> engine = engine_;
    co_await engine->pause();
}

QCoro::Task<> RecorderService::resume()
{
    std::shared_ptr<RecorderEngine> engine = engine_;
    co_await engine->resume();
}

QCoro::Task<> RecorderService::addMark()
{
    std::shared_ptr<RecorderEngine> engine = engine_;
    co_await engine->addMark();
}

// Gives 0 before build() has made an engine.
microseconds RecorderService::currentPosition() const
{
    return engine_ ? engine_->currentPosition() : microseconds(0);
}

// Needs the engine, so it may be called only after build(). The task joins the queue that recovery
// and segment switches use, and a following start() or stop() waits for it.
void RecorderService::enqueueRecorderTask(std::function<QCoro::Task<>()> task)
{
    engine_->enqueueRecorderTask(std::move(task));
}

} // namespace brivane
