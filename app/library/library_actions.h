#pragma once

// What the library's menus do: the menu of a notebook card (rename, cover, move, tags, share,
// PDF export, versions, delete), the menu of a folder tile (edit, delete with or without what
// lies inside) and the actions of a tag (rename, delete). Each asks the student first, through
// a dialog or a bottom sheet, and writes nothing when that is cancelled; failures of the writes
// pass to the caller. After each question the flows go on only while the asking widget exists.
//
//   QMenu* menu = makeNotebookMenu(card, &container, notebook);
//   co_await runNotebookAction(card, &container, notebook, NotebookAction::rename);

#include "app/library/library_lists.h"
#include "app/library/tag_repository.h"
#include "app/notebook/notebook_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QWidget;

namespace brivane {

class ProviderContainer;

// In the order the notebook menu lists them.
enum class NotebookAction { rename, cover, move, tags, share, exportPdf, versions, delete_ };
enum class FolderAction { edit, delete_ };
enum class FolderDeletion { keepNotebooks, deleteAll };
enum class TagAction { rename, delete_ };

// Share only while the shell supplies the sharing of notebooks.
QList<NotebookAction> notebookMenuActions(bool sharing);

// A popup menu of the notebook's actions; choosing one runs it (failures are reported).
QMenu* makeNotebookMenu(QWidget* context, ProviderContainer* scope, const NotebookSummary& notebook);
QCoro::Task<> runNotebookAction(QWidget* context, ProviderContainer* scope, NotebookSummary notebook,
                                NotebookAction action);

// A yes-or-no question; dismissing it is no.
QCoro::Task<bool> confirmAction(QWidget* context, QString title, QString message, QString confirmLabel);

// The cover sheet's answer: a preset's name, a picked photo's path, or neither (no cover).
struct CoverChoice {
    std::optional<QString> photoPath;
    std::optional<QString> cover;
};
QCoro::Task<std::optional<CoverChoice>> askCover(QWidget* context, ProviderContainer* scope, NotebookSummary notebook);
// The cover sheet, then the cover: a photo is stored first (the picked copy goes whether or
// not that worked, and a failed store leaves the cover as it was); afterwards files no longer
// used (an earlier cover photo) are removed.
QCoro::Task<> changeNotebookCover(QWidget* context, ProviderContainer* scope, NotebookSummary notebook);

// Every folder below its parent, depth first, siblings in list order, with its depth.
std::vector<std::pair<FolderItem, int>> folderTreeOf(const std::vector<FolderItem>& folders);
inline int folderRowIndent(int depth)
{
    return 16 + 24 * depth;
}
// The move sheet: nothing when dismissed, else the chosen folder (none: the library root).
QCoro::Task<std::optional<std::optional<QString>>> pickTargetFolder(QWidget* context, ProviderContainer* scope,
                                                                    std::optional<QString> currentFolderId);

// The tags of one notebook, ticked while it carries them, with a field that adds one.
QCoro::Task<> showNotebookTagsSheet(QWidget* context, ProviderContainer* scope, QString notebookId);

// The question, then the row, the files nothing uses any more and the remembered view.
QCoro::Task<bool> deleteNotebookWithConfirmation(QWidget* context, ProviderContainer* scope, QString notebookId,
                                                 QString title);

// The folder dialog, then the folder inside `parentId` (none: the top level).
QCoro::Task<> createFolderInteractively(QWidget* context, ProviderContainer* scope, std::optional<QString> parentId);
// `itemCount`: notebooks and folders lying directly in the folder; with any, the student
// chooses whether they stay (one level up) or go with it.
QCoro::Task<> runFolderAction(QWidget* context, ProviderContainer* scope, FolderItem folder, int itemCount,
                              FolderAction action);
QMenu* makeFolderMenu(QWidget* context, ProviderContainer* scope, const FolderItem& folder, int itemCount);
QCoro::Task<std::optional<FolderDeletion>> askFolderDeletion(QWidget* context, QString folderName);

// A new name that folds (no case, no accents) to another tag's name is refused with a note and
// nothing is written.
QCoro::Task<> renameTagInteractively(QWidget* context, ProviderContainer* scope, TagItem tag);
QCoro::Task<bool> deleteTagWithConfirmation(QWidget* context, ProviderContainer* scope, TagItem tag);
// The sheet of a tag chip's long press; deleting the tag the screen filters by clears the filter.
QCoro::Task<> showTagActions(QWidget* context, ProviderContainer* scope, TagItem tag);

} // namespace brivane
