#pragma once

// The colour chooser of folders and subjects: twelve 36-px circles in wrapping rows, 8 apart.
// The circle whose colour equals the selected value exactly carries a ring and a check; a tap
// reports that circle's colour (the owner decides what becomes selected).

#include <QAbstractButton>
#include <QList>
#include <QRgb>
#include <QWidget>

#include <array>

namespace brivane {

namespace components {
class ToggleTransition;
}

// In their order; the first is the colour of a new folder.
inline constexpr std::array<QRgb, 12> kSwatchColors = {0xFF5B5FEF, 0xFF1E88E5, 0xFF00ACC1, 0xFF00897B,
                                                       0xFF43A047, 0xFFF9A825, 0xFFFB8C00, 0xFFE53935,
                                                       0xFFD81B60, 0xFF8E24AA, 0xFF6D4C41, 0xFF546E7A};
inline constexpr QRgb kDefaultFolderColor = kSwatchColors[0];

class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorSwatch(QRgb color, QWidget* parent = nullptr);

    QRgb color() const { return color_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // The ring's strength now (0 to 1), for its 150 ms change.
    double ringValue() const;

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QRgb color_;
    components::ToggleTransition* ring_;
};

class ColorSwatchPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColorSwatchPicker(QRgb selected = kDefaultFolderColor, QWidget* parent = nullptr);

    QRgb selectedColor() const { return selected_; }
    void setSelectedColor(QRgb color);
    ColorSwatch* swatch(int index) const { return swatches_.value(index); }
    int count() const { return static_cast<int>(swatches_.size()); }

signals:
    void colorPicked(QRgb color);

private:
    QList<ColorSwatch*> swatches_;
    QRgb selected_;
};

} // namespace brivane
