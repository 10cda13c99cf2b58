#pragma once

// The writes of the import on the notebook repository. Pages of a notebook are numbered from 0
// without gaps, so every insert moves the later pages up in the same transaction; watchers of
// the pages table see all of an insert or none of it.
//
//   // pages 0..4; three photos after page 1 become 2, 3, 4 and the old 2..4 move to 5..7
//   std::vector<NotebookPage> added = co_await insertPages(repository, notebookId, 1, specs);

#include "app/notebook/notebook_repository.h"
#include "app/pages/import/page_importer.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// Inserts the specs as pages afterPageIndex + 1, + 2, ... and touches the notebook. An empty
// list writes nothing.
QCoro::Task<std::vector<NotebookPage>> insertPages(std::shared_ptr<NotebookRepository> repository, QString notebookId,
                                                   qint64 afterPageIndex, std::vector<NewPageSpec> specs);

// One template page after the page at afterPageIndex (index 0 when there is none), with the
// given background, else the anchor's (blank after a photo or PDF page, ruled without anchor),
// at the anchor's size (595 x 842 without one).
QCoro::Task<NotebookPage> insertNotebookPage(std::shared_ptr<NotebookRepository> repository, QString notebookId,
                                             qint64 afterPageIndex, std::optional<PageBackground> background);

// A new notebook holding the specs as pages 0, 1, ...; the summary has no tags. Throws
// std::invalid_argument for an empty list.
QCoro::Task<NotebookSummary> createNotebookWithPages(std::shared_ptr<NotebookRepository> repository,
                                                     std::optional<QString> folderId, std::vector<NewPageSpec> specs,
                                                     QString title);

// A new notebook with one page of the template (595 x 842) and the given cover.
QCoro::Task<NotebookSummary> createBlankNotebook(std::shared_ptr<NotebookRepository> repository,
                                                 PageBackground pageTemplate, std::optional<QString> cover,
                                                 std::optional<QString> coverAssetId, std::optional<QString> folderId,
                                                 QString title);

} // namespace brivane
