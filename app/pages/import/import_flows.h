#pragma once

// The import flows as the student meets them. Into the open notebook: photos or a document
// become pages right after the current page, one photo goes onto the current page, a template
// page is added after it. As a new notebook: from photos, from a document, or blank. Office
// documents are converted to PDF with Google Drive first, after a one-time consent. Each flow
// stops quietly, without a result, once the screen that started it is gone; the picked files
// are only ever read.
//
//   EditorImportTarget target{editorScreen, scope, notebookId, currentPageIndex};
//   co_await addPagesAndShow(target, /*document*/ true, [&](qint64 index) { jumpToPage(index); });

#include "app/notebook/notebook_repository.h"
#include "app/pages/import/conversion_types.h"
#include "app/pages/import/import_progress.h"
#include "app/pages/import/page_importer.h"

#include <QCoro/QCoroTask>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace brivane {

class OpenPage;
class ProviderContainer;

// The document chosen for import; no type: it is imported as a PDF as it is.
struct PickedDocument {
    QString name;
    QString path;
    std::optional<ConvertibleType> type;
};

// "holiday_notes.jpg" -> "holiday notes": the text before the last "." (unless the name starts
// with it), "_" as spaces, trimmed; the fallback when nothing is left.
QString titleFromFileName(const QString& name, const QString& fallback);

// Asks for one file ("pdf", plus the Office extensions when a converter exists). An Office file
// needs the student's consent to the conversion; without it nothing is returned.
QCoro::Task<std::optional<PickedDocument>> pickImportDocument(QWidget* screen, ProviderContainer* scope);

// The PDF to import: the document itself, or its conversion, which joins the run's temporary
// files. Fails with DocumentConversionException.
QCoro::Task<QString> preparePdfForImport(ProviderContainer* scope, PickedDocument document, TemporaryFiles files);

// The open notebook in the editor and its current page.
struct EditorImportTarget {
    QWidget* screen = nullptr;
    ProviderContainer* scope = nullptr;
    QString notebookId;
    qint64 currentPageIndex = 0;
};

// Each gives the index of the first new page, or none.
QCoro::Task<std::optional<qint64>> addPhotoPages(EditorImportTarget target);
QCoro::Task<std::optional<qint64>> addDocumentPages(EditorImportTarget target);
// Runs the document or the photo flow and, while the editor is shown, moves it to the first
// new page.
QCoro::Task<> addPagesAndShow(EditorImportTarget target, bool document, std::function<void(qint64)> jumpToPage);
// A template page after the current one (see insertNotebookPage); the editor moves to it.
QCoro::Task<std::optional<NotebookPage>> addPageAfterCurrent(EditorImportTarget target,
                                                             std::optional<PageBackground> background,
                                                             std::function<void(qint64)> jumpToPage);

// Asks for one photo, stores it, and gives it to the page open in the editor to place.
QCoro::Task<std::optional<PhotoPlacement>> importPhotoAsset(QWidget* screen, ProviderContainer* scope);
QCoro::Task<> insertPhotoOnPage(EditorImportTarget target, QSizeF pageSize, std::function<OpenPage*()> currentPage);

// The common part of the photo flows: a single photo names the notebook after its file.
QCoro::Task<NotebookSummary> createPagesFromPhotos(std::shared_ptr<const PageImporter> importer,
                                                   std::vector<ImportFile> photos, std::optional<QString> folderId,
                                                   QString title, QString fallbackTitle);

// Flows that create a notebook in the folder (none: the main library).
QCoro::Task<std::optional<NotebookSummary>> importPhotos(QWidget* screen, ProviderContainer* scope,
                                                         std::optional<QString> folderId);
QCoro::Task<std::optional<NotebookSummary>> importDocumentFile(QWidget* screen, ProviderContainer* scope,
                                                               std::optional<QString> folderId);
// Needs the library's new-notebook form (newNotebookFormProvider); none without it.
QCoro::Task<std::optional<NotebookSummary>> newBlankNotebookFlow(QWidget* screen, ProviderContainer* scope,
                                                                 std::optional<QString> folderId);

using NotebookFlow = std::function<QCoro::Task<std::optional<NotebookSummary>>()>;
// Runs the flow and opens the notebook it made while the screen is shown.
QCoro::Task<> openNotebookFromChoice(QWidget* screen, ProviderContainer* scope, NotebookFlow flow);

} // namespace brivane
