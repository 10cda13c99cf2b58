#pragma once

// The body of the notebooks screen: the header (the folder's name, or the library's title at
// the top level, with the item count and a back button inside a folder), then the folders and
// notebooks lying directly in the location shown as tiles with the new-notebook tile last, or a
// message when there is nothing, while loading, or when the list failed. It lays itself out
// for its width whenever it is resized or given a new frame.

#include "app/library/library_tiles.h"
#include "app/library/notebooks_frame.h"
#include "app/ui/components/surfaces.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QMenu;
class QProgressBar;
class QScrollArea;

namespace brivane {

class AppLocalizations;
class ChipButton;
class DeleteDropTarget;
class EmptyStateView;
class MoveUpDropTarget;
class FolderTile;
class NewNotebookTile;
class NotebookCard;
class HeaderIconButton;
class NotebooksScreen;
class PillButton;
class ScreenHeader;
class SideScrollRow;
class SearchPill;
class SurfaceCard;

class NotebooksBody : public QWidget {
    Q_OBJECT
public:
    explicit NotebooksBody(NotebooksScreen* screen);

    // Builds what the frame holds with the current texts and colours (nothing while the
    // screen is outside every text catalogue), then lays it out.
    void present();

    ScreenHeader* header() const { return header_; }
    HeaderIconButton* backButton() const { return back_; }
    // The tiles made so far, in list order: those within a screen's height of the part shown.
    QList<FolderTile*> folderTiles() const;
    QList<NotebookCard*> notebookTiles() const;
    EmptyStateView* messageView() const; // the empty-location or failure message, or none
    bool showsProgress() const;
    SearchPill* searchPill() const { return searchPill_; }   // the collapsed search
    SearchPill* searchField() const { return searchField_; } // the expanded search; none until first expanded
    PillButton* sortButton() const { return sort_; }         // wide layouts only
    HeaderIconButton* newFolderButton() const { return newFolder_; }
    HeaderIconButton* addButton() const { return add_; }
    QList<ChipButton*> tagChips() const { return chips_; } // the all chip first, the more chip last
    SurfaceCard* contentSearchCard() const { return contentSearch_; }
    NewNotebookTile* newNotebookTile() const { return newNotebookTile_; } // made once within reach
    bool isCompact() const;
    // While a notebook is dragged: the delete pill, and inside a folder the move-up bar; both
    // are made with the first drag.
    bool isDragging() const { return dragging_; }
    void setDragging(bool dragging);
    DeleteDropTarget* deleteTarget() const { return deleteTarget_; }
    MoveUpDropTarget* moveUpTarget() const { return moveUp_; }
    // What the targets do with a dropped notebook: the folder (none: the top level) it goes to,
    // then a note; or the delete question.
    void moveDroppedNotebook(const DraggedNotebook& notebook, std::optional<QString> folderId);
    void deleteDroppedNotebook(const DraggedNotebook& notebook);
    // The add menu as it would open now; the caller owns it.
    QMenu* makeAddMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearTiles();
    void dropFocusWithoutScrolling();
    void arrange();
    void openFolder(const QString& folderId);
    void goBack();
    void showSortMenu();
    void showSortSheet();
    void buildChips(const AppLocalizations& texts);
    void startNotebookDrag(NotebookCard* card);
    FolderTile* makeFolderTile(qsizetype index);
    NotebookCard* makeNotebookCard(qsizetype index);
    void makeNewNotebookTile();
    void placeDropTargets();
    // What the first frame of most visits does not show is made when first needed.
    SearchPill* ensureSearchField();
    QProgressBar* ensureProgress();
    SideScrollRow* ensureChipsRow();
    void ensureDropTargets();

    NotebooksScreen* screen_;
    QScrollArea* scroll_;
    QWidget* content_;
    ScreenHeader* header_;
    HeaderIconButton* back_;
    QHBoxLayout* searchRow_;
    SearchPill* searchPill_;
    SearchPill* searchField_ = nullptr;
    PillButton* sort_;
    HeaderIconButton* newFolder_;
    HeaderIconButton* add_;
    HeaderIconButton* guide_;
    HeaderIconButton* settings_;
    SideScrollRow* chipsRow_ = nullptr;
    QList<ChipButton*> chips_;
    // What present() builds below the header: the tiles, section titles and messages.
    QPointer<QWidget> page_;
    QPointer<SurfaceCard> contentSearch_;
    QPointer<NewNotebookTile> newNotebookTile_;
    bool offersNewNotebook_ = false; // the tile closes the grid, made once within reach
    QProgressBar* progress_ = nullptr;
    QPointer<EmptyStateView> message_;
    QList<QWidget*> sectionLabels_;
    // The frame the page shows: its listing's folders and notebooks, in order, are what the
    // tiles are made from.
    std::shared_ptr<const NotebooksFrame> presented_;
    // One entry per folder and notebook shown, none until its tile is made.
    QList<FolderTile*> folderTiles_;
    QList<NotebookCard*> notebookTiles_;
    std::vector<int> folderCounts_;
    DeleteDropTarget* deleteTarget_ = nullptr;
    MoveUpDropTarget* moveUp_ = nullptr;
    bool dragging_ = false;
};

} // namespace brivane
