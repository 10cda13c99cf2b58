/*
 * Sizes and paints a rounded push button in three kinds, with an optional icon glyph before its
 * label. The kind decides padding, height and default colours, and the setters store a value and
 * then ask for a repaint, and for a new layout where the size depends on it. The size hint and the
 * painting share the same font, padding and icon measures, so a change to one has to keep the
 * other in step.
 */
#include "platform/widgets/themed_button.h"

#include "platform/widgets/icon_glyphs.h"
#include "platform/widgets/widget_style.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace brivane {

namespace {

constexpr double kLabelPixels = 14.5;
// The size hint reserves this width plus the gap, and the painter moves the label along by the
// same sum.
constexpr double kIconPixels = 18;
constexpr int kIconGap = 8;

// This is the space on one side; sizeHint() counts it twice.
int horizontalPadding(ThemedButton::Kind kind)
{
    switch (kind) {
    case ThemedButton::Kind::filled:
        return 22;
    case ThemedButton::Kind::outlined:
        return 18;
    case ThemedButton::Kind::text:
        break;
    }
    return 12;
}

int buttonHeight(ThemedButton::Kind kind)
{
    switch (kind) {
    case ThemedButton::Kind::filled:
        return 46;
    case ThemedButton::Kind::outlined:
        return 44;
    case ThemedButton::Kind::text:
        break;
    }
    return 40;
}

} // namespace

ThemedButton::ThemedButton(const QString& text, Kind kind, QWidget* parent)
    : QPushButton(text, parent)
    , kind_(kind)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse() test
    // in paintEvent() needs to show up at once.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void ThemedButton::setKind(Kind kind)
{
    kind_ = kind;
    // Padding and height depend on the kind, so layouts have to ask for the size hint again; a
    // repaint alone would keep the old size.
    updateGeometry();
    update();
}

void ThemedButton::setIconGlyph(const QString& glyph)
{
    glyph_ = glyph;
    updateGeometry();
    update();
}

// Used only by the filled kind; no value means the style's primary colour. The size does not
// depend on it, so a repaint is enough.
void ThemedButton::setFillColor(std::optional<QColor> color)
{
    fillColor_ = color;
    update();
}

void ThemedButton::setLabelColor(std::optional<QColor> color)
{
    labelColor_ = color;
    update();
}

QFont ThemedButton::labelFont() const
{
    QFont font = widgetStyleOf(this).textFont(kLabelPixels, 600);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    return font;
}

QSize ThemedButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    double width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding(kind_);
    if (!glyph_.isEmpty())
        width += kIconPixels + kIconGap;
    // Rounded up so that the label is not cut by a fraction of a pixel. A filled button with an
    // icon and a label 60.3 wide needs 60.3 + 44 + 26 = 130.3 and gets 131; very short labels get
    // 64.
    return QSize(std::max(64, static_cast<int>(std::ceil(width))), buttonHeight(kind_));
}

QSize ThemedButton::minimumSizeHint() const
{
    // Keeps layouts from squeezing the button below its whole label.
    return sizeHint();
}

void ThemedButton::paintEvent(QPaintEvent*)
{
    const WidgetStyle& style = widgetStyleOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // widget. At a height of 46 the box is 45 high and the radius 22.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;

    QColor fill = Qt::transparent;
    QColor label = style.accent;
    if (kind_ == Kind::filled) {
        fill = fillColor_.value_or(style.primary);
        label = style.onPrimary;
    } else if (kind_ == Kind::outlined) {
        fill = style.surface;
        label = style.title;
    }
    // Comes after the colours of the kind, to replace them, and before the disabled case, so that
    // a custom label colour fades too.
    if (labelColor_)
        label = *labelColor_;
    if (!isEnabled()) {
        label.setAlphaF(0.38f);
        if (kind_ == Kind::filled) {
            fill = style.title;
            fill.setAlphaF(0.12f);
        }
    }

    painter.setPen(kind_ == Kind::outlined ? QPen(style.fieldLine, 1) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);

    // State layer: the label colour over the fill, stronger while pressed.
    if (isEnabled() && (isDown() || underMouse() || showsFocusRing(this))) {
        QColor overlay = label;
        overlay.setAlphaF(isDown() ? 0.14f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (showsFocusRing(this)) {
        QColor ring = kind_ == Kind::filled ? style.primary : label;
        ring.setAlphaF(0.55f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // One pixel further in, the two-pixel pen reaches from the edge of the box inwards and is
        // not clipped; the smaller radius keeps the curves parallel.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text());
    const double contentWidth = textWidth + (glyph_.isEmpty() ? 0 : kIconPixels + kIconGap);
    // Centres icon and label together but never starts inside the padding. Filled, with content
    // 100 wide, a width of 200 gives 50, while 130 would give 15 and so gets 22.
    double x = std::max<double>(horizontalPadding(kind_), (width() - contentWidth) / 2);
    painter.setPen(label);
    if (!glyph_.isEmpty()) {
        paintIconGlyph(painter, QRectF(x, 0, kIconPixels, height()), style.iconFont(kIconPixels), glyph_);
        x += kIconPixels + kIconGap;
    }
    painter.setFont(font);
    // The extra pixel keeps rounding from eliding a label that fits exactly at the hinted width.
    const QRectF textBox(x, 0, width() - x - horizontalPadding(kind_) + 1, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, textBox.width()));
}

} // namespace brivane
