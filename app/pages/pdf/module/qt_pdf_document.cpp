// "libBrivanePdf.so": the app's PDF documents on Qt PDF, loaded with the first document opened
// (app/pages/pdf/pdf_document.h).

#include "app/pages/pdf/pdf_document.h"

#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfDocumentRenderOptions>
#include <QtPdf/QPdfSelection>

#include <memory>

namespace brivane {
namespace {

// Forwards to a QPdfDocument that is already loaded and that it alone owns; page indexes count
// from 0.
class QtPdfDocument final : public PdfDocument {
public:
    explicit QtPdfDocument(std::unique_ptr<QPdfDocument> document)
        : document_(std::move(document))
    {
    }
    ~QtPdfDocument() override { document_->close(); }

    int pageCount() const override { return document_->pageCount(); }
    QSizeF pagePointSize(int pageIndex) const override { return document_->pagePointSize(pageIndex); }

    QImage render(int pageIndex, QSize imageSize, QSize scaledSize, QRect scaledClip) override
    {
        QPdfDocumentRenderOptions options;
        // An invalid clip, such as a default QRect, renders the whole page at `imageSize`. With a
        // valid one the page is laid out at `scaledSize` and only the clip is drawn, which is how
        // a sharp tile of a zoomed page is made.
        if (scaledClip.isValid()) {
            options.setScaledSize(scaledSize);
            options.setScaledClipRect(scaledClip);
        }
        return document_->render(pageIndex, imageSize, options);
    }

    QString pageText(int pageIndex) override { return document_->getAllText(pageIndex).text(); }

private:
    std::unique_ptr<QPdfDocument> document_;
};

} // namespace
} // namespace brivane

// The three pointers must not be null. `status` is written on every path, as a plain int to keep
// the C interface simple.
extern "C" __attribute__((visibility("default"))) brivane::PdfDocument*
brivane_pdf_open(const QString* path, const QString* password, int* status)
{
    using brivane::PdfLoadStatus;
    auto document = std::make_unique<QPdfDocument>();
    // The password has to be set before load(), which uses it to open the file.
    if (!password->isEmpty())
        document->setPassword(*password);
    switch (document->load(*path)) {
    case QPdfDocument::Error::None:
        *status = int(PdfLoadStatus::loaded);
        // Ownership passes to the caller, who deletes the object through PdfDocument.
        return new brivane::QtPdfDocument(std::move(document));
    case QPdfDocument::Error::FileNotFound:
        *status = int(PdfLoadStatus::missing);
        break;
    case QPdfDocument::Error::IncorrectPassword:
        *status = int(PdfLoadStatus::passwordRequired);
        break;
    default:
        *status = int(PdfLoadStatus::unreadable);
        break;
    }
    return nullptr;
}
