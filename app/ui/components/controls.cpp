/*
 * Paints the shared controls by hand from the palette of the window they sit in, which is looked
 * up again at each paint. The size hints and the paint code repeat the same paddings, gaps and
 * icon widths, so a change to one has to be made in the other. Fills that change colour go through
 * a ColorTransition: a state or theme event sets its target, and paintEvent draws whatever value
 * it has reached. On top of the fill come the ink overlay and focus ring, then the text and icons.
 */
#include "app/ui/components/controls.h"

#include "app/ui/components/card_styles.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/icon_glyphs.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivane {

using namespace components;

namespace {

constexpr int kColorMs = 200;
// Shared by LinkText's size hints and its painting, which have to agree.
constexpr double kArrowGap = 8;

QPainterPath stadium(const QRectF& box)
{
    QPainterPath path;
    // Corners of half the height make both ends full semicircles, and a square box a circle.
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return path;
}

QPainterPath rounded(const QRectF& box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

double advance(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Paints one line cut with an ellipsis, vertically centred in `box`.
void paintElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align)
{
    painter.setFont(font);
    // The extra half pixel keeps rounding from cutting a label whose box is exactly as wide as its
    // text.
    painter.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width() + 0.5));
}

// Makes Return and Enter click the button. They are reported as handled even when the button is
// disabled, so the caller passes on just the other keys to the base class.
bool pressKey(QAbstractButton* button, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (button->isEnabled())
        button->click();
    return true;
}

} // namespace

// --- PillButton ---

PillColors pillButtonColors(const AppPalette& palette, bool enabled)
{
    if (enabled)
        return {palette.accent, palette.onPrimary};
    return {lerpColor(palette.accent, palette.background, 0.55), withAlpha(palette.onPrimary, 0.7)};
}

PillButton::PillButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , fill_(new ColorTransition(this, kColorMs))
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This first target is taken without animation, so a new button does not fade in from an unset
    // colour.
    restyle();
}

void PillButton::setLeadingIcon(char32_t glyph)
{
    leading_ = glyph;
    updateGeometry();
    update();
}

void PillButton::setTrailingIcon(char32_t glyph)
{
    trailing_ = glyph;
    updateGeometry();
    update();
}

void PillButton::setHeight(int height)
{
    height_ = height;
    // The shadow's corner radius is half of height_, so a new height has to reach the effect too.
    restyle();
    updateGeometry();
}

void PillButton::setShadow(bool shadow)
{
    shadow_ = shadow;
    restyle();
}

// Brings the fill target and the shadow in line with the current palette, enabled state, height
// and shadow flag. It may be called repeatedly: the effect is created once and then updated, and
// an unchanged fill target does nothing.
void PillButton::restyle()
{
    const QColor fill = pillButtonColors(appPaletteOf(this), isEnabled()).fill;
    fill_->setTarget(fill);
    if (shadow_) {
        if (!shadowEffect_) {
            shadowEffect_ = new SoftShadowEffect(this);
            setGraphicsEffect(shadowEffect_);
        }
        QColor color = fill;
        // While disabled the effect stays installed with a transparent colour, so enabling the
        // button again only has to change the colour.
        color.setAlphaF(isEnabled() ? 0.32f : 0.0f);
        shadowEffect_->setShadow(color, QPointF(0, 8), 18, height_ / 2.0);
    } else if (shadowEffect_) {
        // The widget owns its effect and deletes it here, so the pointer must be cleared or the
        // next restyle() would use a dead object.
        setGraphicsEffect(nullptr);
        shadowEffect_ = nullptr;
    }
}

QSize PillButton::sizeHint() const
{
    if (text().isEmpty() && leading_ && !trailing_)
        return QSize(height_, height_); // a round button of its icon
    // Padding of 24 on both sides, plus icon and gap: a label 80 wide with a leading icon gives 48
    // + 80 + 29 = 157.
    double width = 2 * 24 + advance(interfaceStyle(14.5, 600, {}).font(), text());
    if (leading_)
        width += 19 + 10;
    if (trailing_)
        width += 10 + 17;
    return QSize(static_cast<int>(std::ceil(width)), height_);
}

QSize PillButton::minimumSizeHint() const
{
    // Far below the hint, so a layout may squeeze the button down to a circle; the label is
    // shortened on the way.
    return QSize(height_, height_);
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QPainterPath shape = stadium(QRectF(rect()));
    painter.fillPath(shape, fill_->value());
    const QColor ink = pillButtonColors(palette, isEnabled()).label;
    paintInkOverlay(painter, shape, this, palette.onPrimary);
    paintFocusRing(painter, shape, this, palette.onPrimary);

    // The row is centred; the label gives way (ellipsis) when the button is narrow.
    const QFont label = interfaceStyle(14.5, 600, ink).font();
    const double gap = text().isEmpty() ? 0 : 10; // between an icon and the label
    const double icons = (leading_ ? 19 + gap : 0) + (trailing_ ? gap + 17 : 0);
    // Painting insists on 16 of padding, not the 24 of the size hint, so a squeezed button gives
    // up padding before it cuts the label. With an 80 wide label and a leading icon, a width of
    // 157 leaves room for 96 and the row starts at 24; a width of 120 leaves 59, the label is cut
    // and the row starts at 16.
    const double room = std::max(0.0, width() - 2 * 16.0 - icons);
    const double labelWidth = std::min(advance(label, text()), room);
    double x = (width() - labelWidth - icons) / 2;
    painter.setPen(ink);
    if (leading_) {
        paintIconGlyph(painter, QRectF(x, 0, 19, height()), iconFont(19), glyphText(leading_));
        x += 19 + gap;
    }
    paintElided(painter, QRectF(x, 0, labelWidth, height()), text(), label, Qt::AlignLeft);
    x += labelWidth;
    if (trailing_) {
        paintIconGlyph(painter, QRectF(x + gap, 0, 17, height()), iconFont(17), glyphText(trailing_));
    }
}

void PillButton::changeEvent(QEvent* event)
{
    // Under the theme's style sheet the button keeps the application palette, so a new theme
    // (or a first one, when the button joins a themed window) arrives as a style change.
    const QEvent::Type type = event->type();
    // Enabling or disabling changes both the fill and the shadow's alpha, so it counts as a
    // restyle as well.
    if (type == QEvent::PaletteChange || type == QEvent::EnabledChange || type == QEvent::StyleChange)
        restyle();
    QAbstractButton::changeEvent(event);
}

void PillButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressKey(this, event))
        QAbstractButton::keyPressEvent(event);
}

// --- LinkText ---

LinkText::LinkText(const QString& label, bool underline, QWidget* parent)
    : QAbstractButton(parent)
    , underline_(underline)
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize LinkText::sizeHint() const
{
    const double label = advance(interfaceStyle(14, 500, {}).font(), text());
    // Label, gap, 16 for the arrow and 4 spare. paintEvent subtracts the same amounts: a 60 wide
    // label asks for 88, and 88 - 4 - 8 - 16 leaves exactly 60.
    return QSize(static_cast<int>(std::ceil(label + kArrowGap + 16 + 4)), 28);
}

QSize LinkText::minimumSizeHint() const
{
    // Room for the arrow and its gap plus 24 for what remains of the label.
    return QSize(static_cast<int>(kArrowGap + 16 + 4 + 24), 28);
}

void LinkText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QPainterPath shape = rounded(QRectF(rect()), 8);
    paintInkOverlay(painter, shape, this, palette.accent);
    paintFocusRing(painter, shape, this, palette.control);
    QFont font = interfaceStyle(14, 500, palette.accent).font();
    font.setUnderline(underline_);
    // The label starts at the row's edge, so it lines up with the text above it.
    const double room = std::max(0.0, width() - 4.0 - kArrowGap - 16);
    // The arrow is placed after this width, so it follows the end of a short label and does not
    // stick to the right edge.
    const double labelWidth = std::min(advance(font, text()), room);
    painter.setPen(palette.accent);
    paintElided(painter, QRectF(0, 0, labelWidth, height()), text(), font, Qt::AlignLeft);
    paintIconGlyph(painter, QRectF(labelWidth + kArrowGap, 0, 16, height()), iconFont(16),
                   glyphText(icons::arrowRight));
}

// --- LinkRow ---

LinkRow::LinkRow(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , fill_(new ColorTransition(this, kColorMs))
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sets the resting colour at once, since the first target is not animated.
    fill_->setTarget(appPaletteOf(this).field);
}

QSize LinkRow::sizeHint() const
{
    const double label = advance(interfaceStyle(14.5, 500, {}).font(), text());
    // Margin, label, gap, arrow and margin, the same figures that paintEvent places them by.
    return QSize(static_cast<int>(std::ceil(16 + label + 12 + 17 + 16)), 48);
}

QSize LinkRow::minimumSizeHint() const
{
    return QSize(16 + 12 + 17 + 16, 48);
}

bool LinkRow::event(QEvent* event)
{
    // These events arrive because the constructor sets WA_Hover. They just retarget the fill and
    // still go on to the base class, which tracks the button's own state.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        const AppPalette& palette = appPaletteOf(this);
        fill_->setTarget(event->type() == QEvent::HoverEnter ? lerpColor(palette.field, palette.line, 0.6)
                                                             : palette.field);
    }
    return QAbstractButton::event(event);
}

void LinkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QPainterPath shape = rounded(QRectF(rect()), 12);
    painter.fillPath(shape, fill_->value());
    // Hover already shows in the fill, so the overlay is limited to presses; otherwise a hovered
    // row would be tinted twice.
    if (isDown())
        paintInkOverlay(painter, shape, this, palette.title);
    paintFocusRing(painter, shape, this, palette.control);
    painter.setPen(palette.title);
    const QRectF arrow(width() - 16 - 17, 0, 17, height());
    // The label runs from 16 to 12 short of the arrow. In a row 200 wide the arrow starts at 167,
    // which leaves the label 139.
    paintElided(painter, QRectF(16, 0, arrow.left() - 12 - 16, height()), text(),
                interfaceStyle(14.5, 500, palette.title).font(), Qt::AlignLeft);
    paintIconGlyph(painter, arrow, iconFont(17), glyphText(icons::arrowRight));
}

void LinkRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        fill_->setTarget(appPaletteOf(this).field);
    QAbstractButton::changeEvent(event);
}

// --- TintChip ---

TintChip::TintChip(const QString& label, AppTint tint, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , tint_(tint)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TintChip::setLabel(const QString& label)
{
    label_ = label;
    updateGeometry();
    update();
}

QSize TintChip::sizeHint() const
{
    // The 16 matches the 8 that paintEvent insets on each side; a change to one alone would cut
    // the label or loosen the chip.
    return QSize(static_cast<int>(std::ceil(advance(interfaceStyle(11.5, 500, {}).font(), label_) + 16)), 20);
}

QSize TintChip::minimumSizeHint() const
{
    return QSize(24, 20);
}

void TintChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TintSwatch& swatch = appPaletteOf(this).tint(tint_);
    painter.fillPath(stadium(QRectF(rect())), swatch.chip);
    painter.setPen(swatch.chipText);
    paintElided(painter, QRectF(rect()).adjusted(8, 0, -8, 0), label_, interfaceStyle(11.5, 500, {}).font(),
                Qt::AlignHCenter);
}

// --- HeaderIconButton ---

HeaderIconButton::HeaderIconButton(const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
{
    setToolTip(tooltip);
    // The button has no text, so the tooltip also gives screen readers its name.
    setAccessibleName(tooltip);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(40, 40);
}

void HeaderIconButton::setGlyph(char32_t glyph)
{
    glyph_ = glyph;
    // The size is fixed, so a new glyph needs a repaint but no new layout.
    update();
}

void HeaderIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    paintInkOverlay(painter, circle, this, palette.title);
    paintFocusRing(painter, circle, this, palette.control);
    painter.setPen(palette.title);
    paintIconGlyph(painter, rect(), iconFont(22), glyphText(glyph_));
}

} // namespace brivane
