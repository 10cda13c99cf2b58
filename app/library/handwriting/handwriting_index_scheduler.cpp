/*
 * Indexes handwriting in the background once the strokes have been quiet for a while. A stroke
 * change leads to schedule(), which starts a detached wait, and the wait that still holds the
 * latest number goes on into run(). The coroutines own the scheduler through their shared_ptr
 * parameter, so it outlives them, while the listener and the callback given to the indexer hold it
 * weakly. start() uses weak_from_this(), so a shared_ptr must own the object before it is called.
 */
#include "app/library/handwriting/handwriting_index_scheduler.h"

#include "platform/async/task_chain.h"

#include <utility>

namespace brivane {

HandwritingIndexScheduler::HandwritingIndexScheduler(std::shared_ptr<HandwritingIndexer> indexer, QString language,
                                                     std::chrono::milliseconds delay, PdfTextIndexPause pause,
                                                     std::shared_ptr<const ErrorReporter> reporter,
                                                     std::function<bool()> wanted)
    : indexer_(std::move(indexer))
    , language_(std::move(language))
    , delay_(delay)
    , pause_(std::move(pause))
    , reporter_(std::move(reporter))
    , wanted_(std::move(wanted))
{
}

void HandwritingIndexScheduler::start()
{
    const std::weak_ptr<HandwritingIndexScheduler> weak = weak_from_this();
    strokeChanges_ = indexer_->database().tableUpdates().listen([weak](const TableUpdates& updates) {
        const auto self = weak.lock();
        if (!self || self->disposed_ || !touchesAnyTable(updates, {QStringLiteral("strokes")}))
            return;
        // During a run no wait is started; the flag ends the run's loop, and run() itself
        // schedules the next one.
        if (self->running_)
            self->rerunRequested_ = true;
        else
            self->schedule();
    });
    schedule();
}

// Each wait carries the number it was started with. If wait 4 starts at 0 s and wait 5 at 5 s,
// wait 4 wakes at 8 s, sees 5 in scheduled_ and returns, and wait 5 goes on at 13 s.
void HandwritingIndexScheduler::schedule()
{
    if (disposed_)
        return;
    // A quiet time already under way is not stopped, it just no longer starts a run.
    runDetached(waitThenRun(shared_from_this(), ++scheduled_));
}

void HandwritingIndexScheduler::dispose()
{
    disposed_ = true;
    ++scheduled_;
    strokeChanges_.cancel();
}

QCoro::Task<> HandwritingIndexScheduler::waitThenRun(std::shared_ptr<HandwritingIndexScheduler> self,
                                                     std::uint64_t scheduled)
{
    auto waiting = self->pause_(self->delay_);
    co_await std::move(waiting);
    if (self->disposed_ || scheduled != self->scheduled_ || self->running_)
        co_return;
    auto running = run(self);
    co_await std::move(running);
}

QCoro::Task<> HandwritingIndexScheduler::run(std::shared_ptr<HandwritingIndexScheduler> self)
{
    if (self->running_ || self->disposed_)
        co_return;
    self->running_ = true;
    self->rerunRequested_ = false;
    const std::weak_ptr<HandwritingIndexScheduler> weak = self;
    HandwritingIndexer::StillWanted wanted = [weak] {
        const auto scheduler = weak.lock();
        return scheduler && scheduler->stillWanted();
    };
    try {
        while (!self->disposed_ && !self->rerunRequested_) {
            auto indexing = self->indexer_->indexNextHandwritingPage(self->language_, wanted);
            // False means that no page was pending. disposed_ is read again because it may have
            // changed while the page was being recognised.
            if (!co_await std::move(indexing) || self->disposed_)
                break;
            auto pausing = self->pause_(kPagePause);
            co_await std::move(pausing);
        }
    } catch (...) {
        try {
            self->reporter_->reportError(std::current_exception(), QString(), QString::fromLatin1(kErrorLabel));
        } catch (...) {
            // A reporter that throws must not leave the flag set, or every later run would return
            // at its first check.
            self->running_ = false;
            throw;
        }
    }
    // Cleared before schedule(), because a wait that finds running_ still set gives up.
    self->running_ = false;
    if (self->rerunRequested_ && !self->disposed_)
        self->schedule();
}

std::shared_ptr<HandwritingIndexScheduler> createHandwritingIndexScheduler(Ref& ref)
{
    if (!ref.watch(handwritingSearchableProvider))
        return nullptr;
    std::shared_ptr<HandwritingIndexer> indexer = ref.watch(handwritingIndexerProvider);
    if (!indexer)
        return nullptr;
    // Held weakly, so the scheduler does not keep the controller alive; once the controller is
    // gone the answer is no.
    const std::weak_ptr<HandwritingSearchController> controller = ref.read(handwritingSearchProvider.notifier());
    std::function<bool()> wanted = [controller] {
        const auto search = controller.lock();
        return search && search->mounted() && search->state().searchable();
    };
    auto scheduler = std::make_shared<HandwritingIndexScheduler>(
        std::move(indexer), ref.watch(handwritingLanguageProvider), ref.watch(handwritingIndexDelayProvider),
        ref.watch(handwritingIndexPauseProvider), ref.watch(errorReporterProvider), std::move(wanted));
    ref.onDispose([scheduler] { scheduler->dispose(); });
    scheduler->start();
    return scheduler;
}

} // namespace brivane
