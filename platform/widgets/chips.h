#pragma once

// Chips: small stadium-shaped toggles with a 1 px border, and a wrapping group of them that
// keeps either one choice (choice chips) or any number of picks (filter chips).

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QTimer;

namespace brivane {

namespace internal {
class ToggleAnimation;
}

class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChipButton(const QString& label, QWidget* parent = nullptr);
    ~ChipButton() override;

    // A glyph of the style's icon font before the label (18 px).
    void setIconGlyph(const QString& glyph);
    // A small filled circle of this colour before the label (a subject's colour, say), in place
    // of a glyph; none by default.
    void setDotColor(std::optional<QColor> color);
    std::optional<QColor> dotColor() const { return dot_; }
    // Whether a click flips the chip by itself (on by default); a ChipGroup turns it off and
    // decides the states.
    void setAutoToggle(bool on) { autoToggle_ = on; }

    QSize sizeHint() const override;

signals:
    // Held for half a second; the press then does not count as a click.
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QString glyph_;
    std::optional<QColor> dot_;
    std::unique_ptr<internal::ToggleAnimation> selection_;
    QTimer* longPress_;
    bool longPressFired_ = false;
    bool autoToggle_ = true;
};

class ChipGroup : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        choice, // exactly one chip selected (or none, when empty selection is allowed)
        filter  // each chip on or off by itself
    };

    explicit ChipGroup(Mode mode, QWidget* parent = nullptr);

    int addChip(const QString& label, const QString& iconGlyph = QString());
    ChipButton* chip(int index) const { return chips_.value(index); }
    int count() const { return static_cast<int>(chips_.size()); }

    // Choice mode: whether tapping the selected chip clears the choice (off by default).
    void setAllowEmptyChoice(bool allow) { allowEmpty_ = allow; }

    // The selected chip in choice mode (-1 for none); the first selected one in filter mode.
    int currentIndex() const;
    QList<int> selectedIndexes() const;
    // Sets the selection without emitting signals. In choice mode only the first index counts.
    void setSelectedIndexes(const QList<int>& indexes);
    void setCurrentIndex(int index) { setSelectedIndexes(index >= 0 ? QList<int>{index} : QList<int>{}); }

signals:
    // Emitted when the user changes the selection.
    void selectionChanged(const QList<int>& indexes);
    void currentChanged(int index);
    void chipLongPressed(int index);

private:
    void onChipClicked(int index);

    Mode mode_;
    bool allowEmpty_ = false;
    QList<ChipButton*> chips_;
};

} // namespace brivane
