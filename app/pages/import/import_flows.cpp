/*
 * Carries an import from the picker to stored pages, a placed photo or a new notebook. The flows
 * that import photos or documents first let the student pick on screen, then wrap the slow part in
 * a work function and hand it to runImportWithProgress with a list of the run's temporary files.
 * Converting a document appends the resulting PDF to that same list, while the picked file is not
 * put on it. Because the screen can go away during any wait, the flows create a StillShown before
 * the first one and ask it before touching the screen again. An empty result stands for a
 * cancelled pick or a vanished screen, and failures travel as exceptions.
 */
#include "app/pages/import/import_flows.h"

#include "app/l10n/app_texts_scope.h"
#include "app/notebook/open_page.h"
#include "app/pages/import/conversion_consent.h"
#include "app/pages/import/import_ports.h"
#include "app/pages/import/office_converter.h"
#include "app/pages/import/page_inserts.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"

#include <QFileInfo>

namespace brivane {

namespace {

// Keeps the order of the picks. "/home/ana/a.jpg" is named "a.jpg"; a path without a slash gives
// -1 from the search, so mid(0) takes it whole.
std::vector<ImportFile> importFilesOf(const QStringList& paths)
{
    std::vector<ImportFile> photos;
    photos.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        photos.push_back(ImportFile{path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), path});
    return photos;
}

// A new, empty list for each run: nothing the student picked is ever put on it.
TemporaryFiles newRunFiles()
{
    return std::make_shared<QStringList>();
}

// The parameters are taken by value because a coroutine copies them into its frame, where they
// outlive the caller's variables across each wait. The result is the index of the first inserted
// page, which the editor can jump to.
QCoro::Task<qint64> photoPagesWork(std::shared_ptr<const PageImporter> importer, QString notebookId,
                                   qint64 afterPageIndex, std::vector<ImportFile> photos)
{
    auto reading = importer->pagesFromPhotos(photos);
    std::vector<NewPageSpec> specs = co_await reading;
    auto inserting = insertPages(importer->repository, notebookId, afterPageIndex, std::move(specs));
    const std::vector<NotebookPage> pages = co_await inserting;
    co_return pages.front().pageIndex;
}

// Differs from the photo work in getting a PDF first. The name passed on with it is still the
// picked one, such as "Notes.docx", even when the PDF is a converted file.
QCoro::Task<qint64> documentPagesWork(ProviderContainer* scope, std::shared_ptr<const PageImporter> importer,
                                      QString notebookId, qint64 afterPageIndex, PickedDocument document,
                                      TemporaryFiles files)
{
    auto preparing = preparePdfForImport(scope, document, files);
    const QString pdf = co_await preparing;
    auto reading = importer->pagesFromPdf(pdf, document.name);
    std::vector<NewPageSpec> specs = co_await reading;
    auto inserting = insertPages(importer->repository, notebookId, afterPageIndex, std::move(specs));
    const std::vector<NotebookPage> pages = co_await inserting;
    co_return pages.front().pageIndex;
}

// Conversion and page reading finish before the notebook is created, so a failure in either leaves
// no notebook behind. The title comes from the picked file's name, not from the converted PDF's.
QCoro::Task<NotebookSummary> documentNotebookWork(ProviderContainer* scope,
                                                  std::shared_ptr<const PageImporter> importer,
                                                  std::optional<QString> folderId, PickedDocument document,
                                                  QString fallbackTitle, TemporaryFiles files)
{
    auto preparing = preparePdfForImport(scope, document, files);
    const QString pdf = co_await preparing;
    auto reading = importer->pagesFromPdf(pdf, document.name);
    std::vector<NewPageSpec> specs = co_await reading;
    const QString title = titleFromFileName(document.name, fallbackTitle);
    auto creating = createNotebookWithPages(importer->repository, folderId, std::move(specs), title);
    co_return co_await creating;
}

QCoro::Task<PhotoPlacement> placementWork(std::shared_ptr<const PageImporter> importer, ImportFile photo)
{
    auto storing = importer->photoForPlacement(photo);
    co_return co_await storing;
}

} // namespace

// "Lecture_3.final.pdf" becomes "Lecture 3.final": the last extension goes and underscores turn
// into spaces. "___.pdf" is blank after trimming and gives the fallback.
QString titleFromFileName(const QString& name, const QString& fallback)
{
    QString title = name;
    const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of the name, so ".notes" is kept whole instead of being cut to
    // nothing.
    if (dot > 0)
        title.truncate(dot);
    title.replace(QLatin1Char('_'), QLatin1Char(' '));
    title = title.trimmed();
    return title.isEmpty() ? fallback : title;
}

QCoro::Task<std::optional<PickedDocument>> pickImportDocument(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    // Read once, so the extensions offered and the detection below agree. Without a converter no
    // type is set, and the file goes on as a PDF.
    const bool conversionAvailable = scope->read(officeConverterProvider) != nullptr;
    const ImportPickers pickers = scope->read(importPickersProvider);
    const QStringList extensions = importableExtensions(conversionAvailable);
    auto picking = pickers.pickDocument(screen, extensions);
    const std::optional<PickedFile> picked = co_await picking;
    // An empty path counts as a cancelled pick.
    if (!picked || picked->path.isEmpty() || !shown)
        co_return std::nullopt;
    PickedDocument document{picked->name, picked->path, std::nullopt};
    if (conversionAvailable)
        document.type = detectConvertibleType(picked->path, picked->name);
    // Without a type there is nothing to send to Drive, so no consent is asked.
    if (!document.type)
        co_return document;
    if (!shown)
        co_return std::nullopt;
    auto asking = confirmDriveConversion(screen, scope);
    const bool confirmed = co_await asking;
    // Declined: the picked file is the student's own and stays where it is.
    if (!confirmed || !shown)
        co_return std::nullopt;
    co_return document;
}

// A document without a type is returned by its own path and is not added to the list, which keeps
// the student's file out of the clean-up.
QCoro::Task<QString> preparePdfForImport(ProviderContainer* scope, PickedDocument document, TemporaryFiles files)
{
    if (!document.type)
        co_return document.path;
    // The provider is read again when the work runs, so a converter that was there at picking time
    // may be gone; that ends in a conversion failure, not a null pointer.
    const std::shared_ptr<OfficeConverter> converter = scope->read(officeConverterProvider);
    if (!converter)
        throw DocumentConversionException(ConversionFailure::failed, QStringLiteral("no converter"));
    auto converting = convertOfficeFileToPdf(converter, document.path, document.name, *document.type);
    const QString pdf = co_await converting;
    // Listed as soon as the PDF exists, so its path is already known for removal if reading or
    // inserting the pages fails afterwards.
    files->append(pdf);
    co_return pdf;
}

QCoro::Task<std::optional<qint64>> addPhotoPages(EditorImportTarget target)
{
    const StillShown shown(target.screen);
    const ImportPickers pickers = target.scope->read(importPickersProvider);
    auto picking = pickers.pickPhotos(target.screen);
    const QStringList paths = co_await picking;
    if (paths.isEmpty() || !shown)
        co_return std::nullopt;
    const std::shared_ptr<const PageImporter> importer = target.scope->read(pageImporterProvider);
    const std::vector<ImportFile> photos = importFilesOf(paths);
    // The lambda is not a coroutine itself: it calls one and passes its captures by value. They
    // are copied into that coroutine's frame, so the work does not depend on the lambda staying
    // alive. A co_await placed directly in the lambda would lose this. The other work functions
    // below follow the same pattern.
    std::function<QCoro::Task<qint64>()> work = [importer, target, photos] {
        return photoPagesWork(importer, target.notebookId, target.currentPageIndex, photos);
    };
    // Nothing in the photo work adds to this list, so it can be made in place instead of being
    // shared with the lambda.
    auto running = runImportWithProgress<qint64>(target.screen, target.scope, newRunFiles(), std::move(work));
    co_return co_await running;
}

QCoro::Task<std::optional<qint64>> addDocumentPages(EditorImportTarget target)
{
    const StillShown shown(target.screen);
    auto picking = pickImportDocument(target.screen, target.scope);
    const std::optional<PickedDocument> document = co_await picking;
    if (!document || !shown)
        co_return std::nullopt;
    const std::shared_ptr<const PageImporter> importer = target.scope->read(pageImporterProvider);
    // One shared list goes both to the work and to the progress runner, so a PDF appended during
    // the work is visible to the runner. Two separate lists would leave the runner's empty.
    const TemporaryFiles files = newRunFiles();
    std::function<QCoro::Task<qint64>()> work = [importer, target, document = *document, files] {
        return documentPagesWork(target.scope, importer, target.notebookId, target.currentPageIndex, document, files);
    };
    auto running = runImportWithProgress<qint64>(target.screen, target.scope, files, std::move(work));
    co_return co_await running;
}

// The pages are stored by the time the screen is checked; if it has gone, just the jump is left
// out. A cancelled import leaves first empty and also skips it.
QCoro::Task<> addPagesAndShow(EditorImportTarget target, bool document, std::function<void(qint64)> jumpToPage)
{
    const StillShown shown(target.screen);
    std::optional<qint64> first;
    if (document) {
        auto adding = addDocumentPages(target);
        const std::optional<qint64> added = co_await adding;
        first = added;
    } else {
        auto adding = addPhotoPages(target);
        const std::optional<qint64> added = co_await adding;
        first = added;
    }
    if (first && shown && jumpToPage)
        jumpToPage(*first);
}

// The page is inserted before the screen is checked, so an empty result means the screen has gone,
// not that no page was added. A caller must not repeat the insertion because of it.
QCoro::Task<std::optional<NotebookPage>> addPageAfterCurrent(EditorImportTarget target,
                                                             std::optional<PageBackground> background,
                                                             std::function<void(qint64)> jumpToPage)
{
    const StillShown shown(target.screen);
    const std::shared_ptr<NotebookRepository> repository = target.scope->read(notebookRepositoryProvider);
    auto inserting = insertNotebookPage(repository, target.notebookId, target.currentPageIndex, background);
    const NotebookPage page = co_await inserting;
    if (!shown)
        co_return std::nullopt;
    if (jumpToPage)
        jumpToPage(page.pageIndex);
    co_return page;
}

QCoro::Task<std::optional<PhotoPlacement>> importPhotoAsset(QWidget* screen, ProviderContainer* scope)
{
    const StillShown shown(screen);
    const ImportPickers pickers = scope->read(importPickersProvider);
    auto picking = pickers.pickPhoto(screen);
    const std::optional<PickedFile> picked = co_await picking;
    if (!picked || !shown)
        co_return std::nullopt;
    const std::shared_ptr<const PageImporter> importer = scope->read(pageImporterProvider);
    const ImportFile photo{picked->name, picked->path};
    std::function<QCoro::Task<PhotoPlacement>()> work = [importer, photo] { return placementWork(importer, photo); };
    auto running = runImportWithProgress<PhotoPlacement>(screen, scope, newRunFiles(), std::move(work));
    co_return co_await running;
}

// Takes a function instead of a page pointer, because the open page may change or close while the
// student picks and the photo is stored. It is called after those waits, and a null answer leaves
// the photo unplaced.
QCoro::Task<> insertPhotoOnPage(EditorImportTarget target, QSizeF pageSize, std::function<OpenPage*()> currentPage)
{
    const StillShown shown(target.screen);
    auto importing = importPhotoAsset(target.screen, target.scope);
    const std::optional<PhotoPlacement> placement = co_await importing;
    if (!placement || !shown || !currentPage)
        co_return;
    if (OpenPage* page = currentPage())
        page->addImageElement(placement->assetId, pageSize, placement->aspect);
}

QCoro::Task<NotebookSummary> createPagesFromPhotos(std::shared_ptr<const PageImporter> importer,
                                                   std::vector<ImportFile> photos, std::optional<QString> folderId,
                                                   QString title, QString fallbackTitle)
{
    // A single photo names the notebook after its file, so "IMG_12.jpg" gives "IMG 12" and the
    // given title is dropped. Two or more photos keep the given title.
    if (photos.size() == 1)
        title = titleFromFileName(photos.front().name, fallbackTitle);
    auto reading = importer->pagesFromPhotos(photos);
    std::vector<NewPageSpec> specs = co_await reading;
    auto creating = createNotebookWithPages(importer->repository, folderId, std::move(specs), title);
    co_return co_await creating;
}

QCoro::Task<std::optional<NotebookSummary>> importPhotos(QWidget* screen, ProviderContainer* scope,
                                                         std::optional<QString> folderId)
{
    const StillShown shown(screen);
    // The texts are looked up before the first wait, while the screen is still there, and kept as
    // strings that the work can copy.
    const AppLocalizations& texts = appTextsOf(screen);
    const QString title = texts.pagesImportedPhotosTitle();
    const QString fallbackTitle = texts.pagesImportedDocumentTitle();
    const ImportPickers pickers = scope->read(importPickersProvider);
    auto picking = pickers.pickPhotos(screen);
    const QStringList paths = co_await picking;
    if (paths.isEmpty() || !shown)
        co_return std::nullopt;
    const std::shared_ptr<const PageImporter> importer = scope->read(pageImporterProvider);
    const std::vector<ImportFile> photos = importFilesOf(paths);
    std::function<QCoro::Task<NotebookSummary>()> work = [importer, photos, folderId, title, fallbackTitle] {
        return createPagesFromPhotos(importer, photos, folderId, title, fallbackTitle);
    };
    auto running = runImportWithProgress<NotebookSummary>(screen, scope, newRunFiles(), std::move(work));
    co_return co_await running;
}

QCoro::Task<std::optional<NotebookSummary>> importDocumentFile(QWidget* screen, ProviderContainer* scope,
                                                               std::optional<QString> folderId)
{
    const StillShown shown(screen);
    // Read before the picker opens, since the screen may be gone by the time the title is needed.
    const QString fallbackTitle = appTextsOf(screen).pagesImportedDocumentTitle();
    auto picking = pickImportDocument(screen, scope);
    const std::optional<PickedDocument> document = co_await picking;
    if (!document || !shown)
        co_return std::nullopt;
    const std::shared_ptr<const PageImporter> importer = scope->read(pageImporterProvider);
    const TemporaryFiles files = newRunFiles();
    std::function<QCoro::Task<NotebookSummary>()> work = [scope, importer, folderId, document = *document,
                                                          fallbackTitle, files] {
        return documentNotebookWork(scope, importer, folderId, document, fallbackTitle, files);
    };
    auto running = runImportWithProgress<NotebookSummary>(screen, scope, files, std::move(work));
    co_return co_await running;
}

QCoro::Task<std::optional<NotebookSummary>> newBlankNotebookFlow(QWidget* screen, ProviderContainer* scope,
                                                                 std::optional<QString> folderId)
{
    const StillShown shown(screen);
    // Without a registered form the flow ends as if the student had cancelled.
    const NewNotebookFormRunner form = scope->read(newNotebookFormProvider);
    if (!form)
        co_return std::nullopt;
    auto asking = form(screen);
    const std::optional<NewNotebookForm> answer = co_await asking;
    if (!answer || !shown)
        co_return std::nullopt;
    std::optional<QString> coverAssetId;
    if (answer->coverImagePath) {
        const std::shared_ptr<AssetStore> assets = scope->read(assetStoreProvider);
        const std::optional<QString> name = QFileInfo(*answer->coverImagePath).fileName();
        // The error is held back so that the clean-up below runs whether or not storing succeeded.
        // It is rethrown before the notebook is created, so a failed cover leaves no notebook
        // without its picture.
        std::exception_ptr failure;
        try {
            auto storing = assets->storeAsset(*answer->coverImagePath, AssetKind::image, name);
            const StoredAsset stored = co_await storing;
            coverAssetId = stored.id;
        } catch (...) {
            failure = std::current_exception();
        }
        // A downsized copy the form made in the temporary folder goes; a photo of the student's
        // own folders stays.
        try {
            // Runs after storeAsset has finished, because that call is given this very path. Its
            // own try block keeps an error from the clean-up from replacing the held one or
            // stopping the notebook.
            deleteAssetFiles({*answer->coverImagePath}, scope->read(temporaryDirectoryProvider)());
        } catch (...) {
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    // Reached with an empty coverAssetId when the form gave no picture; the notebook then gets
    // just the cover chosen in the form.
    const std::shared_ptr<NotebookRepository> repository = scope->read(notebookRepositoryProvider);
    auto creating =
        createBlankNotebook(repository, answer->pageTemplate, answer->cover, coverAssetId, folderId, answer->title);
    co_return co_await creating;
}

// Works with any flow that yields a notebook. If the screen has gone by then, the notebook still
// exists and is simply not opened.
QCoro::Task<> openNotebookFromChoice(QWidget* screen, ProviderContainer* scope, NotebookFlow flow)
{
    const StillShown shown(screen);
    auto running = flow();
    const std::optional<NotebookSummary> notebook = co_await running;
    if (!notebook || !shown)
        co_return;
    const NotebookOpener open = scope->read(notebookOpenerProvider);
    if (open)
        open(screen, notebook->id);
}

} // namespace brivane
