#pragma once

// The study generations that could not run yet (the device was offline), kept in the preference
// "study.pending" and worked off whenever the device is online: after the stored queue is
// loaded at start, on every online report and after a retry. A job leaves the queue when its
// material is saved or when the student removes it; a failed attempt (anything but offline)
// marks it with the failure's name, and it waits for a retry.
//
//   auto jobs = container.readNotifier(pendingStudyJobsProvider);
//   co_await jobs->addPendingStudyJob(id, title, request);

#include "app/ai/study_material.h"
#include "app/ai/study_run.h"
#include "platform/async/task_chain.h"
#include "platform/providers/notifier_provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace brivane {

class PreferenceStore;
class ErrorReporter;

inline constexpr auto kPendingStudyJobsKey = "study.pending";
// The failure names of a job besides those of CloudAiFailure.
inline constexpr auto kStudyJobAdultOnly = "adultOnly";
inline constexpr auto kStudyJobFailed = "failed";

struct PendingStudyJob {
    QString id;
    QString title;
    StudyRequest request;
    std::optional<QString> error;
};

nlohmann::ordered_json encodePendingStudyJob(const PendingStudyJob& job);
// None for anything malformed.
std::optional<PendingStudyJob> decodePendingStudyJob(const nlohmann::ordered_json& json);

class PendingStudyJobs : public Notifier<QList<PendingStudyJob>>,
                         public std::enable_shared_from_this<PendingStudyJobs> {
public:
    QList<PendingStudyJob> build(Ref& ref) override;

    bool running() const { return running_; }
    // While the stored queue is being read.
    bool loading() const { return loadGate_.busy(); }

    QCoro::Task<> addPendingStudyJob(QString id, QString title, StudyRequest request);
    QCoro::Task<> removePendingStudyJob(QString id);
    QCoro::Task<> retryPendingStudyJob(QString id);
    QCoro::Task<> markPendingStudyJobFailed(PendingStudyJob job, QString failure);
    QCoro::Task<> runPendingStudyJobs();

private:
    QCoro::Task<> loadPendingStudyJobs();
    QCoro::Task<> savePendingStudyJobs();
    // Completes once the stored queue was read: a change made before must not be saved over it.
    QCoro::Task<> loaded();
    QCoro::Task<> replaceJobs(QList<PendingStudyJob> jobs);
    QList<PendingStudyJob> jobs() const { return jobs_; }
    void report(std::exception_ptr error) const;

    QList<PendingStudyJob> jobs_;
    bool running_ = false;
    std::optional<bool> online_;
    TaskChain loadGate_;
    std::shared_ptr<PreferenceStore> preferences_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::shared_ptr<StudyDocStore> store_;
    StudyGenerators generators_;
};

inline const NotifierProvider<PendingStudyJobs> pendingStudyJobsProvider{KeepAlive::yes, "pendingStudyJobs"};

} // namespace brivane
