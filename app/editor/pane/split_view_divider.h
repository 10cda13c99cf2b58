#pragma once

// The strip between the two notebooks of the split view: 20 pixels across, with a rounded
// handle (44 x 4, 6 thick and in the accent colour while hovered or dragged, changing over
// 120 ms). It keeps no ratio of its own: it shows the one it is given and reports drags along
// its axis (in pixels), 5 % steps from assistive technology and double clicks; the split
// layout owns the ratio, clamps it with clampSplit and gives it back with setRatio.
//
//   divider->onDrag = [&](double d) { ratio = clampSplit(ratio + d / extent, extent); };
//   auto [first, second] = splitFlexes(ratio);

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QTimer;
class QVariantAnimation;

namespace brivane {

// The ratio clamped to 0..1 as a whole percentage: 0.555 gives "56%", 1.04 "100%".
QString ratioPercentText(double ratio);
// Keeps each pane at least m of the extent, m = 240 / extent within 0.2..0.5 (0.5 when the
// extent is not positive): each pane keeps 240 pixels, a fifth of a wide space, and a space
// under 480 pixels stays halved.
double clampSplit(double fraction, double extent);
// The layout stretch of the two panes: round(ratio x 1000) and the rest of 1000.
std::pair<int, int> splitFlexes(double ratio);

class SplitViewDivider : public QWidget {
    Q_OBJECT
public:
    // Horizontal: the panes sit side by side and the divider is an upright strip; vertical:
    // they are stacked and it lies between them.
    SplitViewDivider(Qt::Orientation axis, QWidget* parent = nullptr);
    ~SplitViewDivider() override;

    void setRatio(double ratio);
    double ratio() const { return ratio_; }
    Qt::Orientation axis() const { return axis_; }

    std::function<void(double pixels)> onDrag;
    std::function<void(double step)> onStep;
    std::function<void()> onDoubleTap;

    // The accessibility node's texts: the label, and the value now, one step up and one down.
    QString label() const;
    QString valueText() const { return ratioPercentText(ratio_); }
    QString increasedValueText() const { return ratioPercentText(ratio_ + kStep); }
    QString decreasedValueText() const { return ratioPercentText(ratio_ - kStep); }
    // What the accessibility actions run: onStep with +0.05 or -0.05.
    void increase();
    void decrease();

    bool isDragging() const { return dragging_; }
    bool isHovered() const { return hovered_; }
    bool isActive() const { return dragging_ || hovered_; }
    // The handle as painted now (mid-animation values included).
    double handleThickness() const;
    QColor handleColor() const;
    QRectF handleRect() const;
    // Ends a drag in progress, as a cancelled gesture does.
    void cancelDrag();

    static constexpr int kThickness = 20;
    static constexpr double kStep = 0.05;
    static constexpr int kTooltipDelayMs = 700;
    static constexpr int kAnimationMs = 120;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    double along(QPointF point) const;
    double across(QPointF point) const;
    void setHovered(bool hovered);
    void setDragging(bool dragging);
    void animateActive();
    void showTooltip();
    void retranslate();

    Qt::Orientation axis_;
    double ratio_ = 0.5;
    bool hovered_ = false;
    bool dragging_ = false;
    // A press that may still become a drag along the axis; gone once it moved across it.
    std::optional<QPointF> pressAt_;
    QPointF lastAt_;
    double activeShare_ = 0; // 0 resting, 1 active
    QVariantAnimation* animation_;
    QTimer* tooltip_;
};

} // namespace brivane
