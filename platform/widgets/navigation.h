#pragma once

// The navigation rail (compact: icon pill with the label below, or icon only; expanded: a row
// of icon and label in a wide pill) and the bottom navigation bar (equal shares of the width).
// Both only show the current destination: a tap, Enter or Space reports the index through
// destinationSelected, also for the destination already current, and the owner decides.
// Arrow keys move the focus between destinations.

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QVBoxLayout;

namespace brivane {

namespace internal {
class ToggleAnimation;
}

struct NavigationDestination {
    QString iconGlyph; // glyph of the style's icon font
    QString label;
};

class NavigationDestinationButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { railTile, railIcon, expandedRow, barItem };

    NavigationDestinationButton(const NavigationDestination& destination, Form form, QWidget* parent = nullptr);
    ~NavigationDestinationButton() override;

    Form form() const { return form_; }
    void setForm(Form form);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {} // the owner decides what is selected

private:
    QRectF pillRect() const;
    void paintLabel(QPainter& painter, const QRectF& box, const QFont& font, Qt::Alignment align) const;

    NavigationDestination destination_;
    Form form_;
    bool selected_ = false;
    std::unique_ptr<internal::ToggleAnimation> selection_;
};

// What the rail and the bar share: the destinations, the current index and the signal.
class NavigationView : public QWidget {
    Q_OBJECT
public:
    void setDestinations(const QList<NavigationDestination>& destinations);
    int count() const { return static_cast<int>(buttons_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    NavigationDestinationButton* destinationButton(int index) const { return buttons_.value(index); }

signals:
    void destinationSelected(int index);

protected:
    explicit NavigationView(QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual NavigationDestinationButton::Form buttonForm() const = 0;
    virtual QBoxLayout* destinationLayout() const = 0;
    void applyForm();

private:
    QList<NavigationDestinationButton*> buttons_;
    int current_ = -1;
};

class NavigationRail : public NavigationView {
    Q_OBJECT
public:
    enum class Mode { compact, expanded };

    explicit NavigationRail(QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // Compact mode only: labels under the icons (on by default) or icons alone.
    void setLabelsVisible(bool visible);
    bool labelsVisible() const { return labels_; }
    // Widgets above and below the destinations (a brand mark, a description); owned by the rail.
    void setHeader(QWidget* header);
    void setFooter(QWidget* footer);

    QSize sizeHint() const override;

    static constexpr int kCompactWidth = 88;

protected:
    NavigationDestinationButton::Form buttonForm() const override;
    QBoxLayout* destinationLayout() const override;

private:
    Mode mode_ = Mode::compact;
    bool labels_ = true;
    QVBoxLayout* outer_;
    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
};

class NavigationBar : public NavigationView {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    // Extra room below the row (a system inset); 8 pixels are always kept.
    void setBottomInset(int inset);

protected:
    NavigationDestinationButton::Form buttonForm() const override;
    QBoxLayout* destinationLayout() const override;

private:
    QBoxLayout* row_;
};

} // namespace brivane
