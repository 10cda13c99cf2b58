/*
 * Turns a stream of pending-page counts into at most one detached indexing run at a time. A count
 * above 0 leads through start() to run(), which alternates batches and pauses until nothing is
 * pending or the job is disposed. running_ admits a single run, and disposed_ is final, since
 * nothing here clears it.
 */
#include "app/library/pdf_text_index_job.h"

#include "platform/async/task_chain.h"

#include <QCoro/QCoroTimer>

#include <utility>

namespace brivane {

QCoro::Task<> pdfTextIndexTimerPause(std::chrono::milliseconds duration)
{
    auto sleeping = QCoro::sleepFor(duration);
    co_await sleeping;
}

PdfTextIndexJob::PdfTextIndexJob(std::shared_ptr<PdfTextIndexer> indexer, std::shared_ptr<const ErrorReporter> reporter,
                                 PdfTextIndexPause pause)
    : indexer_(std::move(indexer))
    , reporter_(std::move(reporter))
    , pause_(std::move(pause))
{
}

void PdfTextIndexJob::follow(Stream<int> backlog)
{
    // Held weakly, because the job owns backlog_ and strong captures could keep the job alive
    // through its own subscription. The job must already belong to a shared_ptr when this is
    // called.
    const std::weak_ptr<PdfTextIndexJob> weak = weak_from_this();
    backlog_ = backlog.listen(
        [weak](const int& count) {
            if (const auto self = weak.lock(); self && count > 0)
                self->start();
        },
        [weak](std::exception_ptr error) {
            // The backlog query itself failed: nothing starts until it answers again.
            if (const auto self = weak.lock(); self && !self->disposed_)
                self->report(error);
        });
}

void PdfTextIndexJob::start()
{
    if (running_ || disposed_)
        return;
    // Set before the launch, so that a count arriving during the run cannot start a second one.
    running_ = true;
    runDetached(run(shared_from_this()));
}

void PdfTextIndexJob::dispose()
{
    disposed_ = true;
    backlog_.cancel();
}

void PdfTextIndexJob::report(std::exception_ptr error) const
{
    reporter_->reportError(std::move(error), QString(), QString::fromLatin1(kErrorLabel));
}

// The pointer lives in the coroutine frame and keeps the job alive across every wait.
QCoro::Task<> PdfTextIndexJob::run(std::shared_ptr<PdfTextIndexJob> self)
{
    try {
        // Imports and restores write many pages at once; starting a little later keeps the
        // reading of PDFs out of their way.
        auto waiting = self->pause_(kFirstBatchDelay);
        co_await waiting;
        // Files that could not be read in this run; their pages wait for the next one.
        QStringList skipped;
        while (!self->disposed_) {
            auto indexing = self->indexer_->indexNextPdfBatch(skipped);
            const PdfTextBatchOutcome outcome = co_await indexing;
            // The unread file is tested first: 0 stored pages with an asset skips that file and
            // goes on, while 0 without one means nothing is left.
            if (outcome.unreadAsset)
                skipped.append(*outcome.unreadAsset);
            else if (outcome.storedPages < 1)
                break;
            auto pausing = self->pause_(kBatchPause);
            co_await pausing;
        }
    } catch (...) {
        try {
            self->report(std::current_exception());
        } catch (...) {
            // If reporting throws too, the flag must still be cleared, or start() would return
            // early from then on.
            self->running_ = false;
            throw;
        }
    }
    self->running_ = false;
}

std::shared_ptr<PdfTextIndexJob> createPdfTextIndexJob(Ref& ref)
{
    if (!ref.watch(pdfTextIndexingEnabledProvider))
        return nullptr;
    const std::shared_ptr<PdfTextIndexer> indexer = ref.read(pdfTextIndexerProvider);
    auto job = std::make_shared<PdfTextIndexJob>(indexer, ref.read(errorReporterProvider),
                                                 ref.read(pdfTextIndexPauseProvider));
    ref.onDispose([job] { job->dispose(); });
    job->follow(watchPdfTextBacklog(indexer->database()));
    return job;
}

} // namespace brivane
