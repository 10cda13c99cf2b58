/*
 * Sizes, hit-tests and paints the button from one inset rectangle, so a change to the shadow
 * margin moves all three together. The base class holds the label and the pressed state; an empty
 * label selects the round form, any other text the wide one. sizeHint and paintEvent each add up
 * padding, icon, gap and text from the same constants and font, and the two sums must stay in step
 * or the label is elided at its preferred size.
 */
#include "platform/widgets/floating_action_button.h"

#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivane {

namespace {

constexpr int kSize = 56;
constexpr int kExtendedPadding = 26;
constexpr double kIconPixels = 24;
constexpr double kLabelPixels = 15.5;
constexpr int kIconGap = 12;

} // namespace

FloatingActionButton::FloatingActionButton(const QString& iconGlyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(iconGlyph)
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Hover makes Qt repaint on enter and leave, which the underMouse tests in paintEvent rely on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FloatingActionButton::setIconGlyph(const QString& glyph)
{
    glyph_ = glyph;
    update();
}

QSize FloatingActionButton::sizeHint() const
{
    int width = kSize;
    if (isExtended()) {
        const QFontMetricsF metrics(widgetStyleOf(this).textFont(kLabelPixels, 600));
        // Rounded up so that a fractional text advance is never cut. With an icon and a label 60
        // wide this gives 52 + 60 + 36 = 148, and the widget becomes 164 by 72 with its margins.
        width = static_cast<int>(std::ceil(2 * kExtendedPadding + metrics.horizontalAdvance(text()) +
                                           (glyph_.isEmpty() ? 0 : kIconPixels + kIconGap)));
        width = std::max(width, 80);
    }
    return QSize(width + 2 * kShadowMargin, kSize + 2 * kShadowMargin);
}

QRect FloatingActionButton::buttonRect() const
{
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

bool FloatingActionButton::hitButton(const QPoint& pos) const
{
    // Tests the rounded outline, so the cut-off corners ignore clicks just as the shadow margin
    // does.
    const QRectF box = buttonRect();
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return shape.contains(pos);
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    const QRectF box = buttonRect();
    const double radius = box.height() / 2;
    // Elevation 4 at rest, 6 while hovered or pressed.
    const bool raised = isDown() || underMouse();
    QColor shadow = style.shadow;
    shadow.setAlphaF(style.dark ? 0.45f : 0.22f);
    paintSoftShadow(painter, box, radius, shadow, QPointF(0, raised ? 4 : 3), raised ? 12 : 8);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? style.fab : style.controlMuted);
    painter.drawRoundedRect(box, radius, radius);
    if (isDown() || underMouse() || showsFocusRing(this)) {
        QColor overlay = style.onFab;
        // A press wins over hover and focus, which share the weaker tint.
        overlay.setAlphaF(isDown() ? 0.14f : 0.08f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (showsFocusRing(this)) {
        QColor ring = style.onFab;
        ring.setAlphaF(0.7f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 3 as the rectangle, keeping the ring parallel to the
        // button's edge.
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }

    painter.setPen(style.onFab);
    if (!isExtended()) {
        paintIconGlyph(painter, box, style.iconFont(kIconPixels), glyph_);
        return;
    }
    const QFont font = style.textFont(kLabelPixels, 600);
    const QFontMetricsF metrics(font);
    const double iconWidth = glyph_.isEmpty() ? 0 : kIconPixels + kIconGap;
    // The text gets its full advance or what the padding and icon leave, whichever is less, so a
    // button squeezed below its hint shortens the label.
    const double textWidth =
        std::min(metrics.horizontalAdvance(text()), box.width() - 2 * kExtendedPadding - iconWidth);
    double x = box.x() + (box.width() - iconWidth - textWidth) / 2;
    if (!glyph_.isEmpty()) {
        paintIconGlyph(painter, QRectF(x, box.y(), kIconPixels, box.height()), style.iconFont(kIconPixels), glyph_);
        x += iconWidth;
    }
    painter.setFont(font);
    // The extra pixel keeps rounding from eliding a label that just fits.
    painter.drawText(QRectF(x, box.y(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

} // namespace brivane
