/*
 * Keeps study requests in memory and as a JSON array in one preference, and turns them into saved
 * documents in list order. Adding, removing, marking and retrying all wait for loaded(), edit a
 * copy of jobs_ and hand it to replaceJobs, which publishes and then saves it. runPendingStudyJobs
 * works over a snapshot and records outcomes through those same methods. The flag running_ admits
 * one run at a time, and loadGate_ holds list changes back until the stored array was read.
 */
#include "app/ai/pending_study_jobs.h"

#include "app/ai/ai_generation.h"
#include "app/ai/source_bundle.h"
#include "app/base/error_reporting.h"
#include "app/base/feature_start_values.h"
#include "app/base/network_status.h"
#include "app/core/enum_names.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"

#include <QCoro/QCoroTimer>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool absent(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null();
}

QCoro::Task<> noStep()
{
    co_return;
}

} // namespace

// Enums are stored by name, so their order can change without altering saved jobs. The members
// avoid and error are written only when they hold something; the decoder reads their absence as an
// empty list and as no failure.
Json encodePendingStudyJob(const PendingStudyJob& job)
{
    Json json = Json::object();
    json["id"] = job.id.toStdString();
    json["title"] = job.title.toStdString();
    json["kind"] = enumName(aiOutputKindNames, job.request.kind).toStdString();
    json["engine"] = enumName(generationEngineNames, job.request.engine).toStdString();
    json["high"] = job.request.high;
    json["summary"] = encodeSummaryOptions(job.request.summary);
    Json sources = Json::array();
    for (const StudySource& source : job.request.sources)
        sources.push_back(studySourceToJson(source));
    json["sources"] = std::move(sources);
    if (!job.request.avoid.isEmpty()) {
        Json avoid = Json::array();
        for (const QString& question : job.request.avoid)
            avoid.push_back(question.toStdString());
        json["avoid"] = std::move(avoid);
    }
    if (job.error)
        json["error"] = job.error->toStdString();
    return json;
}

// The members id, title, kind, engine and sources are required, whereas high, avoid and error may
// be missing. One bad source rejects the whole job, while an avoid entry that is no string is
// merely skipped.
std::optional<PendingStudyJob> decodePendingStudyJob(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    PendingStudyJob job;
    const auto id = textMember(json, "id");
    const auto title = textMember(json, "title");
    const auto kindName = textMember(json, "kind");
    const auto engineName = textMember(json, "engine");
    if (!id || !title || !kindName || !engineName)
        return std::nullopt;
    const auto kind = enumMember(aiOutputKindNames, *kindName);
    const auto engine = enumMember(generationEngineNames, *engineName);
    if (!kind || !engine)
        return std::nullopt;
    job.id = *id;
    job.title = *title;
    job.request.kind = *kind;
    job.request.engine = *engine;
    if (!absent(json, "high")) {
        if (!json["high"].is_boolean())
            return std::nullopt;
        job.request.high = json["high"].get<bool>();
    }
    // The const operator[] of nlohmann::json must not be used with a missing key, so a job without
    // a summary passes a null value.
    job.request.summary = summaryOptionsFromJson(json.contains("summary") ? json["summary"] : Json());
    const auto sources = json.find("sources");
    if (sources == json.end() || !sources->is_array())
        return std::nullopt;
    try {
        for (const Json& source : *sources) {
            if (!source.is_object())
                return std::nullopt;
            job.request.sources.append(studySourceFromJson(source));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (const auto avoid = json.find("avoid"); avoid != json.end() && avoid->is_array()) {
        for (const Json& question : *avoid) {
            if (question.is_string())
                job.request.avoid.append(QString::fromStdString(question.get<std::string>()));
        }
    }
    if (!absent(json, "error")) {
        const auto error = textMember(json, "error");
        if (!error)
            return std::nullopt;
        job.error = error;
    }
    return job;
}

QList<PendingStudyJob> PendingStudyJobs::build(Ref& ref)
{
    preferences_ = ref.read(preferenceStoreProvider);
    reporter_ = ref.read(errorReporterProvider);
    store_ = ref.read(studyDocStoreProvider);
    generators_ = readStudyGenerators(ref);

    // The callbacks hold a weak pointer so that they do not keep the notifier alive. The object
    // must already be owned by a shared_ptr, or this pointer stays empty and none of them would
    // act.
    std::weak_ptr<PendingStudyJobs> weak = weak_from_this();
    ref.listen(networkOnlineProvider, [weak](const auto&, const AsyncValue<bool>& now) {
        auto self = weak.lock();
        if (!self || !now.hasValue())
            return;
        self->online_ = now.value();
        // Going offline only updates the flag: it keeps new runs from starting but does not
        // interrupt one under way.
        if (now.value())
            runDetached(self->runPendingStudyJobs(), [weak](std::exception_ptr error) {
                if (auto jobs = weak.lock())
                    jobs->report(error);
            });
    });

    // Held from here, so every list operation waits behind the load; the reading starts after
    // build, so that the loaded list reaches a value that exists.
    auto onError = [weak](std::exception_ptr error) {
        if (auto self = weak.lock())
            self->report(error);
    };
    runDetached(loadGate_.add([weak]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (auto self = weak.lock())
            co_await self->loadPendingStudyJobs();
    }),
                onError);
    jobs_ = {};
    return jobs_;
}

void PendingStudyJobs::report(std::exception_ptr error) const
{
    if (reporter_)
        reporter_->reportError(std::move(error), QString(), QString::fromLatin1(kPendingStudyJobsKey));
}

QCoro::Task<> PendingStudyJobs::loaded()
{
    auto wait = loadGate_.add(&noStep);
    co_await std::move(wait);
}

// A missing preference leaves the list empty and starts no run. Text that is no JSON array counts
// as an empty queue, and an element that cannot be decoded is left out while the others keep their
// order.
QCoro::Task<> PendingStudyJobs::loadPendingStudyJobs()
{
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    auto store = preferences_;
    auto reading = store->readPreference(QString::fromLatin1(kPendingStudyJobsKey));
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored)
        co_return;
    QList<PendingStudyJob> jobs;
    // With exceptions off, a parse error gives a discarded value instead of a throw.
    const Json array = Json::parse(stored->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!array.is_discarded() && array.is_array()) {
        for (const Json& element : array) {
            if (auto job = decodePendingStudyJob(element))
                jobs.append(std::move(*job));
        }
    }
    jobs_ = jobs;
    setState(std::move(jobs));
    std::weak_ptr<PendingStudyJobs> weak = self;
    // Not awaited: the run's own list changes wait behind this load.
    runDetached(runPendingStudyJobs(), [weak](std::exception_ptr error) {
        if (auto queue = weak.lock())
            queue->report(error);
    });
}

QCoro::Task<> PendingStudyJobs::savePendingStudyJobs()
{
    Json array = Json::array();
    for (const PendingStudyJob& job : jobs_)
        array.push_back(encodePendingStudyJob(job));
    auto store = preferences_;
    auto writing =
        store->writePreference(QString::fromLatin1(kPendingStudyJobsKey), QString::fromStdString(array.dump()));
    co_await std::move(writing);
}

// QCoro tasks start at once, so jobs_ is replaced before the first suspension, and a caller that
// copied jobs_ just before cannot overwrite another change. The callers' self pointers keep this
// object alive during the write.
QCoro::Task<> PendingStudyJobs::replaceJobs(QList<PendingStudyJob> jobs)
{
    jobs_ = jobs;
    setState(std::move(jobs));
    auto saving = savePendingStudyJobs();
    co_await std::move(saving);
}

QCoro::Task<> PendingStudyJobs::addPendingStudyJob(QString id, QString title, StudyRequest request)
{
    // The coroutine frame stores only the raw this pointer, so self keeps the notifier alive
    // across the awaits.
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    co_await loaded();
    // Copied after the wait; a copy taken earlier would miss the loaded jobs and then overwrite
    // them.
    QList<PendingStudyJob> jobs = jobs_;
    jobs.append(PendingStudyJob{std::move(id), std::move(title), std::move(request), std::nullopt});
    co_await replaceJobs(std::move(jobs));
}

QCoro::Task<> PendingStudyJobs::removePendingStudyJob(QString id)
{
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    co_await loaded();
    QList<PendingStudyJob> jobs;
    for (const PendingStudyJob& job : jobs_) {
        if (job.id != id)
            jobs.append(job);
    }
    co_await replaceJobs(std::move(jobs));
}

// Looks the job up by id in the current list, since the run passes a copy from its snapshot. A job
// removed meanwhile is not marked and does not come back.
QCoro::Task<> PendingStudyJobs::markPendingStudyJobFailed(PendingStudyJob failed, QString failure)
{
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    co_await loaded();
    QList<PendingStudyJob> jobs = jobs_;
    for (PendingStudyJob& job : jobs) {
        if (job.id == failed.id)
            job.error = failure;
    }
    co_await replaceJobs(std::move(jobs));
}

// The run skips jobs that have an error, so clearing it makes this job eligible again.
QCoro::Task<> PendingStudyJobs::retryPendingStudyJob(QString id)
{
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    co_await loaded();
    QList<PendingStudyJob> jobs = jobs_;
    for (PendingStudyJob& job : jobs) {
        if (job.id == id)
            job.error.reset();
    }
    co_await replaceJobs(std::move(jobs));
    co_await runPendingStudyJobs();
}

// Overlaps writing with generating. For jobs A and B: A's material arrives and its row starts
// being written, B starts generating, A's row is awaited and A leaves the list, and only then is
// B's result awaited.
QCoro::Task<> PendingStudyJobs::runPendingStudyJobs()
{
    // online_ is unset until the first network report, and an unset optional does not equal false,
    // so a run may start before the state is known. No await lies between this test and setting
    // running_, so two runs cannot both pass.
    if (running_ || online_ == false)
        co_return;
    std::shared_ptr<PendingStudyJobs> self = shared_from_this();
    running_ = true;
    // A material's row is written on the database worker while the next job builds; the job
    // leaves the list once its row is there, always before the next job's outcome is handled,
    // so the list changes keep the jobs' order.
    struct Storing {
        PendingStudyJob job;
        QCoro::Task<StudyDoc> insert;
    };
    std::optional<Storing> storing;
    auto finishStoring = [this, &storing]() -> QCoro::Task<> {
        if (!storing)
            co_return;
        Storing current = std::move(*storing);
        storing.reset();
        // C++ allows no co_await inside a catch block, so the outcome is kept in a flag and the
        // list is changed afterwards. The variable failure below serves the same purpose.
        bool stored = true;
        try {
            co_await std::move(current.insert);
        } catch (...) {
            stored = false;
        }
        if (stored)
            co_await removePendingStudyJob(current.job.id);
        else
            co_await markPendingStudyJobFailed(current.job, QString::fromLatin1(kStudyJobFailed));
    };
    std::exception_ptr escaped;
    try {
        // A copy, since removing and marking replace jobs_ while the loop is suspended.
        const QList<PendingStudyJob> jobs = jobs_;
        for (const PendingStudyJob& job : jobs) {
            if (job.error)
                continue;
            std::optional<QString> failure;
            bool offline = false;
            // Started before the previous row is awaited, so both proceed together.
            std::optional<QCoro::Task<std::optional<StudyMaterial>>> generating;
            try {
                // The catch here covers a throw from the call itself; an exception stored in the
                // task comes out at the await further down.
                generating.emplace(runStudyGenerationAction(generators_, job.request));
            } catch (...) {
                failure = QString::fromLatin1(kStudyJobFailed);
            }
            co_await finishStoring();
            if (generating) {
                try {
                    // finishStoring has emptied storing by now, so the emplace below cannot
                    // overwrite an insert that is still to be awaited.
                    const std::optional<StudyMaterial> material = co_await std::move(*generating);
                    if (!material)
                        failure = QString::fromLatin1(kStudyJobAdultOnly);
                    else
                        storing.emplace(Storing{job,
                                                store_->saveStudyDoc(*material, job.request.engine, job.request.kind,
                                                                     job.request.sources, job.title)});
                } catch (const CloudAiException& error) {
                    if (error.failure() == CloudAiFailure::offline)
                        offline = true;
                    else
                        failure = cloudAiFailureName(error.failure());
                } catch (...) {
                    failure = QString::fromLatin1(kStudyJobFailed);
                }
            }
            // The job gets no error, so a later run takes it again along with the untouched jobs
            // after it.
            if (offline)
                break;
            if (failure)
                co_await markPendingStudyJobFailed(job, *failure);
        }
        // The last job's row has no following round that would await it.
        co_await finishStoring();
    } catch (...) {
        escaped = std::current_exception();
    }
    // Must be reset on the failing path too; otherwise every later run would return at the first
    // test.
    running_ = false;
    if (escaped)
        std::rethrow_exception(escaped);
}

} // namespace brivane
