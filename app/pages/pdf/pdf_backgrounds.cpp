/*
 * Turns asset ids into file paths, open PDFs and thumbnails, and draws rectangles of PDF pages at
 * a given scale. The providers at the end chain the coroutines above them: the asset store gives
 * the path, then the engine or a pool thread makes the result. Both thumbnail providers look in
 * one shared ThumbnailKeepAlive first and add what they make, so a picture shown again soon needs
 * no new decoding or rendering. Opening and thumbnail failures travel as exceptions, while a
 * region that cannot be drawn is just an empty optional.
 */
#include "app/pages/pdf/pdf_backgrounds.h"

#include "app/notebook/image_decoding.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

// Turns the store's empty answer into an exception, which is how the providers below end in their
// error state.
QCoro::Task<QString> resolveOrFail(std::shared_ptr<AssetStore> assets, QString assetId)
{
    auto resolving = assets->resolveAssetPath(assetId);
    const std::optional<QString> path = co_await resolving;
    if (!path)
        throw MissingAssetError(assetId);
    co_return *path;
}

} // namespace

MissingAssetError::MissingAssetError(const QString& assetId)
    : std::runtime_error(("Asset " + assetId + " non trovato").toStdString())
{
}

int PdfDocumentHandle::pageIndexOf(qint64 pageNumber) const
{
    // With 10 pages, number 0 gives index 0, number 5 gives 4 and number 99 gives 9. An empty
    // document has to leave first: std::clamp is undefined when its upper bound (-1 here) lies
    // below the lower one.
    const int count = info.pageCount();
    if (count < 1)
        return -1;
    return int(std::clamp<qint64>(pageNumber - 1, 0, count - 1));
}

QCoro::Task<std::shared_ptr<const PdfDocumentHandle>> openPdfDocument(PdfEngine& engine, QString path, QString password)
{
    // Taken before the wait, so that it turns null if the engine is destroyed meanwhile;
    // renderPdfRegion tests it before each use.
    QPointer<PdfEngine> keep(&engine);
    auto opening = engine.open(path, password);
    PdfDocumentInfo info = co_await opening;
    co_return std::make_shared<const PdfDocumentHandle>(
        PdfDocumentHandle{keep, std::move(path), std::move(password), std::move(info)});
}

QCoro::Task<std::optional<PdfRegionImage>> renderPdfRegion(std::shared_ptr<const PdfDocumentHandle> document,
                                                           qint64 pageNumber, QRectF rect, double scale)
{
    // The negated comparison also turns away a NaN scale, and isfinite an infinite one.
    if (!document || !document->engine || !(scale > 0) || !std::isfinite(scale))
        co_return std::nullopt;
    const int index = document->pageIndexOf(pageNumber);
    if (index < 0)
        co_return std::nullopt;
    // Whole pixels around the asked rectangle, in the coordinates of the full page drawn at `scale`.
    const double left = std::floor(rect.left() * scale);
    const double top = std::floor(rect.top() * scale);
    const double right = std::ceil(rect.right() * scale);
    const double bottom = std::ceil(rect.bottom() * scale);
    // For a rect from x 10.3 to 15.3 at scale 2, the edges 20.6 and 30.6 widen to 20 and 31, so w
    // is 11.
    const double w = right - left;
    const double h = bottom - top;
    // Checked while still doubles, because converting a value too large for int is undefined. A
    // NaN size fails the first two tests.
    if (!(w > 0) || !(h > 0) || w > kPdfRegionPixelLimit || h > kPdfRegionPixelLimit)
        co_return std::nullopt;
    const QSizeF pageSize = document->info.pageSizes.at(index);
    const QSize fullSize(int(pageSize.width() * scale), int(pageSize.height() * scale));
    const QRect clip{int(left), int(top), int(w), int(h)};
    auto rendering = document->engine->render(document->path, document->password, index, fullSize, clip);
    std::optional<QImage> image = co_await rendering;
    if (!image)
        co_return std::nullopt;
    // The rect goes back to points from the widened pixels, not from the asked rectangle: 20 and
    // 11 pixels at scale 2 become x 10 and width 5.5. Placing the image by the asked rect would
    // shift and squeeze it.
    co_return PdfRegionImage{QRectF(left / scale, top / scale, w / scale, h / scale), std::move(*image), scale};
}

QCoro::Task<QImage> renderPdfPageThumbnail(PdfEngine& engine, QString path, qint64 pageNumber)
{
    auto opening = openPdfDocument(engine, path);
    const std::shared_ptr<const PdfDocumentHandle> document = co_await opening;
    const int index = document->pageIndexOf(pageNumber);
    if (index < 0)
        throw std::runtime_error("Il PDF non ha pagine");
    const QSizeF pageSize = document->info.pageSizes.at(index);
    // Guards the division below; a NaN width is refused too.
    if (!(pageSize.width() > 0))
        throw PageNotDrawableError();
    // A page of 595 x 842 points gives 360 x 509 (509.4 cut). If the height cuts to 0, the engine
    // draws nothing and PageNotDrawableError follows.
    const QSize fullSize(kThumbnailWidth, int(kThumbnailWidth / pageSize.width() * pageSize.height()));
    auto rendering = engine.render(path, {}, index, fullSize);
    std::optional<QImage> image = co_await rendering;
    if (!image)
        throw PageNotDrawableError();
    co_return std::move(*image);
}

QCoro::Task<QImage> decodeImageThumbnail(QString path)
{
    // The lambda holds its own copy of the path, since it runs on another thread.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([path] { return decodeImageFile(path, targetWidthRule(kThumbnailWidth)); });
    std::optional<QImage> image = co_await decoding;
    if (!image)
        throw std::runtime_error("Immagine non leggibile");
    co_return std::move(*image);
}

std::optional<QImage> ThumbnailKeepAlive::take(const Key& key)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
    if (found == entries_.end())
        return std::nullopt;
    // Splicing relinks the node without copying the image and leaves `found` valid; the entry is
    // then the last one.
    entries_.splice(entries_.end(), entries_, found);
    return entries_.back().second;
}

void ThumbnailKeepAlive::keep(const Key& key, QImage image)
{
    // Dropping an entry with the same key first keeps keys unique, so a remade picture doesn't use
    // up a second place.
    entries_.remove_if([&](const auto& e) { return e.first == key; });
    entries_.emplace_back(key, std::move(image));
    while (int(entries_.size()) > kThumbnailKeepAliveLimit)
        entries_.pop_front();
}

const Family<FutureProvider<QString>, QString> assetFilePathProvider{
    [](Ref ref, QString assetId) -> QCoro::Task<QString> {
        auto resolving = resolveOrFail(ref.watch(assetStoreProvider), assetId);
        co_return co_await resolving;
    },
    KeepAlive::no, "assetFilePath"};

const Family<FutureProvider<std::shared_ptr<const PdfDocumentHandle>>, QString> assetPdfDocumentProvider{
    [](Ref ref, QString assetId) -> QCoro::Task<std::shared_ptr<const PdfDocumentHandle>> {
        PdfEngine* engine = ref.watch(pdfEngineProvider);
        auto resolving = resolveOrFail(ref.watch(assetStoreProvider), assetId);
        const QString path = co_await resolving;
        auto opening = openPdfDocument(*engine, path);
        co_return co_await opening;
    },
    KeepAlive::no, "assetPdfDocument"};

const Family<FutureProvider<QImage>, QString> assetImageThumbnailProvider{
    [](Ref ref, QString assetId) -> QCoro::Task<QImage> {
        // The "image" tag keeps photos apart from PDF pages in the shared list; the page number is
        // unused, hence 0.
        const ThumbnailKeepAlive::Key key{QStringLiteral("image"), assetId, 0};
        const std::shared_ptr<ThumbnailKeepAlive> kept = ref.watch(thumbnailKeepAliveProvider);
        if (std::optional<QImage> image = kept->take(key))
            co_return std::move(*image);
        auto resolving = resolveOrFail(ref.watch(assetStoreProvider), assetId);
        const QString path = co_await resolving;
        auto decoding = decodeImageThumbnail(path);
        QImage image = co_await decoding;
        // Reached only after a successful decode, so failures are not kept and the next run tries
        // again. QImage shares its pixels between copies, so keeping one here is cheap.
        kept->keep(key, image);
        co_return image;
    },
    KeepAlive::no, "assetImageThumbnail"};

const Family<FutureProvider<QImage>, std::pair<QString, qint64>> pdfPageThumbnailProvider{
    [](Ref ref, std::pair<QString, qint64> page) -> QCoro::Task<QImage> {
        // The number is used as asked, before clamping: pages 0 and 1 of one PDF show the same
        // picture but take two entries.
        const ThumbnailKeepAlive::Key key{QStringLiteral("pdf"), page.first, page.second};
        const std::shared_ptr<ThumbnailKeepAlive> kept = ref.watch(thumbnailKeepAliveProvider);
        if (std::optional<QImage> image = kept->take(key))
            co_return std::move(*image);
        // A kept picture returns before this point, without resolving the path or opening the PDF.
        PdfEngine* engine = ref.watch(pdfEngineProvider);
        auto resolving = resolveOrFail(ref.watch(assetStoreProvider), page.first);
        const QString path = co_await resolving;
        auto rendering = renderPdfPageThumbnail(*engine, path, page.second);
        QImage image = co_await rendering;
        kept->keep(key, image);
        co_return image;
    },
    KeepAlive::no, "pdfPageThumbnail"};

} // namespace brivane
