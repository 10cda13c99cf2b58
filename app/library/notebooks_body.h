#pragma once

// The body of the notebooks screen: the header (the folder's name, or the library's title at
// the top level, with the item count, a back button inside a folder and the New notebook
// action), then the folders and notebooks lying directly in the location shown as tiles, or a
// message when there is nothing, while loading, or when the list failed. It lays itself out
// for its width whenever it is resized or given a new frame.

#include "app/library/notebooks_frame.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QProgressBar;
class QScrollArea;

namespace brivane {

class EmptyStateView;
class HeaderIconButton;
class NotebooksScreen;
class PillButton;
class ScreenHeader;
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearTiles();
    void arrange();
    void openFolder(const QString& folderId);
    void goBack();

    NotebooksScreen* screen_;
    QScrollArea* scroll_;
    QWidget* content_;
    ScreenHeader* header_;
    HeaderIconButton* back_;
    PillButton* newNotebook_;
    QProgressBar* progress_;
    QPointer<EmptyStateView> message_;
    QList<QWidget*> sectionLabels_;
    QList<SurfaceCard*> folderTiles_;
    QList<SurfaceCard*> notebookTiles_;
};

} // namespace brivane
