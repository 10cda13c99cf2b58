#pragma once

// One PDF file open for reading, on the thread that opened it.
//
// Qt PDF and the libraries under it live in a module of their own, "libBrivanePdf.so" beside the
// executable, loaded with the first document opened: loading them with the app cost about a
// millisecond of every start, for a screen that shows no PDF. The module is never unloaded.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace brivane {

class PdfDocument {
public:
    virtual ~PdfDocument() = default;

    virtual int pageCount() const = 0;
    // The page's size in points.
    virtual QSizeF pagePointSize(int pageIndex) const = 0;
    // Page `pageIndex` drawn into an image of `imageSize`, unpainted parts left transparent: the
    // whole page scaled to the image, or, when `scaledClip` is valid, the part `scaledClip` of the
    // page drawn at `scaledSize`. Null when nothing is drawn.
    virtual QImage render(int pageIndex, QSize imageSize, QSize scaledSize, QRect scaledClip) = 0;
    // The page's text; empty when it has none.
    virtual QString pageText(int pageIndex) = 0;
};

enum class PdfLoadStatus {
    loaded,
    missing,          // no file at the path
    passwordRequired, // encrypted, and the password given (if any) does not open it
    unreadable,       // not a PDF, damaged, or an unsupported security scheme
    unavailable,      // the PDF module cannot be loaded (the reason is logged once)
};

struct PdfLoadResult {
    std::unique_ptr<PdfDocument> document; // set when loaded
    PdfLoadStatus status = PdfLoadStatus::unavailable;
};

// Opens the PDF at `path`, with `password` when it is not empty. The password goes to the PDF
// engine and nowhere else.
PdfLoadResult loadPdfDocument(const QString& path, const QString& password = {});

} // namespace brivane

// The module's side, defined in "libBrivanePdf.so" and resolved by name: a new document, or null
// with `*status` (a PdfLoadStatus) telling why.
extern "C" {
using BrivanePdfOpen = brivane::PdfDocument* (*)(const QString* path, const QString* password, int* status);
}
