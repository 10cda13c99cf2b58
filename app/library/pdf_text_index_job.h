#pragma once

// The background job that keeps pdf_page_texts up to date, for as long as its provider is
// listened to (the app root does so for the app's whole life). Whenever the backlog count it
// follows is above 0 it starts a run, unless one is going on: 3 seconds after the start the run
// indexes one batch after another, 200 ms apart, until no pending page is left. A PDF whose file
// cannot be read is passed over for the rest of that run and tried again by the next one. A
// database failure is reported once under "pdf_text_index" and ends the run; the next change
// of the backlog starts a new one.
//
//   keepWhileAlive(root, container.listen(pdfTextIndexJobProvider, [](const auto&, const auto&) {}));

#include "app/base/error_reporting.h"
#include "app/library/pdf_text_indexer.h"
#include "platform/async/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace brivane {

// Waits the given time on the event loop.
using PdfTextIndexPause = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

// The default pause: a single-shot timer.
QCoro::Task<> pdfTextIndexTimerPause(std::chrono::milliseconds duration);

class PdfTextIndexJob : public std::enable_shared_from_this<PdfTextIndexJob> {
public:
    static constexpr std::chrono::milliseconds kFirstBatchDelay{3000};
    static constexpr std::chrono::milliseconds kBatchPause{200};
    static constexpr const char* kErrorLabel = "pdf_text_index";

    PdfTextIndexJob(std::shared_ptr<PdfTextIndexer> indexer, std::shared_ptr<const ErrorReporter> reporter,
                    PdfTextIndexPause pause);

    // Follows `backlog` (pending page counts) until dispose(); a count above 0 calls start().
    void follow(Stream<int> backlog);
    // Starts a run unless one is going on or the job is disposed.
    void start();
    // Stops following the backlog; a run going on ends before its next batch.
    void dispose();

    bool running() const { return running_; }
    bool disposed() const { return disposed_; }

private:
    static QCoro::Task<> run(std::shared_ptr<PdfTextIndexJob> self);
    void report(std::exception_ptr error) const;

    std::shared_ptr<PdfTextIndexer> indexer_;
    std::shared_ptr<const ErrorReporter> reporter_;
    PdfTextIndexPause pause_;
    StreamSubscription backlog_;
    bool running_ = false;
    bool disposed_ = false;
};

// The pause the job waits with; tests override it so that they need not wait.
inline const Provider<PdfTextIndexPause> pdfTextIndexPauseProvider{
    [](Ref&) -> PdfTextIndexPause { return pdfTextIndexTimerPause; }, KeepAlive::yes, "pdfTextIndexPause"};

// Body of pdfTextIndexJobProvider: the job following the backlog of the indexer's database, or
// none while pdfTextIndexingEnabledProvider is false.
std::shared_ptr<PdfTextIndexJob> createPdfTextIndexJob(Ref& ref);

inline const Provider<std::shared_ptr<PdfTextIndexJob>> pdfTextIndexJobProvider{createPdfTextIndexJob, KeepAlive::no,
                                                                                "pdfTextIndexJob"};

} // namespace brivane
