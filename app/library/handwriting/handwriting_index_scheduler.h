#pragma once

// The background index of handwriting, alive while its provider is listened to (the app root
// does so for the app's whole life) and handwriting search is on with its model ready. Every
// change of `strokes` seen on the database's table updates restarts a quiet time (8 s); when it
// passes, a run indexes one page after another, 100 ms apart, until none is pending. A stroke
// change during a run ends the run after its page and starts the quiet time again. One run at a
// time; a failure is reported once under "handwriting_index" and ends the run.
//
//   keepWhileAlive(root, container.listen(handwritingIndexSchedulerProvider, [](const auto&, const auto&) {}));

#include "app/base/error_reporting.h"
#include "app/library/handwriting/handwriting_search.h"
#include "app/library/pdf_text_index_job.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace brivane {

class HandwritingIndexScheduler : public std::enable_shared_from_this<HandwritingIndexScheduler> {
public:
    static constexpr std::chrono::milliseconds kPagePause{100};
    static constexpr const char* kErrorLabel = "handwriting_index";

    // `wanted` says whether the feature still wants the index (asked before each write).
    HandwritingIndexScheduler(std::shared_ptr<HandwritingIndexer> indexer, QString language,
                              std::chrono::milliseconds delay, PdfTextIndexPause pause,
                              std::shared_ptr<const ErrorReporter> reporter, std::function<bool()> wanted);

    // Follows the stroke changes and schedules the first run.
    void start();
    // Restarts the quiet time before a run.
    void schedule();
    // Stops following; a run going on stores nothing more and ends after its page.
    void dispose();

    bool running() const { return running_; }
    bool disposed() const { return disposed_; }

private:
    static QCoro::Task<> waitThenRun(std::shared_ptr<HandwritingIndexScheduler> self, std::uint64_t scheduled);
    static QCoro::Task<> run(std::shared_ptr<HandwritingIndexScheduler> self);
    bool stillWanted() const { return !disposed_ && (!wanted_ || wanted_()); }

    std::shared_ptr<HandwritingIndexer> indexer_;
    QString language_;
    std::chrono::milliseconds delay_;
    PdfTextIndexPause pause_;
    std::shared_ptr<const ErrorReporter> reporter_;
    std::function<bool()> wanted_;
    StreamSubscription strokeChanges_;
    std::uint64_t scheduled_ = 0;
    bool running_ = false;
    bool disposed_ = false;
    bool rerunRequested_ = false;
};

// The quiet time after the last stroke change before a run.
inline const Provider<std::chrono::milliseconds> handwritingIndexDelayProvider{
    [](Ref&) { return std::chrono::milliseconds(8000); }, KeepAlive::yes, "handwritingIndexDelay"};

// What the scheduler waits with (the quiet time and the pause between pages); tests override it.
inline const Provider<PdfTextIndexPause> handwritingIndexPauseProvider{
    [](Ref&) -> PdfTextIndexPause { return pdfTextIndexTimerPause; }, KeepAlive::yes, "handwritingIndexPause"};

// Body of handwritingIndexSchedulerProvider: a started scheduler while handwriting search is
// searchable and there is an indexer, else none.
std::shared_ptr<HandwritingIndexScheduler> createHandwritingIndexScheduler(Ref& ref);

inline const Provider<std::shared_ptr<HandwritingIndexScheduler>> handwritingIndexSchedulerProvider{
    createHandwritingIndexScheduler, KeepAlive::no, "handwritingIndexScheduler"};

} // namespace brivane
