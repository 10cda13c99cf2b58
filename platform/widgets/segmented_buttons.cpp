/*
 * Draws a row of equally wide segments and keeps track of which are on, which has the keyboard
 * focus and which is held down by the mouse. Mouse and keys both end in activate(), which changes
 * the selection and emits signals only if it really differs. Setting the selection from code goes
 * through setSelectedIndexes(), which stays silent. Painting and hit testing share segmentRect(),
 * so what is drawn and what is clicked agree. selected_ has one entry per segment, and only
 * setSegments() changes its length.
 */
#include "platform/widgets/segmented_buttons.h"

#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivane {

namespace {

constexpr int kHeight = 40;
constexpr int kPaddingX = 14;
constexpr double kIconPixels = 18;
constexpr int kIconGap = 8;

} // namespace

SegmentedButtons::SegmentedButtons(Mode mode, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Drops the old selection rather than carrying it over, and emits nothing. In single mode the
// first segment is switched on at once, to keep the rule that one is selected whenever there are
// segments.
void SegmentedButtons::setSegments(const QList<Segment>& segments)
{
    segments_ = segments;
    selected_ = QList<bool>(segments.size(), false);
    if (mode_ == Mode::single && !segments.isEmpty())
        selected_[0] = true;
    focusIndex_ = 0;
    updateGeometry();
    update();
}

int SegmentedButtons::currentIndex() const
{
    return static_cast<int>(selected_.indexOf(true));
}

QList<int> SegmentedButtons::selectedIndexes() const
{
    QList<int> result;
    for (int i = 0; i < selected_.size(); ++i) {
        if (selected_[i])
            result.append(i);
    }
    return result;
}

// Indexes outside the row are ignored. In single mode that can leave nothing on, so segment 0
// steps in: {5} on three segments selects 0. The focus follows the lowest selected index and stays
// where it is when nothing is selected.
void SegmentedButtons::setSelectedIndexes(const QList<int>& indexes)
{
    for (int i = 0; i < selected_.size(); ++i)
        selected_[i] = mode_ == Mode::single ? (!indexes.isEmpty() && indexes.first() == i) : indexes.contains(i);
    if (mode_ == Mode::single && currentIndex() < 0 && !selected_.isEmpty())
        selected_[0] = true; // single selection never stands empty
    if (currentIndex() >= 0)
        focusIndex_ = currentIndex();
    update();
}

// The widest segment sets the width for all, because segmentRect() divides the row evenly. An icon
// with a label 50.3 px wide needs 18 + 8 + 50.3 = 76.3, rounded up to 77, plus 28 of padding: 105.
int SegmentedButtons::segmentWidth() const
{
    const WidgetStyle& style = widgetStyleOf(this);
    const QFontMetricsF metrics(style.textFont(labelPixels_, 600));
    double widest = 0;
    for (const Segment& segment : segments_) {
        double w = metrics.horizontalAdvance(segment.label);
        if (!segment.iconGlyph.isEmpty())
            w += kIconPixels + (segment.label.isEmpty() ? 0 : kIconGap);
        widest = std::max(widest, w);
    }
    return static_cast<int>(std::ceil(widest)) + 2 * kPaddingX;
}

QSize SegmentedButtons::sizeHint() const
{
    return QSize(std::max(1, static_cast<int>(segments_.size())) * segmentWidth(), kHeight);
}

QSize SegmentedButtons::minimumSizeHint() const
{
    return QSize(static_cast<int>(segments_.size()) * 48, kHeight);
}

void SegmentedButtons::setLabelPixels(double pixels)
{
    if (pixels == labelPixels_)
        return;
    labelPixels_ = pixels;
    updateGeometry();
    update();
}

// Both edges are computed from the full width, so rounding leaves no gap or overlap: 100 px over
// three segments gives edges 0, 33, 66 and 100, the last segment being 34 wide.
QRect SegmentedButtons::segmentRect(int index) const
{
    if (index < 0 || index >= segments_.size())
        return {};
    const int n = static_cast<int>(segments_.size());
    const int left = width() * index / n;
    const int right = width() * (index + 1) / n;
    return QRect(left, 0, right - left, height());
}

int SegmentedButtons::segmentAt(const QPoint& point) const
{
    for (int i = 0; i < segments_.size(); ++i) {
        if (segmentRect(i).contains(point))
            return i;
    }
    return -1;
}

void SegmentedButtons::activate(int index)
{
    if (index < 0 || index >= segments_.size())
        return;
    focusIndex_ = index;
    const QList<int> before = selectedIndexes();
    if (mode_ == Mode::single) {
        setSelectedIndexes({index});
    } else {
        // With empty selection forbidden, the only selected segment stays on. The repaint is still
        // needed, as the focus may have moved here.
        if (selected_[index] && !emptyAllowed_ && before.size() == 1) {
            update();
            return;
        }
        selected_[index] = !selected_[index];
        update();
    }
    const QList<int> after = selectedIndexes();
    // Choosing the segment that is already current in single mode ends here, without a signal.
    if (after == before)
        return;
    emit selectionChanged(after);
    if (mode_ == Mode::single)
        emit currentChanged(currentIndex());
}

void SegmentedButtons::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = segmentAt(event->position().toPoint());
    update();
}

void SegmentedButtons::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position().toPoint());
    // A click counts only when press and release hit the same segment, so sliding off cancels it.
    // The test for index >= 0 keeps a release outside the row from matching the idle value -1.
    if (event->button() == Qt::LeftButton && index >= 0 && index == pressed_)
        activate(index);
    pressed_ = -1;
    update();
}

void SegmentedButtons::keyPressEvent(QKeyEvent* event)
{
    const int n = static_cast<int>(segments_.size());
    // Without segments the clamp below would get an upper bound of -1, under its lower bound.
    if (n == 0)
        return QWidget::keyPressEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    if (step != 0) {
        const int next = std::clamp(focusIndex_ + step, 0, n - 1);
        // In single mode moving also selects, and at either end activate() gets the current index
        // and emits nothing. In multiple mode only the focus moves.
        if (mode_ == Mode::single)
            activate(next);
        focusIndex_ = next;
        update();
        return;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate(focusIndex_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SegmentedButtons::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 px outline on whole pixels; at 40 px height the radius is
    // 19.5.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = outline.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(outline, radius, radius);

    painter.save();
    // The square segment fills are cut to the rounded ends. The outline is drawn after restore(),
    // since this clip would take away its outer half.
    painter.setClipPath(shape);
    painter.fillRect(rect(), style.surface);
    const QFont font = style.textFont(labelPixels_, 600);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < segments_.size(); ++i) {
        const QRect box = segmentRect(i);
        const bool on = selected_[i];
        if (on)
            painter.fillRect(box, style.primary);
        QColor ink = on ? style.onPrimary : style.title;
        if (!isEnabled())
            ink.setAlphaF(0.38f);
        if (i == pressed_) {
            QColor overlay = ink;
            overlay.setAlphaF(0.12f);
            painter.fillRect(box, overlay);
        }
        if (showsFocusRing(this) && i == focusIndex_) {
            QColor ring = on ? style.onPrimary : style.primary;
            ring.setAlphaF(0.6f);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(box).adjusted(4, 4, -4, -4), 14, 14);
        }
        const Segment& segment = segments_[i];
        const double iconWidth =
            segment.iconGlyph.isEmpty() ? 0 : kIconPixels + (segment.label.isEmpty() ? 0 : kIconGap);
        const double textWidth =
            std::min<double>(metrics.horizontalAdvance(segment.label), box.width() - 2 * kPaddingX - iconWidth);
        double x = box.x() + (box.width() - iconWidth - textWidth) / 2;
        painter.setPen(ink);
        if (!segment.iconGlyph.isEmpty()) {
            paintIconGlyph(painter, QRectF(x, 0, kIconPixels, height()), style.iconFont(kIconPixels),
                           segment.iconGlyph);
            x += iconWidth;
        }
        painter.setFont(font);
        // The extra pixel keeps rounding from eliding a label that just fits.
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(segment.label, Qt::ElideRight, textWidth + 1));
    }
    painter.setPen(QPen(style.fieldLine, 1));
    // Drawn after all the fills, which would otherwise cover the lines; starting at 1 puts them
    // only between segments.
    for (int i = 1; i < segments_.size(); ++i) {
        const double x = segmentRect(i).x() + 0.5;
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    painter.restore();
    painter.setPen(QPen(style.fieldLine, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace brivane
