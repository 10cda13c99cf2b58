/*
 * Measures picked photos and PDFs and turns them into page specs that point at stored assets. The
 * reader methods only inspect a source file; the importer methods await them first and copy into
 * the asset store afterwards, so a file that cannot be read fails before that call has stored
 * anything. Files that do not decode or open reach the caller as ImportFormatError. The specs
 * returned hold the asset ids and page sizes that a later insert writes.
 */
#include "app/pages/import/page_importer.h"

#include "app/notebook/image_decoding.h"
#include "app/pages/pdf/pdf_engine.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace brivane {

namespace {

constexpr double kPhotoPageSide = 842.0;
// Only the ratio is needed, so a small decode is enough: a 4000 x 3000 photo comes out at 256 x
// 192, still 4:3.
constexpr int kMeasureWidth = 256;

// Runs on a worker; the decoded picture is released before it returns.
std::optional<double> measureOnWorker(const QString& path)
{
    const std::optional<QImage> image = decodeImageFile(path, targetWidthRule(kMeasureWidth));
    // The height is the divisor below, so zero must be turned away here.
    if (!image || image->isNull() || image->height() <= 0)
        return std::nullopt;
    return double(image->width()) / double(image->height());
}

} // namespace

QSizeF photoPageSize(double aspect)
{
    // NaN, infinity, zero and negative values would spoil the arithmetic below; they give a square
    // page of 842 x 842 instead.
    const double a = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
    // The branch decides which side is fixed at 842: an aspect of 2.0 gives 842 x 421, an aspect
    // of 0.5 gives 421 x 842.
    if (a >= 1.0)
        return QSizeF(kPhotoPageSide, kPhotoPageSide / a);
    return QSizeF(kPhotoPageSide * a, kPhotoPageSide);
}

QCoro::Task<double> PageSourceReader::measurePhotoAspect(QString path) const
{
    // QtConcurrent::run keeps its own copy of the path, so the worker does not read this
    // coroutine's frame.
    QFuture<std::optional<double>> measuring = QtConcurrent::run(measureOnWorker, path);
    const std::optional<double> aspect = co_await measuring;
    if (!aspect)
        throw ImportFormatError("The photo could not be decoded");
    co_return *aspect;
}

QCoro::Task<std::vector<QSizeF>> PageSourceReader::readPdfPageSizes(QString path) const
{
    // The app's PDF engine reads on its own worker; the document is closed again afterwards,
    // whatever happened, so the picked file is not held open.
    PdfEngine& engine = PdfEngine::shared();
    PdfDocumentInfo info;
    // Holding the exception instead of letting it escape lets success and failure share the one
    // close call; it is rethrown only after that.
    std::exception_ptr failure;
    try {
        auto opening = engine.open(path);
        const PdfDocumentInfo opened = co_await opening;
        info = opened;
    } catch (const PdfOpenError& error) {
        // Only a failed open is translated to the import's error type; other exceptions pass
        // through unchanged.
        failure = std::make_exception_ptr(ImportFormatError(error.what()));
    } catch (...) {
        failure = std::current_exception();
    }
    engine.close(path);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::vector<QSizeF>(info.pageSizes.begin(), info.pageSizes.end());
}

QCoro::Task<std::vector<NewPageSpec>> PageImporter::pagesFromPhotos(std::vector<ImportFile> photos) const
{
    if (photos.empty())
        throw std::invalid_argument("images: empty");
    std::vector<double> aspects;
    aspects.reserve(photos.size());
    for (const ImportFile& photo : photos) {
        auto measuring = reader->measurePhotoAspect(photo.path);
        const double aspect = co_await measuring;
        aspects.push_back(aspect);
    }
    // Both loops follow the order of the list, so aspects[i] belongs to photos[i] and the pages
    // keep the order of the photos.
    std::vector<NewPageSpec> specs;
    specs.reserve(photos.size());
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::optional<QString> name = photos[i].name;
        auto storing = assets->storeAsset(photos[i].path, AssetKind::image, name);
        const StoredAsset stored = co_await storing;
        const QSizeF size = photoPageSize(aspects[i]);
        specs.push_back(NewPageSpec{PageBackground::image, stored.id, std::nullopt, size.width(), size.height()});
    }
    co_return specs;
}

QCoro::Task<std::vector<NewPageSpec>> PageImporter::pagesFromPdf(QString pdfPath, QString documentName) const
{
    auto reading = reader->readPdfPageSizes(pdfPath);
    const std::vector<QSizeF> sizes = co_await reading;
    if (sizes.empty())
        throw ImportFormatError("Il PDF non ha pagine");
    const std::optional<QString> name = documentName;
    auto storing = assets->storeAsset(pdfPath, AssetKind::pdf, name);
    const StoredAsset stored = co_await storing;
    std::vector<NewPageSpec> specs;
    specs.reserve(sizes.size());
    // The pages share one asset and differ by page number, which counts from 1 while i counts from
    // 0: i = 2 is PDF page 3.
    for (size_t i = 0; i < sizes.size(); ++i)
        specs.push_back(
            NewPageSpec{PageBackground::pdf, stored.id, qint64(i + 1), sizes[i].width(), sizes[i].height()});
    co_return specs;
}

QCoro::Task<PhotoPlacement> PageImporter::photoForPlacement(ImportFile photo) const
{
    auto measuring = reader->measurePhotoAspect(photo.path);
    const double aspect = co_await measuring;
    const std::optional<QString> name = photo.name;
    auto storing = assets->storeAsset(photo.path, AssetKind::image, name);
    const StoredAsset stored = co_await storing;
    // The aspect is handed on as measured, without the 842-point sizing that pagesFromPhotos
    // applies.
    co_return PhotoPlacement{aspect, stored.id};
}

} // namespace brivane
