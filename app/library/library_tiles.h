#pragma once

// The tiles the library shows notebooks and folders as, on the notebooks screen and on the home
// screen: the notebook card (cover, title, menu button, page count and last edit; held for half
// a second in the grid, it asks to be dragged), the dashed new-notebook tile (a plain card in the
// recent strip), the folder tile, the section header with its count badge, and the targets a
// dragged notebook can be dropped on: a folder tile, the delete pill and the move-up bar.
//
//   auto* card = new NotebookCard(container, summary, parent);
//   connect(card->menuButton(), &QAbstractButton::clicked, ...);

#include "app/library/library_lists.h"
#include "app/ui/components/surfaces.h"
#include "platform/providers/provider_subscription.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMimeData;
class QTimer;
class QVariantAnimation;

namespace brivane {

class FitLineText;
class HeaderIconButton;
class MetaLine;
class NotebookCover;
class ProviderContainer;
struct AppPalette;
struct TextStyle;

// Notebook titles and the library's section titles.
TextStyle notebookTitleStyle(const AppPalette& palette);

// What a dragged notebook carries, as the drag's data of kNotebookDragFormat.
struct DraggedNotebook {
    QString id;
    QString title;
    std::optional<QString> folderId;
};
inline constexpr char kNotebookDragFormat[] = "application/x-brivane-notebook";
QMimeData* notebookDragData(const NotebookSummary& notebook);
std::optional<DraggedNotebook> draggedNotebookIn(const QMimeData* data);

inline constexpr int kNotebookDragHoldMs = 500;

// The picture under the pointer while a notebook is dragged: its cover with the title in a
// square of `side`, turned slightly anticlockwise.
QPixmap notebookDragPixmap(ProviderContainer& scope, const NotebookSummary& notebook, int side, double pixelRatio);

// Taps open the notebook; the menu button is left to the caller. Compact below 190 wide.
class NotebookCard : public SurfaceCard {
    Q_OBJECT
public:
    // The container must outlive the card.
    NotebookCard(ProviderContainer& scope, const NotebookSummary& notebook, QWidget* parent = nullptr);

    // A draggable card emits dragRequested once pressed for half a second without moving away;
    // the press then no longer counts as a tap.
    void setDraggable(bool draggable);
    bool isDraggable() const { return draggable_; }

    const NotebookSummary& notebook() const { return notebook_; }
    bool isCompact() const;
    NotebookCover* cover() const { return cover_; }
    FitLineText* title() const { return title_; }
    MetaLine* metaLine() const { return meta_; }
    HeaderIconButton* menuButton() const { return menu_; }
    QLabel* sharedBadge() const { return shared_; } // hidden unless the notebook is shared
    // The facts of the meta line as shown now.
    QStringList metaFacts() const { return facts_; }

signals:
    void dragRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();
    void refreshFacts();
    void fitMetaLine();

    ProviderContainer& scope_;
    NotebookSummary notebook_;
    NotebookCover* cover_;
    QLabel* shared_;
    FitLineText* title_;
    HeaderIconButton* menu_;
    MetaLine* meta_;
    QStringList facts_;
    int styledCompact_ = -1;
    bool draggable_ = false;
    bool held_ = false;
    QPoint pressedAt_;
    QTimer* hold_;
};

// A plus over the new-notebook text. In a grid it has a dashed outline; `card` gives the plain
// card of the recent strip.
class NewNotebookTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit NewNotebookTile(bool card = false, QWidget* parent = nullptr);
    bool isCard() const { return card_; }
    // Where the label is drawn, in the tile's coordinates.
    QRect labelArea() const;

    QSize sizeHint() const override { return {160, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool card_;
};

// A surface that takes dragged notebooks: it asks `accepts` about each one that enters, shows
// itself hovered while an accepted one is over it (growing to `hoverScale` about the centre of
// the geometry it was given) and hands a dropped one to `onDrop`.
class NotebookDropTarget : public SurfaceCard {
    Q_OBJECT
public:
    using Accepts = std::function<bool(const DraggedNotebook&)>;
    using Drop = std::function<void(const DraggedNotebook&)>;

    explicit NotebookDropTarget(double hoverScale, QWidget* parent = nullptr);

    void setAccepts(Accepts accepts) { accepts_ = std::move(accepts); }
    bool accepts(const DraggedNotebook& notebook) const { return !accepts_ || accepts_(notebook); }
    void setOnDrop(Drop drop) { drop_ = std::move(drop); }

    // The place in its parent when not hovered.
    void setBaseGeometry(const QRect& rect);
    QRect baseGeometry() const { return base_; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    double shownScale() const { return scale_; }

protected:
    virtual void hoverChanged() { }
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void place();

    Accepts accepts_;
    Drop drop_;
    double hoverScale_;
    QRect base_;
    bool hovered_ = false;
    double scale_ = 1.0;
    QVariantAnimation* grow_;
};

// A folder with its item count and menu button, tinted in the folder's colour. It refuses the
// notebooks already lying in it.
class FolderTile : public NotebookDropTarget {
    Q_OBJECT
public:
    FolderTile(const FolderItem& folder, int items, QWidget* parent = nullptr);

    const FolderItem& folder() const { return folder_; }
    int itemCount() const { return items_; }
    HeaderIconButton* menuButton() const { return menu_; }
    QWidget* nameText() const { return name_; }
    // The share of the name's size that its widest word leaves at the width it has now.
    double nameScale() const;
    QColor folderColor() const;

protected:
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    FolderItem folder_;
    int items_;
    QWidget* icon_;
    QWidget* name_;
    QLabel* count_;
    HeaderIconButton* menu_;
};

// The pill that deletes a dropped notebook (after asking); it takes every notebook.
class DeleteDropTarget : public NotebookDropTarget {
    Q_OBJECT
public:
    explicit DeleteDropTarget(QWidget* parent = nullptr);
    void setLabel(const QString& label);

protected:
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* label_;
};

// The bar across the top of a folder that moves a dropped notebook one level up.
class MoveUpDropTarget : public NotebookDropTarget {
    Q_OBJECT
public:
    explicit MoveUpDropTarget(QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const;

protected:
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* label_;
};

// A section's title in the notebook title style and, with a count, a badge holding it.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, std::optional<int> count, QWidget* parent = nullptr);
    QString title() const;
    QLabel* badge() const { return badge_; } // none without a count

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* title_;
    QLabel* badge_ = nullptr;
};

// The home screen's row of the most recently edited notebooks, as many as fit beside a card
// tile for a new notebook, which comes last. The cards are not draggable.
class RecentNotebooksStrip : public QWidget {
    Q_OBJECT
public:
    // The container must outlive the strip.
    RecentNotebooksStrip(ProviderContainer& scope, double tileWidth, std::function<void()> create,
                         QWidget* parent = nullptr);

    QList<NotebookCard*> cards() const { return cards_; }
    NewNotebookTile* newNotebookTile() const { return newTile_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrange();

    ProviderContainer& scope_;
    double tileWidth_;
    NewNotebookTile* newTile_;
    QList<NotebookCard*> cards_;
    std::vector<NotebookSummary> shown_;
};

// The new-notebook form, then the notebook at the library's top level, opened while `screen` is
// shown; nothing without a form.
void createNotebookAndOpen(QWidget* screen, ProviderContainer* scope);

} // namespace brivane
