#pragma once

// The small controls the tool option sheets are built from: header, hint and section lines, the
// value slider on a square-root scale, the sample stroke, the text sample and
// the round swatch of the colour palette. None keeps a setting of its own: the sheet sets
// their values and their actions write the tool settings.

#include "app/ui/components/option_switch_row.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>

class QSlider;

namespace brivane {

class InkToolSettings;

// The slider position (0..1) of a value: the square root of its share of the range.
double sliderPositionForValue(double value, double min, double max);
// The value at a slider position: below 10 to the nearest half, else to the nearest whole
// number, then kept within the range.
double valueForSliderPosition(double position, double min, double max);
// One decimal below 10 ("2.5", "8.0"), none from 10 on ("14").
QString formatOptionValue(double value, const QLocale& locale = QLocale());

// The sheet's title line (large title style, 8 px below).
class OptionHeader : public QLabel {
    Q_OBJECT
public:
    explicit OptionHeader(const QString& text, QWidget* parent = nullptr);
};
// A muted explanation (medium body style, 8 px above).
class OptionHint : public QLabel {
    Q_OBJECT
public:
    explicit OptionHint(const QString& text, QWidget* parent = nullptr);
};
// A section caption (large label style, 16 px above, 4 below).
class OptionSectionLabel : public QLabel {
    Q_OBJECT
public:
    explicit OptionSectionLabel(const QString& text, QWidget* parent = nullptr);
};

// "Thickness: 2.5" over a slider whose track runs 0..1 on the square-root scale. Moving it
// reports the rounded value; its accessible value is the formatted value, not the position.
class OptionValueSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSteps = 1000; // track resolution

    OptionValueSlider(QString label, double value, double min, double max, std::function<void(double)> onChange,
                      QWidget* parent = nullptr);

    // Shows a value without reporting it.
    void setValue(double value);
    double value() const { return value_; }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    QString valueText() const { return formatOptionValue(value_, locale()); }
    QString caption() const;
    QSlider* slider() const { return slider_; }
    // Moves the thumb to a track position as a drag would (0..1).
    void moveTo(double position);

private:
    void onSliderMoved(int step);

    QString label_;
    double value_;
    double min_;
    double max_;
    std::function<void(double)> onChange_;
    QLabel* caption_;
    QSlider* slider_;
};

// A white 96 px box with the sample stroke of the current tool's settings.
class StrokePreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit StrokePreviewBox(const InkToolSettings* settings, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const InkToolSettings* settings_;
};

// The text-box size shown by the text sample: the size kept within 8..40.
double textPreviewSize(double textSize);

// A white 96 px box with the sample text in the text tool's font, weight, pen colour and
// (bounded) size, on one line that fades out at the right edge when it is too wide.
class TextPreviewBox : public QWidget {
    Q_OBJECT
public:
    TextPreviewBox(const InkToolSettings* settings, const QString& sample, QWidget* parent = nullptr);

    double shownSize() const;
    const QString& sample() const { return sample_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const InkToolSettings* settings_;
    QString sample_;
};

// A 34 px circle of the palette with 3 px around it, ringed 3 px in the accent colour when
// selected, 1 px in the outline colour otherwise; accessible as a button named by its label.
class PaletteSwatch : public QAbstractButton {
    Q_OBJECT
public:
    PaletteSwatch(const QString& label, qint64 color, bool selected, QWidget* parent = nullptr);

    qint64 color() const { return color_; }
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    qint64 color_;
};

} // namespace brivane
