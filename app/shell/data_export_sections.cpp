/*
 * Writes the user's notebooks, lectures, study sheets and planner into export folders, one section
 * class for each kind. A section's count() gives the number of steps to expect, and its
 * exportInto() calls step() once for each unit finished. Both take a single snapshot of a live
 * stream through firstValue(), so the list is read again when the export runs. Cancelling and
 * failing both travel as exceptions out of the awaited task; the sections do not remove files
 * written before that. dataExportSections() wires the sections to their repositories and fixes
 * their order.
 */
#include "app/shell/data_export_sections.h"

#include "app/ai/study_material.h"
#include "app/base/error_reporting.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/lectures/detail/recording_export.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/pdf_export.h"
#include "app/planner/calendar_export.h"
#include "app/planner/planner_repository.h"
#include "app/study/study_kinds.h"
#include "app/study/study_plain_text.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>

#include <stdexcept>

namespace brivane {
namespace {

// The stream's first value (its first error thrown), then the subscription ends.
template <class T>
QCoro::Task<T> firstValue(Stream<T> stream)
{
    // The callbacks share ownership of the promise and the flag, so both stay valid for as long as
    // the stream keeps the callbacks.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // A promise can be settled only once, but a stream may send a value and then more values, an
    // error or its end. std::exchange returns the old flag while setting it: the first callback
    // sees false and settles the promise, later ones see true and return.
    auto settled = std::make_shared<bool>(false);
    StreamSubscription subscription = stream.listen(
        [promise, settled](const T& value) {
            if (std::exchange(*settled, true))
                return;
            promise->addResult(value);
            promise->finish();
        },
        [promise, settled](std::exception_ptr error) {
            if (std::exchange(*settled, true))
                return;
            promise->setException(error);
            promise->finish();
        },
        [promise, settled] {
            if (std::exchange(*settled, true))
                return;
            // A stream that ends while empty must still settle the promise, otherwise the awaiting
            // coroutine would never resume with a result.
            promise->setException(std::make_exception_ptr(std::runtime_error("the list ended without a value")));
            promise->finish();
        });
    // A value that arrives while listen() is still running is not lost, because the future already
    // holds it here. A stored exception is rethrown by this await.
    T value = co_await future;
    subscription.cancel();
    co_return value;
}

// Writes the text as UTF-8 to a new file. NewOnly makes open() fail when the path exists, so an
// earlier export is not overwritten. The explicit flush brings buffered write errors to light
// here, where they can still be thrown; the destructor could not report them.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(text.toUtf8()) < 0 || !file.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Turns the polled cancel flag into an exception, which leaves the nested loops and coroutines
// without a result to check at each level.
void checkCancel(const ExportCancelCheck& isCancelled)
{
    if (isCancelled())
        throw DataExportCancelled();
}

// One PDF for each notebook, named after its title.
class NotebookPdfSection final : public ExportSection {
public:
    NotebookPdfSection(std::shared_ptr<NotebookRepository> notebooks, std::shared_ptr<const PdfExportService> pdf)
        : notebooks_(std::move(notebooks))
        , pdf_(std::move(pdf))
    {
    }
    QCoro::Task<int> count() override
    {
        auto reading = firstValue(notebooks_->watchNotebookSummaries());
        co_return static_cast<int>((co_await std::move(reading)).size());
    }
    QString folderName(const AppLocalizations& texts) const override { return texts.navNotebooks(); }
    // The folder is taken by value, so the coroutine frame owns it across suspensions. texts is a
    // bare pointer, so the caller must keep it alive until the task ends.
    QCoro::Task<> exportInto(QString folder, const AppLocalizations* texts, ExportCancelCheck isCancelled,
                             std::function<void()> step) override
    {
        auto reading = firstValue(notebooks_->watchNotebookSummaries());
        const std::vector<NotebookSummary> notebooks = co_await std::move(reading);
        for (const NotebookSummary& notebook : notebooks) {
            checkCancel(isCancelled);
            const QString path = uniqueExportFile(folder, notebook.title, QStringLiteral("pdf"));
            try {
                // The cancel check is handed on as well, so the PDF writer can stop in the middle
                // of a notebook and not just between two.
                auto writing = writeNotebookPdf(*pdf_, isCancelled, texts, notebook.id, path, notebook.title);
                co_await std::move(writing);
            } catch (const PdfExportCancelled&) {
                // Callers then meet one cancel type for every section; other exceptions pass
                // through unchanged as failures.
                throw DataExportCancelled();
            }
            step();
        }
    }

private:
    std::shared_ptr<NotebookRepository> notebooks_;
    std::shared_ptr<const PdfExportService> pdf_;
};

// One audio file for each recording, plus a text file when it has a transcript. The step counts
// recordings, not files: three recordings with two transcripts give five files but three steps.
class LectureSection final : public ExportSection {
public:
    LectureSection(std::shared_ptr<RecordingsRepository> recordings, std::shared_ptr<RecordingFileStore> files)
        : recordings_(std::move(recordings))
        , files_(std::move(files))
    {
    }
    QCoro::Task<int> count() override
    {
        auto reading = firstValue(recordings_->watchRecordingList());
        co_return static_cast<int>((co_await std::move(reading)).size());
    }
    QString folderName(const AppLocalizations& texts) const override { return texts.lectures(); }
    QCoro::Task<> exportInto(QString folder, const AppLocalizations*, ExportCancelCheck isCancelled,
                             std::function<void()> step) override
    {
        auto reading = firstValue(recordings_->watchRecordingList());
        const std::vector<Recording> recordings = co_await std::move(reading);
        for (const Recording& recording : recordings) {
            // Checked once for each recording, so a cancel during the copying below takes effect
            // at the next recording.
            checkCancel(isCancelled);
            auto segmentsReading = firstValue(recordings_->watchRecordingSegments(recording.id));
            const std::vector<RecordingSegment> segments = co_await std::move(segmentsReading);
            {
                // The inner block closes the audio file before the transcript is loaded. Segments
                // are read and appended one at a time, so memory holds the bytes of one segment,
                // not of the whole lecture.
                QFile audio(uniqueExportFile(folder, recording.title, QStringLiteral("aac")));
                if (!audio.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw std::runtime_error("cannot write " + audio.fileName().toStdString());
                // The segments' ADTS streams one after the other play as one file; a missing
                // segment file is left out.
                for (const RecordingSegment& segment : segments)
                    if (const std::optional<QByteArray> bytes = files_->readRecordingAudio(segment.path))
                        if (audio.write(*bytes) != bytes->size())
                            throw std::runtime_error("cannot write " + audio.fileName().toStdString());
                if (!audio.flush())
                    throw std::runtime_error("cannot write " + audio.fileName().toStdString());
            }
            auto transcriptReading = recordings_->loadTranscriptSegments(recording.id);
            const std::vector<TranscriptSegment> pieces = co_await std::move(transcriptReading);
            // Without transcript pieces no text file is made, rather than one holding just a
            // title.
            if (!pieces.empty())
                writeText(uniqueExportFile(folder, recording.title, QStringLiteral("txt")),
                          formatTranscriptText(recording.title, pieces));
            step();
        }
    }

private:
    std::shared_ptr<RecordingsRepository> recordings_;
    std::shared_ptr<RecordingFileStore> files_;
};

// One plain text file for each study document. The database and the reporter are kept because each
// read opens a new stream from them.
class StudySheetSection final : public ExportSection {
public:
    StudySheetSection(std::shared_ptr<AppDatabase> database, std::shared_ptr<const ErrorReporter> reporter)
        : database_(std::move(database))
        , reporter_(std::move(reporter))
    {
    }
    QCoro::Task<int> count() override
    {
        auto reading = firstValue(watchStudyDocs(database_, reporter_));
        co_return static_cast<int>((co_await std::move(reading)).size());
    }
    QString folderName(const AppLocalizations& texts) const override { return texts.studySheets(); }
    QCoro::Task<> exportInto(QString folder, const AppLocalizations* texts, ExportCancelCheck isCancelled,
                             std::function<void()> step) override
    {
        auto reading = firstValue(watchStudyDocs(database_, reporter_));
        const QList<StudyDoc> docs = co_await std::move(reading);
        for (const StudyDoc& doc : docs) {
            checkCancel(isCancelled);
            // texts is dereferenced here, after the coroutine has been suspended, so it must not
            // be null and must still be alive.
            writeText(uniqueExportFile(folder, doc.title, QStringLiteral("txt")),
                      studyMaterialToPlainText(*texts, doc));
            step();
        }
    }

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<const ErrorReporter> reporter_;
};

// The whole planner is one unit of progress: up to two files, a calendar for events and a list for
// tasks.
class PlannerSection final : public ExportSection {
public:
    explicit PlannerSection(std::shared_ptr<PlannerRepository> planner)
        : planner_(std::move(planner))
    {
    }
    // Matches the single step() at the end of exportInto(), which is also called when the planner
    // is empty, so progress still reaches its total.
    QCoro::Task<int> count() override { co_return 1; }
    QString folderName(const AppLocalizations& texts) const override { return texts.navPlanner(); }
    QCoro::Task<> exportInto(QString folder, const AppLocalizations* texts, ExportCancelCheck isCancelled,
                             std::function<void()> step) override
    {
        checkCancel(isCancelled);
        auto eventsReading = firstValue(planner_->watchPlannerEvents());
        const std::vector<PlannerEvent> events = co_await std::move(eventsReading);
        auto tasksReading = firstValue(planner_->watchPlannerTasks());
        const std::vector<PlannerTask> tasks = co_await std::move(tasksReading);
        auto subjectsReading = firstValue(planner_->watchSubjects());
        const std::vector<Subject> subjects = co_await std::move(subjectsReading);
        // Subject names by id, used for both the calendar and the task lines.
        QHash<QString, QString> names;
        for (const Subject& subject : subjects)
            names.insert(subject.id, subject.name);
        // The calendar has a fixed name, and writeText() refuses an existing file, so the folder
        // must not already hold a calendar.ics.
        if (!events.empty())
            writeText(folder + QStringLiteral("/calendar.ics"),
                      buildCalendarIcs(events, names, QDateTime::currentDateTime()));
        if (!tasks.empty()) {
            std::vector<ExportTask> lines;
            lines.reserve(tasks.size());
            for (const PlannerTask& task : tasks) {
                // Filled by position: done, title, subject, due date, notes. Subject and due date
                // start empty and are set below when known.
                ExportTask line{task.done, task.title, std::nullopt, std::nullopt, task.notes.value_or(QString())};
                // A task whose subject id is not in the list is exported without a subject.
                if (task.subjectId && names.contains(*task.subjectId))
                    line.subject = names.value(*task.subjectId);
                // Converted to local time before the time of day is dropped, because the day can
                // change: 22:30 UTC on 1 May is 2 May at UTC+2.
                if (task.dueAt)
                    line.due = task.dueAt->toLocalTime().date();
                lines.push_back(std::move(line));
            }
            writeText(uniqueExportFile(folder, texts->plannerTasks(), QStringLiteral("txt")),
                      formatExportTaskList(*texts, lines));
        }
        step();
    }

private:
    std::shared_ptr<PlannerRepository> planner_;
};

} // namespace

// Returns the sections in a fixed order: notebooks, lectures, study sheets, planner. Each shares
// ownership of what it reads from, so a section can outlive this call and its ref.
std::vector<std::shared_ptr<ExportSection>> dataExportSections(Ref& ref)
{
    return {std::make_shared<NotebookPdfSection>(ref.watch(notebookRepositoryProvider),
                                                 ref.watch(pdfExportServiceProvider)),
            std::make_shared<LectureSection>(ref.watch(recordingsRepositoryProvider),
                                             ref.watch(recordingFileStoreProvider)),
            std::make_shared<StudySheetSection>(ref.watch(appDatabaseProvider), ref.watch(errorReporterProvider)),
            std::make_shared<PlannerSection>(ref.watch(plannerRepositoryProvider))};
}

} // namespace brivane
