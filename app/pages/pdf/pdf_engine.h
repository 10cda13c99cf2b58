#pragma once

// The PDF engine of the app: Qt PDF on a worker thread of its own. Documents are opened, rendered
// and read only on that thread; callers on the UI thread await the results. Up to 24 documents
// stay open between requests, so paging through a notebook does not reopen its PDF; opening a
// 25th closes the one used least recently. A request for a closed document opens it again.
//
//   PdfEngine& engine = PdfEngine::shared();
//   PdfDocumentInfo info = co_await engine.open(path);
//   std::optional<QImage> page = co_await engine.render(path, {}, 0, QSize(360, 509));
//
// Answers always arrive on a later turn of the event loop, never inside the call that asked.
// Passwords are held only in memory, by whoever asked to open the document, and never logged.

#include "app/pages/pdf/pdf_document.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QThread;

namespace brivane {

// Page number (1-based) -> the page's text.
using PdfPageTexts = std::map<int, QString>;

enum class PdfOpenFailure {
    missing,          // no file at the path
    passwordRequired, // encrypted, and the password given (if any) does not open it
    unreadable,       // not a PDF, damaged, or an unsupported security scheme
};

// A PDF that could not be opened. The message names the failure, never the password.
class PdfOpenError : public std::runtime_error {
public:
    explicit PdfOpenError(PdfOpenFailure failure);
    PdfOpenFailure failure() const { return failure_; }

private:
    PdfOpenFailure failure_;
};

// What opening a document tells: its page sizes in points, in page order.
struct PdfDocumentInfo {
    QList<QSizeF> pageSizes;
    int pageCount() const { return int(pageSizes.size()); }
};

// Page `pageIndex` of an open document drawn at `fullSize` pixels (only `clip` of that drawing
// when it is valid) on opaque white: the engine leaves unpainted parts transparent, and a page
// is paper. Null when the engine draws nothing. Call on the thread that uses the document.
QImage renderPdfPageOnWhite(PdfDocument& document, int pageIndex, QSize fullSize, QRect clip = {});

namespace detail {
class PdfEngineWorker;
}

class PdfEngine : public QObject {
public:
    static constexpr int kOpenDocumentLimit = 24;

    explicit PdfEngine(QObject* parent = nullptr);
    // Closes every open document on the worker, then stops it.
    ~PdfEngine() override;

    // The engine of the process, made on first use on the UI thread; it lives until the
    // application object goes.
    static PdfEngine& shared();

    // Opens the document at `path` (or uses the open one). Throws PdfOpenError.
    QCoro::Task<PdfDocumentInfo> open(QString path, QString password = {});

    // Page `pageIndex` (0-based, clamped into the document) drawn at `fullSize` pixels, on white.
    // With a valid `clip` (pixels of that full-size drawing) only that part is rendered and the
    // image has the clip's size. None when the document cannot be opened, has no pages, or the
    // engine draws nothing.
    QCoro::Task<std::optional<QImage>> render(QString path, QString password, int pageIndex, QSize fullSize,
                                              QRect clip = {});

    // The text of each requested page number (empty for a number outside the document or a page
    // without text), read from a document opened for this call alone and closed before it
    // returns. Throws PdfOpenError.
    QCoro::Task<PdfPageTexts> pageTexts(QString path, QString password, std::vector<int> pageNumbers);

    // Closes the document at `path` when it is open; returns at once.
    void close(QString path);

    // The paths of the open documents, least recently used first.
    QCoro::Task<QStringList> openDocumentPaths();

private:
    QThread* thread_;
    detail::PdfEngineWorker* worker_;
};

} // namespace brivane
