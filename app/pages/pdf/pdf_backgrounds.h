#pragma once

// Pictures of page backgrounds that come from asset files: the resolved file of an asset, its
// PDF open in the engine, 360-pixel-wide thumbnails of photos and PDF pages for page lists and
// covers, and renders of a rectangle of a PDF page at a scale for the canvas. Every failure
// that reaches a provider's error state is "Asset <id> non trovato" for an asset without a
// usable row, "Pagina non disegnabile" when the engine draws nothing, or the opening failure.
//
//   ref.watch(pdfPageThumbnailProvider({assetId, pageNumber}))   // AsyncValue<QImage>

#include "app/notebook/asset_store.h"
#include "app/pages/pdf/pdf_engine.h"
#include "platform/providers/family.h"
#include "platform/providers/future_provider.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace brivane {

inline constexpr int kThumbnailWidth = 360;
inline constexpr int kThumbnailKeepAliveLimit = 24;
// A region wider or higher than this many pixels is not rendered (it would not fit in memory).
inline constexpr int kPdfRegionPixelLimit = 16384;

// No asset row for the id, or one whose path leaves the data folder.
class MissingAssetError : public std::runtime_error {
public:
    explicit MissingAssetError(const QString& assetId);
};

// The engine draws nothing for the page.
class PageNotDrawableError : public std::runtime_error {
public:
    PageNotDrawableError()
        : std::runtime_error("Pagina non disegnabile")
    {
    }
};

// An asset's PDF, open in the engine. The handle keeps what reopening needs (the path and, for
// an encrypted file, the password, in memory only), so a render still works after the engine
// closed the document to make room for others.
struct PdfDocumentHandle {
    QPointer<PdfEngine> engine;
    QString path;
    QString password;
    PdfDocumentInfo info;

    // The 0-based index of a 1-based page number, clamped into the document; -1 without pages.
    int pageIndexOf(qint64 pageNumber) const;
};

// Opens `path` in `engine` and gives its handle. Throws PdfOpenError.
QCoro::Task<std::shared_ptr<const PdfDocumentHandle>> openPdfDocument(PdfEngine& engine, QString path,
                                                                      QString password = {});

// A rendered part of a PDF page: the page region it covers (points), its pixels, pixels per point.
struct PdfRegionImage {
    QRectF rect;
    QImage image;
    double scale = 1;
};

// The rectangle `rect` (page points) of the page with that number, drawn at `scale` pixels per
// point on white, widened to whole pixels. None when the region has no pixels or anything fails.
QCoro::Task<std::optional<PdfRegionImage>> renderPdfRegion(std::shared_ptr<const PdfDocumentHandle> document,
                                                           qint64 pageNumber, QRectF rect, double scale);

// The whole page, 360 pixels wide (height in proportion, cut to whole pixels), on white. Throws
// PdfOpenError, std::runtime_error for a PDF without pages, or PageNotDrawableError.
QCoro::Task<QImage> renderPdfPageThumbnail(PdfEngine& engine, QString path, qint64 pageNumber);

// The first frame of a photo file, its natural size when at most 360 wide, else 360 wide in
// proportion, decoded on a worker. Throws std::runtime_error when it cannot be decoded.
QCoro::Task<QImage> decodeImageThumbnail(QString path);

// The thumbnails that stay when nobody shows them: the 24 most recently made or shown, by key
// ("image", asset id, 0) or ("pdf", asset id, page number). UI thread only.
class ThumbnailKeepAlive {
public:
    using Key = std::tuple<QString, QString, qint64>;

    // The kept image of the key (it becomes the newest), or none.
    std::optional<QImage> take(const Key& key);
    // Keeps the image as the newest; releases the oldest beyond the limit.
    void keep(const Key& key, QImage image);
    int size() const { return int(entries_.size()); }

private:
    std::list<std::pair<Key, QImage>> entries_; // oldest first
};

// The engine the providers render with (the process's own unless overridden).
inline const Provider<PdfEngine*> pdfEngineProvider{[](Ref&) { return &PdfEngine::shared(); }, KeepAlive::yes,
                                                    "pdfEngine"};
inline const Provider<std::shared_ptr<ThumbnailKeepAlive>> thumbnailKeepAliveProvider{
    [](Ref&) { return std::make_shared<ThumbnailKeepAlive>(); }, KeepAlive::yes, "thumbnailKeepAlive"};

// The absolute path of the asset's file, or MissingAssetError.
extern const Family<FutureProvider<QString>, QString> assetFilePathProvider;
// The asset's PDF, open in the engine; once nobody watches it, it stays among the engine's open
// documents until newer ones push it out.
extern const Family<FutureProvider<std::shared_ptr<const PdfDocumentHandle>>, QString> assetPdfDocumentProvider;
// A photo asset's thumbnail, at most 360 pixels wide.
extern const Family<FutureProvider<QImage>, QString> assetImageThumbnailProvider;
// The thumbnail of page `second` (1-based, clamped) of the PDF asset `first`.
extern const Family<FutureProvider<QImage>, std::pair<QString, qint64>> pdfPageThumbnailProvider;

} // namespace brivane
