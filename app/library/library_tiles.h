#pragma once

// The tiles the library shows notebooks and folders as, on the notebooks screen and on the home
// screen: the notebook card (cover, title, menu button, page count and last edit; held for half
// a second in the grid, it asks to be dragged), the dashed new-notebook tile (a plain card in the
// recent strip), the folder tile, the section header with its count badge, and the targets a
// dragged notebook can be dropped on: a folder tile, the delete pill and the move-up bar.
//
//   auto* card = new NotebookCard(container, summary, parent);
//   connect(card, &NotebookCard::menuRequested, ...);

#include "app/library/library_lists.h"
#include "app/ui/components/surfaces.h"
#include "platform/providers/provider_subscription.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QTimer;
class QVariantAnimation;

namespace brivane {

class NotebookCover;
class ProviderContainer;
class TileMenu;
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

// Taps open the notebook; its menu button emits menuRequested, the menu is left to the caller.
// Compact below 190 wide. The card holds its cover and paints the rest (shared badge, title,
// menu button, meta line) itself, as the folder tile does.
class NotebookCard : public SurfaceCard {
    Q_OBJECT
public:
    // The container must outlive the card.
    NotebookCard(ProviderContainer& scope, const NotebookSummary& notebook, QWidget* parent = nullptr);
    ~NotebookCard() override;

    // A draggable card emits dragRequested once pressed for half a second without moving away;
    // the press then no longer counts as a tap.
    void setDraggable(bool draggable);
    bool isDraggable() const { return draggable_; }

    const NotebookSummary& notebook() const { return notebook_; }
    bool isCompact() const;
    NotebookCover* cover() const { return cover_; }
    // The facts of the meta line as shown now.
    QStringList metaFacts() const { return facts_; }
    // What is painted where, in the card's coordinates, at its current size.
    QRect titleArea() const;
    double titleScale() const; // the font factor the title is shown at
    bool isTitleElided() const;
    QRect metaArea() const;
    bool isMetaStacked() const;
    QRect menuArea() const;
    bool isMenuFocused() const;
    QString menuToolTip() const;
    bool showsSharedBadge() const { return shared_; }
    QRect sharedBadgeArea() const; // empty unless shown
    QString sharedBadgeToolTip() const;
    // As a click on the menu button does.
    void openMenu();

signals:
    void dragRequested();
    void menuRequested();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool ringsWholeCard() const override;

private:
    struct Layout;
    void restyle();
    void refreshFacts();
    const Layout& layout() const;

    ProviderContainer& scope_;
    NotebookSummary notebook_;
    NotebookCover* cover_;
    TileMenu* menu_;
    QStringList facts_;
    bool shared_ = false;
    mutable std::unique_ptr<Layout> layout_;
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
    QVariantAnimation* grow_ = nullptr;
};

// A folder with its item count and menu button, tinted in the folder's colour. It refuses the
// notebooks already lying in it. The tile paints its icon, name, count and menu button itself:
// a library shows a hundred of these at once, and child widgets under the app's style sheet
// were most of what its first layout cost. The menu button keeps a button's behaviour: a
// click, or Tab onto it from the tile and Space or Enter, emits menuRequested.
class FolderTile : public NotebookDropTarget {
    Q_OBJECT
public:
    FolderTile(const FolderItem& folder, int items, QWidget* parent = nullptr);
    ~FolderTile() override;

    const FolderItem& folder() const { return folder_; }
    int itemCount() const { return items_; }
    // The share of the name's size that its widest word leaves at the width it has now.
    double nameScale() const;
    QColor folderColor() const;
    // What is painted where, in the tile's coordinates, at its current size.
    QRect iconArea() const;
    QRect nameArea() const;
    QStringList nameLines() const;
    QRect countArea() const;
    QStringList countLines() const;
    QFont countFont() const;
    QString countText() const; // the item count in words
    QRect menuArea() const;
    bool isMenuFocused() const;
    QString menuToolTip() const;
    // As a click on the menu button does.
    void openMenu();

signals:
    void menuRequested();

protected:
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool ringsWholeCard() const override;

private:
    struct Layout;
    void restyle();
    const Layout& layout() const;

    FolderItem folder_;
    int items_;
    TileMenu* menu_;
    std::optional<QColor> shownBorder_; // as last handed to the card; none: the palette's line
    mutable std::unique_ptr<Layout> layout_;
    // The widest word of the name at the base size, and the style it was measured in.
    mutable QString widestKey_;
    mutable double widest_ = 0;
};

// A drop target that paints an icon and a label side by side, centred within its padding; the
// kinds below give its colours.
class LabelledDropTarget : public NotebookDropTarget {
    Q_OBJECT
public:
    void setLabel(const QString& label);
    QString label() const { return label_; }
    virtual QColor inkColor() const = 0; // of the icon and the label

    QSize sizeHint() const override;

protected:
    LabelledDropTarget(double hoverScale, const QString& name, char32_t glyph, QMargins padding, QWidget* parent);
    // Sets the background and the border for the hover state and the theme.
    virtual void restyle() = 0;
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    QMargins padding_;
    QString label_;
};

// The pill that deletes a dropped notebook (after asking); it takes every notebook.
class DeleteDropTarget : public LabelledDropTarget {
    Q_OBJECT
public:
    explicit DeleteDropTarget(QWidget* parent = nullptr);
    QColor inkColor() const override;

protected:
    void restyle() override;
};

// The bar across the top of a folder that moves a dropped notebook one level up.
class MoveUpDropTarget : public LabelledDropTarget {
    Q_OBJECT
public:
    explicit MoveUpDropTarget(QWidget* parent = nullptr);
    QColor inkColor() const override;

protected:
    void restyle() override;
};

// A section's title in the notebook title style and, with a count, a badge holding it; both
// painted by the header itself.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, std::optional<int> count, QWidget* parent = nullptr);
    QString title() const { return title_; }
    std::optional<int> count() const { return count_; }
    QRect badgeArea() const; // empty without a count

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    int titleWidth() const;
    QFont badgeFont() const;
    QSize badgeSize() const;

    QString title_;
    std::optional<int> count_;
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
