#pragma once

// The lecture recorder: audio from the AudioInput into "recordings/<id>/000.aac", a new file
// every 300 s of audio, with the recording's rows from "recording" to "saved". It publishes
// what the recorder screens show (elapsed audio, level, paused, marks) and, when it is created,
// first repairs the recordings an earlier run left in "recording".
//
// File and database work runs on one chain, so a segment switch, the start and the repair
// never overlap; the chunk handler itself only appends and counts.
//
//   auto recorder = container.readNotifier(recorderServiceProvider);
//   const RecorderStartResult result = co_await recorder->start(notebookId, title, noticeText);

#include "app/lectures/adts_frames.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "platform/async/task_chain.h"
#include "platform/providers/notifier_provider.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace brivane {

struct RecorderIdle {
    bool operator==(const RecorderIdle&) const = default;
};

struct RecorderActive {
    QString recordingId;
    QString title;
    std::optional<QString> notebookId;
    microseconds elapsed{0};
    bool paused = false;
    double level = 0.0;
    int markCount = 0;
    bool operator==(const RecorderActive&) const = default;
};

using RecorderState = std::variant<RecorderIdle, RecorderActive>;

inline const RecorderActive* activeRecording(const RecorderState& state)
{
    return std::get_if<RecorderActive>(&state);
}

enum class RecorderStartResult { started, alreadyRecording, permissionDenied };

// Platform work that goes with a recording (a system notice where one is asked for). The
// desktop has none: both calls do nothing.
class RecordingSessionHook {
public:
    virtual ~RecordingSessionHook() = default;
    virtual QCoro::Task<> begin(QString title, QString text);
    virtual QCoro::Task<> end();
};

inline const Provider<std::shared_ptr<RecordingSessionHook>> recordingSessionHookProvider{
    [](Ref&) { return std::make_shared<RecordingSessionHook>(); }, KeepAlive::yes, "recordingSessionHook"};

inline const Provider<microseconds> recordingSegmentLengthProvider{
    [](Ref&) { return microseconds(std::chrono::seconds(300)); }, KeepAlive::yes, "recordingSegmentLength"};

// Recounts every segment of the recordings left in "recording" (but `recordingNow`) from its
// file and saves each with the sum; a missing file counts 0. The files are read on a worker
// thread, each only when it is a regular file of its recording's folder and at most
// `kMaxSegmentFileBytes`; a segment whose path is refused or whose file cannot be read is
// logged and keeps its stored length out of the sum. With `sweepBefore`, then removes the
// folders of "recordings" that no recording row names and that were last changed before it:
// what an import cut short by a crash left behind.
QCoro::Task<> recoverRecordingDurations(std::shared_ptr<RecordingsRepository> repository,
                                        std::shared_ptr<RecordingFileStore> files,
                                        std::function<std::optional<QString>()> recordingNow,
                                        std::optional<QDateTime> sweepBefore = std::nullopt);

// The recorder without the provider around it.
class RecorderEngine : public std::enable_shared_from_this<RecorderEngine> {
public:
    struct Parts {
        std::shared_ptr<AudioInput> input;
        std::shared_ptr<RecordingsRepository> repository;
        std::shared_ptr<RecordingFileStore> files;
        std::shared_ptr<RecordingSessionHook> session;
        microseconds segmentLength{std::chrono::seconds(300)};
    };
    using Publish = std::function<void(const RecorderState&)>;
    // A recording stopped by itself because a segment file could not be opened.
    using FailureSink = std::function<void(std::exception_ptr)>;

    RecorderEngine(Parts parts, Publish publish, FailureSink onFailure = {});
    ~RecorderEngine();

    const RecorderState& state() const { return state_; }
    // Queues the repair of interrupted recordings.
    void startRecovery();

    QCoro::Task<RecorderStartResult> start(std::optional<QString> notebookId, QString title, QString noticeText);
    // The stopped recording's id; none when nothing was recording.
    QCoro::Task<std::optional<QString>> stop();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    QCoro::Task<> addMark();
    // Audio received so far in the running recording; 0 when idle.
    microseconds currentPosition() const;
    // Runs after every task queued before it; a failure is swallowed so the chain goes on.
    void enqueueRecorderTask(std::function<QCoro::Task<>()> task);
    // Completes once every task queued so far has run.
    QCoro::Task<> waitForChain();
    // The container went: only the subscriptions end; the rows stay for the next repair.
    void dispose();

    struct StopSignal;

private:
    void publishActive(const std::function<void(RecorderActive&)>& change);
    void onChunk(const QByteArray& chunk);
    void onLevel(double level);
    void switchSegment(const QByteArray& carried);
    QCoro::Task<> openSegment(QString recordingId);
    QCoro::Task<> finishSwitch(std::shared_ptr<SegmentWriter> writer, QString recordingId, qint64 index,
                               microseconds duration);

    Parts parts_;
    Publish publish_;
    FailureSink onFailure_;
    RecorderState state_ = RecorderIdle{};
    TaskChain chain_;
    StreamSubscription dataSubscription_;
    StreamSubscription levelSubscription_;
    std::shared_ptr<StopSignal> stopSignal_;
    std::shared_ptr<SegmentWriter> writer_;
    std::deque<QByteArray> pending_;
    AdtsFrameCounter totalCounter_;
    AdtsFrameCounter segmentCounter_;
    qint64 segmentIndex_ = 0;
    microseconds writtenBefore_{0}; // length of the segments already closed
    bool starting_ = false;
    bool stopping_ = false;
    bool segmentFailed_ = false;
    // The recording and audio position of the last mark: while paused the position stands
    // still, and a second press would store the same moment again.
    std::optional<std::pair<QString, microseconds>> lastMark_;
};

class RecorderService : public Notifier<RecorderState> {
public:
    RecorderState build(Ref& ref) override;

    QCoro::Task<RecorderStartResult> start(std::optional<QString> notebookId, QString title, QString noticeText);
    QCoro::Task<std::optional<QString>> stop();
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    QCoro::Task<> addMark();
    microseconds currentPosition() const;
    void enqueueRecorderTask(std::function<QCoro::Task<>()> task);
    const std::shared_ptr<RecorderEngine>& engine() const { return engine_; }

private:
    std::shared_ptr<RecorderEngine> engine_;
};

// Where a recording that stopped by itself is reported: the default only logs it; start-up
// shows the start-failed notice.
using RecorderFailureNotice = std::function<void(std::exception_ptr)>;
inline const Provider<RecorderFailureNotice> recorderFailureNoticeProvider{[](Ref&) { return RecorderFailureNotice(); },
                                                                           KeepAlive::yes, "recorderFailureNotice"};

inline const NotifierProvider<RecorderService> recorderServiceProvider{KeepAlive::yes, "recorderService"};

} // namespace brivane
