#pragma once

// Turning picked files into page descriptions: each photo becomes one page whose background is
// the photo (the longer side 842 points, the photo's own proportions), a PDF one page per PDF
// page at that page's size. Files are copied into the asset store first; the originals are only
// read. Writing the pages is left to the inserts of page_inserts.h.
//
//   PageImporter importer = *container.read(pageImporterProvider);
//   std::vector<NewPageSpec> specs = co_await importer.pagesFromPdf(path, "Lecture 3.pdf");

#include "app/notebook/asset_store.h"
#include "app/notebook/notebook_repository.h"
#include "app/notebook/page_background.h"

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane {

// One picked photo: the file name kept as the asset's original name, and its local path.
struct ImportFile {
    QString name;
    QString path;
};

// One page to create. Template pages have no asset; backgroundPageNumber (from 1) only for PDF
// pages. Sizes in PDF points.
struct NewPageSpec {
    PageBackground background = PageBackground::blank;
    std::optional<QString> assetId;
    std::optional<qint64> backgroundPageNumber;
    double width = 595.0;
    double height = 842.0;

    bool operator==(const NewPageSpec& other) const = default;
};

// A photo stored for placing on a page: width / height, and its asset.
struct PhotoPlacement {
    double aspect = 1.0;
    QString assetId;
};

// A file the import cannot read as what it claims to be.
class ImportFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The page of a photo of that aspect: 842 points on the longer side. An aspect that is not a
// positive number counts as 1.
QSizeF photoPageSize(double aspect);

// What the import reads from source files; replaceable as a whole.
class PageSourceReader {
public:
    virtual ~PageSourceReader() = default;
    // Width / height of the photo's first frame (decoded 256 pixels wide, off the UI thread).
    // Throws ImportFormatError for a file that does not decode.
    virtual QCoro::Task<double> measurePhotoAspect(QString path) const;
    // The size in points of every page, in order, read by the app's PDF engine. Throws
    // ImportFormatError for a file that does not open as a PDF.
    virtual QCoro::Task<std::vector<QSizeF>> readPdfPageSizes(QString path) const;
};

inline const Provider<std::shared_ptr<const PageSourceReader>> pageSourceReaderProvider{
    [](Ref&) { return std::make_shared<const PageSourceReader>(); }, KeepAlive::yes, "pageSourceReader"};

// The import service; holds no state of its own.
struct PageImporter {
    std::shared_ptr<NotebookRepository> repository;
    std::shared_ptr<AssetStore> assets;
    std::shared_ptr<const PageSourceReader> reader;

    // Measures every photo first (a failure stores nothing), then stores each as an image asset.
    // Throws std::invalid_argument for an empty list.
    QCoro::Task<std::vector<NewPageSpec>> pagesFromPhotos(std::vector<ImportFile> photos) const;
    // Stores the PDF once as a pdf asset; one spec per page. A PDF without pages fails with
    // ImportFormatError "Il PDF non ha pagine" and stores nothing.
    QCoro::Task<std::vector<NewPageSpec>> pagesFromPdf(QString pdfPath, QString documentName) const;
    // Measures and stores one photo for placing on a page.
    QCoro::Task<PhotoPlacement> photoForPlacement(ImportFile photo) const;
};

inline const Provider<std::shared_ptr<const PageImporter>> pageImporterProvider{
    [](Ref& ref) {
        return std::make_shared<const PageImporter>(PageImporter{
            ref.watch(notebookRepositoryProvider), ref.watch(assetStoreProvider), ref.watch(pageSourceReaderProvider)});
    },
    KeepAlive::yes, "pageImporter"};

} // namespace brivane
