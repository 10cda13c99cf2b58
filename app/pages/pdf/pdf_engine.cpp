#include "app/pages/pdf/pdf_engine.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFuture>
#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <algorithm>
#include <list>

namespace brivane {

namespace {

const char* openFailureMessage(PdfOpenFailure failure)
{
    switch (failure) {
    case PdfOpenFailure::missing:
        return "File PDF mancante";
    case PdfOpenFailure::passwordRequired:
        return "PDF protetto da password";
    case PdfOpenFailure::unreadable:
        return "PDF non leggibile";
    }
    return "PDF non leggibile";
}

// A document opened on the calling thread. The password is handed to the engine and nowhere else.
std::unique_ptr<PdfDocument> openDocument(const QString& path, const QString& password)
{
    PdfLoadResult loaded = loadPdfDocument(path, password);
    switch (loaded.status) {
    case PdfLoadStatus::loaded:
        return std::move(loaded.document);
    case PdfLoadStatus::missing:
        throw PdfOpenError(PdfOpenFailure::missing);
    case PdfLoadStatus::passwordRequired:
        throw PdfOpenError(PdfOpenFailure::passwordRequired);
    case PdfLoadStatus::unreadable:
    case PdfLoadStatus::unavailable:
        break;
    }
    throw PdfOpenError(PdfOpenFailure::unreadable);
}

PdfDocumentInfo infoOf(PdfDocument& document)
{
    PdfDocumentInfo info;
    const int count = document.pageCount();
    info.pageSizes.reserve(count);
    for (int i = 0; i < count; ++i)
        info.pageSizes.push_back(document.pagePointSize(i));
    return info;
}

} // namespace

PdfOpenError::PdfOpenError(PdfOpenFailure failure)
    : std::runtime_error(openFailureMessage(failure))
    , failure_(failure)
{
}

QImage renderPdfPageOnWhite(PdfDocument& document, int pageIndex, QSize fullSize, QRect clip)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount() || fullSize.isEmpty())
        return {};
    QSize imageSize = fullSize;
    QRect scaledClip;
    if (clip.isValid()) {
        // Qt PDF 6.4 scales a clipped render by (clip width - 1) / image width (it measures the
        // clip from left() to right(), one pixel short), so a clip as wide as the image comes out
        // slightly shrunk. One pixel more on each side of the clip makes that factor exactly 1;
        // the image keeps the asked size, and only the clip's top-left corner moves the drawing.
        scaledClip = QRect(clip.topLeft(), clip.size() + QSize(1, 1));
        imageSize = clip.size();
    }
    const QImage drawn = document.render(pageIndex, imageSize, fullSize, scaledClip);
    if (drawn.isNull())
        return {};
    QImage page(imageSize, QImage::Format_RGB32);
    if (page.isNull())
        return {};
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, drawn);
    return page;
}

namespace detail {

// Lives on the engine's thread; every document it holds is made, used and closed there.
class PdfEngineWorker : public QObject {
public:
    // The open document at `path`, now the most recently used; opened when missing, closing the
    // least recently used one when the limit is reached. Throws PdfOpenError.
    PdfDocument& document(const QString& path, const QString& password)
    {
        const auto found = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.path == path; });
        if (found != open_.end()) {
            open_.splice(open_.end(), open_, found);
            return *open_.back().document;
        }
        std::unique_ptr<PdfDocument> opened = openDocument(path, password);
        while (int(open_.size()) >= PdfEngine::kOpenDocumentLimit)
            closeFront();
        open_.push_back(Entry{path, std::move(opened)});
        return *open_.back().document;
    }

    void close(const QString& path)
    {
        const auto found = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.path == path; });
        if (found != open_.end())
            open_.erase(found);
    }

    void closeAll()
    {
        while (!open_.empty())
            closeFront();
    }

    QStringList paths() const
    {
        QStringList list;
        for (const Entry& e : open_)
            list.push_back(e.path);
        return list;
    }

private:
    struct Entry {
        QString path;
        std::unique_ptr<PdfDocument> document; // closed when destroyed
    };

    void closeFront() { open_.pop_front(); }

    std::list<Entry> open_; // least recently used first
};

} // namespace detail

namespace {

// Runs `work` on the worker's thread; its result or exception arrives through the future.
template <class T, class F>
QFuture<T> runOnWorker(detail::PdfEngineWorker* worker, F work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        worker,
        [promise, worker, work = std::move(work)]() mutable {
            try {
                promise->addResult(work(*worker));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

// The worker's answer. It always arrives on a later turn of the event loop (the watcher posts its
// signal even for a future that is already finished), so no request completes inside the call
// that made it and a caller's state never changes under its feet.
template <class T>
QCoro::Task<T> answerOf(QFuture<T> future)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    co_return future.result(); // rethrows the worker's exception
}

} // namespace

PdfEngine::PdfEngine(QObject* parent)
    : QObject(parent)
    , thread_(new QThread)
    , worker_(new detail::PdfEngineWorker)
{
    thread_->setObjectName(QStringLiteral("pdf-engine"));
    worker_->moveToThread(thread_);
    thread_->start();
}

PdfEngine::~PdfEngine()
{
    // Requests already posted run first (the worker takes them in order), then every document
    // closes on the thread that opened it.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->closeAll(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

PdfEngine& PdfEngine::shared()
{
    static QPointer<PdfEngine> engine;
    if (!engine)
        engine = new PdfEngine(QCoreApplication::instance());
    return *engine;
}

QCoro::Task<PdfDocumentInfo> PdfEngine::open(QString path, QString password)
{
    QFuture<PdfDocumentInfo> opening = runOnWorker<PdfDocumentInfo>(
        worker_, [path, password](detail::PdfEngineWorker& w) { return infoOf(w.document(path, password)); });
    auto answer = answerOf(std::move(opening));
    co_return co_await answer;
}

QCoro::Task<std::optional<QImage>> PdfEngine::render(QString path, QString password, int pageIndex, QSize fullSize,
                                                     QRect clip)
{
    QFuture<QImage> rendering =
        runOnWorker<QImage>(worker_, [path, password, pageIndex, fullSize, clip](detail::PdfEngineWorker& w) {
            PdfDocument& document = w.document(path, password);
            const int count = document.pageCount();
            if (count < 1)
                return QImage();
            return renderPdfPageOnWhite(document, std::clamp(pageIndex, 0, count - 1), fullSize, clip);
        });
    try {
        auto answer = answerOf(std::move(rendering));
        QImage image = co_await answer;
        if (image.isNull())
            co_return std::nullopt;
        co_return image;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<PdfPageTexts> PdfEngine::pageTexts(QString path, QString password, std::vector<int> pageNumbers)
{
    QFuture<PdfPageTexts> reading =
        runOnWorker<PdfPageTexts>(worker_, [path, password, pageNumbers](detail::PdfEngineWorker&) {
            const std::unique_ptr<PdfDocument> document = openDocument(path, password);
            PdfPageTexts texts;
            const int count = document->pageCount();
            for (const int number : pageNumbers)
                texts[number] = number >= 1 && number <= count ? document->pageText(number - 1) : QString();
            return texts;
        });
    auto answer = answerOf(std::move(reading));
    co_return co_await answer;
}

void PdfEngine::close(QString path)
{
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, path] { worker->close(path); }, Qt::QueuedConnection);
}

QCoro::Task<QStringList> PdfEngine::openDocumentPaths()
{
    QFuture<QStringList> listing =
        runOnWorker<QStringList>(worker_, [](detail::PdfEngineWorker& w) { return w.paths(); });
    auto answer = answerOf(std::move(listing));
    co_return co_await answer;
}

} // namespace brivane
