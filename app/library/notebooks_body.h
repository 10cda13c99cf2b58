#pragma once

// The body of the notebooks screen: the header (the folder's name, or the library's title at
// the top level, with the item count, a back button inside a folder and the New notebook
// action), then the folders and notebooks lying directly in the location shown as tiles, or a
// message when there is nothing, while loading, or when the list failed. It lays itself out
// for its width whenever it is resized or given a new frame.

#include "app/library/notebooks_frame.h"
#include "app/ui/components/surfaces.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class QProgressBar;
class QScrollArea;

namespace brivane {

class AppLocalizations;
class EmptyStateView;
class HeaderIconButton;
class NotebooksScreen;
class PillButton;
class ScreenHeader;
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
    PillButton* newNotebookButton() const { return newNotebook_; }
    HeaderIconButton* backButton() const { return back_; }
    QList<SurfaceCard*> folderTiles() const;
    QList<SurfaceCard*> notebookTiles() const;
    EmptyStateView* messageView() const; // the empty-location or failure message, or none
    bool showsProgress() const;
    SearchPill* searchPill() const { return searchPill_; }   // the collapsed search
    SearchPill* searchField() const { return searchField_; } // the expanded search
    PillButton* sortButton() const { return sort_; }         // wide layouts only
    HeaderIconButton* newFolderButton() const { return newFolder_; }
    HeaderIconButton* addButton() const { return add_; }
    QList<PillButton*> tagChips() const { return chips_; } // the all chip first, the more chip last
    SurfaceCard* contentSearchCard() const { return contentSearch_; }
    SurfaceCard* newNotebookTile() const { return newNotebookTile_; }
    bool isCompact() const;
    // The add menu as it would open now; the caller owns it.
    QMenu* makeAddMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearTiles();
    void arrange();
    void openFolder(const QString& folderId);
    void goBack();
    void showSortMenu();
    void showSortSheet();
    void buildChips(const AppLocalizations& texts);

    NotebooksScreen* screen_;
    QScrollArea* scroll_;
    QWidget* content_;
    ScreenHeader* header_;
    HeaderIconButton* back_;
    PillButton* newNotebook_;
    SearchPill* searchPill_;
    SearchPill* searchField_;
    PillButton* sort_;
    HeaderIconButton* newFolder_;
    HeaderIconButton* add_;
    HeaderIconButton* guide_;
    HeaderIconButton* settings_;
    QList<PillButton*> chips_;
    QPointer<SurfaceCard> contentSearch_;
    QPointer<SurfaceCard> newNotebookTile_;
    QProgressBar* progress_;
    QPointer<EmptyStateView> message_;
    QList<QWidget*> sectionLabels_;
    QList<SurfaceCard*> folderTiles_;
    QList<SurfaceCard*> notebookTiles_;
};

} // namespace brivane
