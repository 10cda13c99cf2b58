#pragma once

// The oral exam's services as its tests drive them: an examiner that asks and reports on cue, a
// voice that may hold its words until stopped, and a recorder whose answers the test sets.

#include "app/ai/ai_generation.h"
#include "app/ai/oral_examiner.h"
#include "app/ai/speech_service.h"
#include "app/study/oral_answer_recorder.h"
#include "platform/async/stream.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace brivane::oral_testing {

// Declared inline so that including the header in several source files still gives one object.
inline const StudySource kLecture{QStringLiteral("rec-1"), AiSourceKind::transcript, QStringLiteral("Biology 3")};

// Asks question after question and writes the report once the exam's questions are answered or
// the student stopped; `failAt` makes that call (from 0) fail instead.
class FakeExaminer final : public OralExaminer {
public:
    // With 3 questions, the calls carry 0, 1, 2 and 3 turns. The first asks "Question 1?" without
    // feedback, the next two give feedback and ask on, and the fourth has as many turns as
    // questions and brings the report.
    QCoro::Task<OralExaminerReply> nextExaminerTurn(bool finish, QList<OralTurn> turns, OralExamSettings settings,
                                                    QList<StudySource> sources) override
    {
        calls.append(Call{finish, turns, settings, sources});
        if (onCall)
            onCall();
        // The call has already been appended, so its own index is size - 1 and a failed call is
        // counted like any other. The default of -1 matches none, as the index is at least 0 here.
        if (failAt == calls.size() - 1)
            std::rethrow_exception(failure);
        OralExaminerReply reply;
        if (!turns.isEmpty())
            reply.feedback = QStringLiteral("Feedback %1").arg(turns.size());
        if (!turns.isEmpty())
            reply.verdict = turns.last().answer.isEmpty() ? OralVerdict::skipped : OralVerdict::good;
        // Stopping early also leads to the report but clears the feedback, so that reply holds
        // neither feedback nor a question.
        if (finish || turns.size() >= settings.questions) {
            if (finish)
                reply.feedback.clear();
            reply.report = OralExamReport{7, QStringLiteral("Solid work."), {QStringLiteral("Clear")}, {}};
        } else {
            reply.question = QStringLiteral("Question %1?").arg(turns.size() + 1);
        }
        co_return reply;
    }
    // A copy of the arguments, so later changes to the exam's turns do not alter what was recorded
    // for an earlier call.
    struct Call {
        bool finish = false;
        QList<OralTurn> turns;
        OralExamSettings settings;
        QList<StudySource> sources;
    };
    QList<Call> calls;
    int failAt = -1;
    std::exception_ptr failure =
        std::make_exception_ptr(CloudAiException(CloudAiFailure::offline, QStringLiteral("offline")));
    std::function<void()> onCall;
};

// Speaks at once, or holds each utterance until stop() while `hold` is set.
class FakeSpeech final : public SpeechService {
public:
    bool isAvailable() override { return true; }
    QCoro::Task<> speak(QString text, QString) override
    {
        spoken.append(text);
        if (!hold)
            co_return;
        // The action serves as a gate: its triggered signal is what the coroutine waits for. The
        // shared pointer in the coroutine keeps the action alive after stop() has taken it off the
        // list.
        auto gate = std::make_shared<QAction>();
        gates.append(gate);
        auto released = qCoro(gate.get(), &QAction::triggered);
        co_await std::move(released);
    }
    void stop() override
    {
        ++stops;
        // The list is emptied before the first gate opens, because a resumed coroutine might speak
        // again and add a gate while the loop is still running. Calls with nothing to stop are
        // counted too.
        for (const std::shared_ptr<QAction>& gate : std::exchange(gates, {}))
            gate->trigger();
    }
    QStringList spoken;
    int stops = 0;
    bool hold = false;
    QList<std::shared_ptr<QAction>> gates;
};

class FakeRecorder final : public OralAnswerRecorder {
public:
    QCoro::Task<VoiceAnswerReadiness> oralAnswerReadiness() override { co_return readiness; }
    qint64 answerModelDownloadSize() override { return 160'600'000; }
    // Progress is reported first and the hook reads the screen right after it, so `progressSeen`
    // is filled whether the download then fails or succeeds.
    QCoro::Task<> downloadAnswerSpeechModel(std::function<void(double)> onProgress) override
    {
        onProgress(0.999);
        progressSeen = onProgressSeen ? onProgressSeen() : QString();
        if (downloadFails)
            throw std::runtime_error("network");
        co_return;
    }
    QCoro::Task<bool> startOralAnswerRecording() override
    {
        // Counts attempts, including those refused through `startResult`. A count of 0 thus means
        // the recorder was not even asked to start.
        ++starts;
        co_return startResult;
    }
    Stream<double> answerLevels() override
    {
        // The sink is kept so a test can push levels in by hand, and the returned function counts
        // how often listening ended. Both closures hold a plain pointer, so the recorder has to
        // outlive the stream.
        return Stream<double>([this](StreamSink<double> sink) {
            levelSink = sink;
            return std::function<void()>([this] { ++levelTeardowns; });
        });
    }
    QCoro::Task<QString> transcribeOralAnswer() override
    {
        ++transcribes;
        if (onTranscribe)
            onTranscribe();
        co_return transcript;
    }
    QCoro::Task<> releaseOralAudio() override
    {
        ++releases;
        co_return;
    }
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::ready;
    bool startResult = true;
    bool downloadFails = false;
    QString transcript = QStringLiteral("Mitosis splits the cell");
    std::optional<StreamSink<double>> levelSink;
    std::function<QString()> onProgressSeen;
    std::function<void()> onTranscribe;
    QString progressSeen;
    int starts = 0;
    int transcribes = 0;
    int releases = 0;
    int levelTeardowns = 0;
};

} // namespace brivane::oral_testing
