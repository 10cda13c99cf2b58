#pragma once

// The destinations of the navigation frame, painted from the palette on the navy frame:
// RailDestinationTile (the compact rail's icon pill with the label below, or the icon alone),
// ExpandedRailItem (the wide rail's row of icon and fitted label) and CompactNavigationBar
// (the bottom bar of narrow windows, equal shares of its width). The views only show the
// current destination: a tap, Enter or Space reports its index, also for the one already
// current, and the frame decides. Arrow keys move the focus between destinations.

#include <QAbstractButton>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;

namespace brivane {

namespace components {
class ToggleTransition;
}

struct TextStyle;

// The font of a one-line destination label within `width`: the style's, scaled down until the
// label's measured width fits (never below `floor` of its size; 0 for no floor). Text widths do
// not shrink in step with the size, so one proportional step is not always enough.
QFont scaledLabelFont(const QString& label, double width, const TextStyle& style, double floor);

struct NavigationItem {
    QString glyph; // Lucide
    QString label;
};

// What the three kinds of destination share: a selected state with a fading pill.
class NavigationTileButton : public QAbstractButton {
    Q_OBJECT
public:
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // The pill's strength now, 0 to 1.
    double selectionValue() const;
    QString glyph() const { return glyph_; }

protected:
    NavigationTileButton(const NavigationItem& item, int fadeMs, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override { }

    QString glyph_;
    components::ToggleTransition* selection_;
};

class RailDestinationTile : public NavigationTileButton {
    Q_OBJECT
public:
    RailDestinationTile(const NavigationItem& item, bool iconOnly, QWidget* parent = nullptr);

    bool isIconOnly() const { return iconOnly_; }
    void setIconOnly(bool iconOnly);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool iconOnly_;
};

class ExpandedRailItem : public NavigationTileButton {
    Q_OBJECT
public:
    explicit ExpandedRailItem(const NavigationItem& item, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One destination of the bottom bar: pill with the icon, the label below scaled to fit.
class CompactNavigationItem : public NavigationTileButton {
    Q_OBJECT
public:
    explicit CompactNavigationItem(const NavigationItem& item, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The destinations, the current index and the signal, shared by the rail and the bar. Each
// destination is named "nav-" and its index.
class SectionNavigation : public QWidget {
    Q_OBJECT
public:
    void setItems(const QList<NavigationItem>& items);
    int count() const { return static_cast<int>(buttons_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    NavigationTileButton* destinationButton(int index) const { return buttons_.value(index); }

signals:
    void destinationSelected(int index);

protected:
    SectionNavigation(Qt::Orientation keys, QWidget* parent);
    virtual NavigationTileButton* makeButton(const NavigationItem& item) = 0;
    virtual QBoxLayout* destinationLayout() const = 0;
    // Builds the buttons again in the current form, keeping the items and the index.
    void rebuild();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation keys_;
    QList<NavigationItem> items_;
    QList<NavigationTileButton*> buttons_;
    int current_ = -1;
};

class CompactNavigationBar : public SectionNavigation {
    Q_OBJECT
public:
    explicit CompactNavigationBar(QWidget* parent = nullptr);
    // Room below the row for a system inset; 8 pixels are always kept.
    void setBottomInset(int inset);
    QSize sizeHint() const override;

protected:
    NavigationTileButton* makeButton(const NavigationItem& item) override;
    QBoxLayout* destinationLayout() const override;

private:
    QBoxLayout* row_;
};

} // namespace brivane
