/*
 * Draws the toolbar's buttons, swatch and toast by hand, looking up the theme again at each paint
 * instead of storing colours. Icons travel as closures: a factory captures the glyph or tool, and
 * ToolButton later calls the closure in a scaled coordinate system, passing itself so that the
 * closure can read the theme and the checked state. The setters store a value, ask for a new
 * layout where the size hint depends on it, and schedule a repaint. The two animations write one
 * member per tick, which the next paint turns into a scale or into an opacity and offset. The size
 * hints and the paint code share the same paddings and must change together.
 */
#include "app/ink/toolbar/toolbar_widgets.h"

#include "app/ink/layers/canvas_painters.h"
#include "app/l10n/app_texts_scope.h"
#include "app/ui/art/easing.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"
#include "app/ui/theme/text_styles.h"
#include "platform/widgets/widget_style.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace brivane {

namespace {

constexpr double kSelectedScale = 1.12;
constexpr int kScaleMs = 160;
constexpr int kToastFadeMs = 180;
constexpr double kToastSlide = 6;
constexpr double kToastRadius = 24;
constexpr double kToastPaddingX = 20;
constexpr double kToastPaddingY = 10;
constexpr double kToastShadowMargin = 20; // room for the card shadows around the box
constexpr double kToolButtonRadius = 14;
constexpr int kToolButtonPadding = 6;
constexpr double kGlyphOutline = 1.2; // the ring outside a glyph in a tool's own colour, in pixels

// Replaces the top byte with full alpha and keeps the lower 24 bits, so 0x80112233 becomes
// 0xFF112233. A stored colour with zero alpha therefore still paints solid.
QColor opaque(qint64 argb)
{
    return QColor::fromRgba(static_cast<QRgb>((argb & 0xFFFFFF) | 0xFF000000));
}

// The 2 px pen is centred on its path, so the path is moved in by 1 px to keep the ring's outer
// edge on the box instead of outside it.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& box, double radius)
{
    if (!showsFocusRing(widget))
        return;
    QColor ring = appThemeOrLight(widget).scheme.primary;
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
}

// Whether the widget an icon is painted for is a selected (checked) button.
bool isSelectedButton(const QWidget* context)
{
    // The cast gives null for a null context and for a widget that is no button; both count as not
    // selected.
    const auto* button = qobject_cast<const QAbstractButton*>(context);
    return button && button->isChecked();
}

// The hover and press veil of tappable shapes.
void paintStateLayer(QPainter& painter, const QAbstractButton* button, const QRectF& box, double radius)
{
    // A disabled button gets no veil, even under the mouse. When a button is both hovered and
    // pressed, the stronger 0.12 of the press wins over 0.08.
    if (!button->isEnabled() || !(button->isDown() || button->underMouse()))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(appThemeOrLight(button).scheme.onSurface, button->isDown() ? 0.12 : 0.08));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace

void paintCardShadows(QPainter& painter, const QRectF& rect, double radius, const QWidget* context)
{
    // Call this before filling the rectangle itself: the shadows are meant to lie under it, and
    // later painting covers them.
    for (const BoxShadow& shadow : cardShadows(context))
        paintSoftShadow(painter, rect, radius, shadow.color, shadow.offset, shadow.blur);
}

QColor toolButtonFill(const AppColorScheme& scheme, bool selected)
{
    return selected ? scheme.secondaryContainer : scheme.surfaceContainerLowest;
}

std::optional<QColor> toolColorOutline(const AppColorScheme& scheme, const QColor& color, bool selected)
{
    // The fill depends on the selection, so one and the same colour may need a ring in one state
    // and none in the other.
    return inkOutlineFor(color, toolButtonFill(scheme, selected), scheme.onSurface);
}

IconPainter glyphIconPainter(MaterialGlyph glyph, std::function<QColor(const QWidget*)> color)
{
    // The colour callback runs at paint time with the painted widget, so an icon follows a theme
    // change without being built again.
    return [glyph, color = std::move(color)](QPainter& painter, const QRectF& square, const QWidget* context) {
        const AppColorScheme& scheme = appThemeOrLight(context).scheme;
        const QFont font = materialIconFont(square.height(), glyph.outlined);
        const QString text = materialGlyphText(glyph);
        const QColor ink = color ? color(context) : scheme.onSurfaceVariant;
        // Only a colour from the callback is tested against the fill; the default theme colour is
        // never ringed.
        const std::optional<QColor> outline =
            color ? toolColorOutline(scheme, ink, isSelectedButton(context)) : std::nullopt;
        painter.save();
        // The common case draws plain text. The path below is needed only when a ring must follow
        // the glyph's edge.
        if (!outline) {
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(square, Qt::AlignCenter, text);
            painter.restore();
            return;
        }
        // The glyph as a shape, placed as drawText centres it: its ring outside, then the glyph.
        const QFontMetricsF metrics(font);
        // addText wants the left end of the baseline, not a box to centre in, so the centring is
        // worked out here. With a 28 px square, a font height of 30 and an ascent of 26, the
        // baseline lies (28 - 30) / 2 + 26 = 25 px below the top.
        const QPointF baseline(square.center().x() - metrics.horizontalAdvance(text) / 2,
                               square.top() + (square.height() - metrics.height()) / 2 + metrics.ascent());
        QPainterPath shape;
        shape.addText(baseline, font, text);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke straddles the path, so the pen is twice the ring: 2.4 px, of which 1.2 px falls
        // outside. The fill must come afterwards to cover the inner half, or the glyph would look
        // thinner.
        painter.strokePath(shape, QPen(*outline, kGlyphOutline * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(shape, ink);
        painter.restore();
    };
}

IconPainter toolIconPainter(InkTool tool, InkPenType penType, std::optional<qint64> color)
{
    // Everything is captured by value, so the painter may outlive the caller's variables; a
    // changed tool colour needs a new painter.
    return [tool, penType, color](QPainter& painter, const QRectF& square, const QWidget* context) {
        const AppColorScheme& scheme = appThemeOrLight(context).scheme;
        const QColor ink = color ? opaque(*color) : scheme.onSurfaceVariant;
        const std::optional<QColor> outline =
            color ? toolColorOutline(scheme, ink, isSelectedButton(context)) : std::nullopt;
        paintToolIcon(painter, square, tool, penType, ink, scheme.onSurface, scheme.surfaceContainerLowest, outline);
    };
}

// ---- ToolButton

ToolButton::ToolButton(QWidget* parent)
    : QAbstractButton(parent)
    , scaleAnimation_(new QVariantAnimation(this))
{
    // Checkable only so that isChecked can hold the selection. The class overrides nextCheckState
    // to do nothing, so a click emits its signal without toggling, and the state changes through
    // setSelected.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    scaleAnimation_->setDuration(kScaleMs);
    scaleAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // A tick only repaints. The size hint reserves room for the full selected scale, so the
    // growing icon needs no new layout.
    connect(scaleAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
}

void ToolButton::setIcon(IconPainter icon, double size)
{
    icon_ = std::move(icon);
    // Only the size enters the size hint; a new painter of the same size just needs a repaint.
    if (size != iconSize_) {
        iconSize_ = size;
        updateGeometry();
    }
    update();
}

void ToolButton::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);
    updateGeometry();
}

void ToolButton::setSelected(bool selected)
{
    const bool changed = selected != isChecked();
    setChecked(selected);
    const double target = selected ? kSelectedScale : 1.0;
    // Returns only when state, scale and animation have all settled on the target. A call that
    // finds the animation running goes on and starts it again from the scale reached so far.
    if (!changed && scaleAnimation_->state() != QAbstractAnimation::Running && scale_ == target)
        return;
    scaleAnimation_->stop();
    // Nobody would see a hidden button animate, so it takes the final scale at once and is right
    // when first shown.
    if (!isVisible()) {
        scale_ = target;
        update();
        return;
    }
    // Starting from the current scale avoids a jump when the selection flips midway: a button
    // deselected at 1.06 shrinks from 1.06 to 1.0, not from 1.12.
    scaleAnimation_->setStartValue(scale_);
    scaleAnimation_->setEndValue(target);
    scaleAnimation_->start();
}

void ToolButton::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    updateGeometry();
    update();
}

namespace {

QFont captionFont(const QWidget* widget, bool selected)
{
    return appThemeOrLight(widget).text.labelSmall.withWeight(selected ? 800 : 600).font();
}

} // namespace

QSize ToolButton::sizeHint() const
{
    // Room for the icon at its largest: 28 px gives ceil(31.36) = 32. paintEvent repeats this
    // formula to place the icon and the caption, so keep both the same.
    const double iconBox = std::ceil(iconSize_ * kSelectedScale);
    // The caption plays no part here: with the default icon the height is 32 + 12 + 4 = 48.
    if (compact_)
        return QSize(44, static_cast<int>(iconBox) + 2 * kToolButtonPadding + 4);
    // Measured at the selected weight, so selecting never reflows the row.
    const QFontMetricsF metrics(captionFont(this, true));
    // The caption wraps at spaces, so the widest single word sets the width, not the whole text. A
    // widest word of 61.3 px gives 62 + 12 = 74, and paintEvent then has 70 px for each line;
    // short words fall back to 64.
    double widest = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int width = std::max(64, static_cast<int>(std::ceil(widest)) + 2 * kToolButtonPadding);
    // Two lines are reserved even for a caption of one word, so buttons with the same icon size
    // and font get the same height. With a line spacing of 14 that is 32 + 2 + 28 + 12 = 74.
    const int height = static_cast<int>(iconBox + 2 + 2 * metrics.lineSpacing()) + 2 * kToolButtonPadding;
    return QSize(width, height);
}

void ToolButton::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = appThemeOrLight(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toolButtonFill(theme.scheme, true));
        painter.drawRoundedRect(box, kToolButtonRadius, kToolButtonRadius);
    }
    paintStateLayer(painter, this, box, kToolButtonRadius);
    paintFocusRing(painter, this, box, kToolButtonRadius);

    const double iconBox = std::ceil(iconSize_ * kSelectedScale);
    // Compact buttons centre the icon in their height; the others pin it near the top, where its
    // reserved box leaves the space below to the caption.
    const QPointF iconCentre(width() / 2.0, compact_ ? height() / 2.0 : kToolButtonPadding + iconBox / 2);
    if (icon_) {
        painter.save();
        // The origin moves to the icon's centre and the square is laid around it, so scaling grows
        // the icon evenly on all sides instead of away from a corner.
        painter.translate(iconCentre);
        painter.scale(scale_, scale_);
        icon_(painter, QRectF(-iconSize_ / 2, -iconSize_ / 2, iconSize_, iconSize_), this);
        painter.restore();
    }
    if (compact_ || text().isEmpty())
        return;
    const bool selected = isChecked();
    const QFont font = captionFont(this, selected);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(selected ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
    // At most two lines: the box holds exactly two.
    const QRectF captionBox(2, kToolButtonPadding + iconBox + 2, width() - 4, 2 * metrics.lineSpacing());
    // A caption that wraps to a third line is cut off here instead of running over the button's
    // lower edge.
    painter.setClipRect(captionBox);
    painter.drawText(captionBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

// ---- ToolbarIconButton

ToolbarIconButton::ToolbarIconButton(MaterialGlyph glyph, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ToolbarIconButton::setGlyph(MaterialGlyph glyph, double pixels)
{
    glyph_ = glyph;
    pixels_ = pixels;
    updateGeometry();
    update();
}

void ToolbarIconButton::setSelectedGlyph(std::optional<MaterialGlyph> glyph)
{
    selectedGlyph_ = glyph;
    // Without a selected glyph the button stops being checkable and paints as unselected, until
    // setSelected makes it checkable again.
    setCheckable(glyph.has_value());
    update();
}

void ToolbarIconButton::setSelected(bool selected)
{
    // setChecked has no effect on a button that is not checkable, so this has to come first. It
    // lets a button be selected without a glyph of its own for that state.
    setCheckable(true);
    setChecked(selected);
    update();
}

void ToolbarIconButton::setLabel(const QString& label, std::optional<QFont> font)
{
    // The fit control sets its zoom text on every pan step; only a new text needs a new layout.
    if (label == text() && font == font_)
        return;
    setText(label);
    font_ = std::move(font);
    updateGeometry();
    update();
}

QFont ToolbarIconButton::labelFont() const
{
    // The theme's font is looked up on each call, so a label without its own font follows the
    // theme.
    return font_ ? *font_ : appThemeOrLight(this).text.labelLarge.font();
}

QSize ToolbarIconButton::sizeHint() const
{
    if (text().isEmpty())
        return {40, 40};
    const double textWidth = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // Left margin, glyph, gap, text, right margin. A 40 px text with a 24 px glyph gives 12 + 24 +
    // 8 + 40 + 14 = 98. paintEvent keeps just 10 px free on the right, so the text gets 44 px and
    // rounding cannot clip it.
    return QSize(static_cast<int>(std::ceil(12 + pixels_ + 8 + textWidth + 14)), 40);
}

void ToolbarIconButton::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = box.height() / 2;
    paintStateLayer(painter, this, box, radius);
    paintFocusRing(painter, this, box, radius);
    // Set after the veil and the focus ring, so it fades the glyph and the label drawn below.
    if (!isEnabled())
        painter.setOpacity(0.38);

    const bool selected = isCheckable() && isChecked();
    // A selected button without a selected glyph keeps its normal one and shows the state by
    // colour alone.
    const MaterialGlyph glyph = selected && selectedGlyph_ ? *selectedGlyph_ : glyph_;
    const QColor iconColor = selected ? scheme.primary : scheme.onSurfaceVariant;
    // Alone, the glyph is centred: (40 - 24) / 2 = 8. With a label it starts at the fixed margin
    // that sizeHint counts.
    const double iconLeft = text().isEmpty() ? (width() - pixels_) / 2 : 12;
    painter.setFont(materialIconFont(pixels_, glyph.outlined));
    painter.setPen(iconColor);
    painter.drawText(QRectF(iconLeft, (height() - pixels_) / 2, pixels_, pixels_), Qt::AlignCenter,
                     materialGlyphText(glyph));
    if (text().isEmpty())
        return;
    painter.setFont(labelFont());
    painter.setPen(scheme.onSurface);
    const QRectF textBox(iconLeft + pixels_ + 8, 0, width() - iconLeft - pixels_ - 8 - 10, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- ToolbarSwatch

ToolbarSwatch::ToolbarSwatch(const QString& label, qint64 color, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(36, 36);
}

void ToolbarSwatch::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

void ToolbarSwatch::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    // Half the width as radius turns the square into a circle, so veil and focus ring are round
    // like the swatch.
    paintStateLayer(painter, this, whole, whole.width() / 2);
    paintFocusRing(painter, this, whole, whole.width() / 2);
    const QPointF centre = whole.center();
    // The ring is a full disc with a smaller one on top, so the swatch stays 24 px wide in both
    // states while the colour's radius goes from 11 to 9 when selected.
    const double border = isChecked() ? 3 : 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? scheme.primary : scheme.outline);
    painter.drawEllipse(centre, 12, 12);
    painter.setBrush(opaque(color_));
    painter.drawEllipse(centre, 12 - border, 12 - border);
}

// ---- ToolToast

ToolToast::ToolToast(QWidget* parent)
    : QWidget(parent)
    , appear_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Leaves the corners and the shadow margin see-through, so only the box and its shadows show.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    appear_->setEasingCurve(kEaseOutCubic.easingCurve());
    appear_->setDuration(kToastFadeMs);
    appear_->setStartValue(0.0);
    appear_->setEndValue(1.0);
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = value.toDouble();
        update();
    });
}

void ToolToast::setContent(const QString& title, bool hint)
{
    // Compared before the title is overwritten. A change of the hint alone repaints the toast
    // without replaying its entrance.
    const bool restart = title != title_;
    title_ = title;
    hint_ = hint;
    updateGeometry();
    if (restart) {
        appear_->stop();
        // Starts invisible, so a paint before the first tick cannot flash the new title at full
        // opacity.
        value_ = 0;
        appear_->start();
    }
    update();
}

QString ToolToast::hintText() const
{
    // Without texts in scope the hint is empty; sizeHint still keeps its line while the hint is
    // on.
    const AppLocalizations* texts = findAppTexts(this);
    return texts ? texts->inkTapAgainForOptions() : QString();
}

QFont ToolToast::titleFont() const
{
    return appThemeOrLight(this).text.labelLarge.withWeight(700).font();
}

QFont ToolToast::hintFont() const
{
    return appThemeOrLight(this).text.labelSmall.font();
}

// The shadow margin is added on both sides but only below in height; above, there is just the room
// for the slide. A 100 px title wider than its hint gives 100 + 40 + 40 = 180, and line heights of
// 20 and 16 give 20 + 2 + 16 + 20 + 6 + 20 = 84.
QSize ToolToast::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF hint(hintFont());
    double width = title.horizontalAdvance(title_);
    double height = title.lineSpacing();
    if (hint_) {
        width = std::max(width, hint.horizontalAdvance(hintText()));
        height += 2 + hint.lineSpacing();
    }
    return QSize(static_cast<int>(std::ceil(width + 2 * kToastPaddingX + 2 * kToastShadowMargin)),
                 static_cast<int>(std::ceil(height + 2 * kToastPaddingY + kToastSlide + kToastShadowMargin)));
}

void ToolToast::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    const QSize hint = sizeHint();
    // Takes the margins off the size hint again to find the box: 180 by 84 gives 140 by 58. A
    // widget narrower than that limits the box to its own width.
    const double boxWidth = std::min<double>(hint.width() - 2 * kToastShadowMargin, width());
    const double boxHeight = hint.height() - kToastSlide - kToastShadowMargin;
    const QRectF box((width() - boxWidth) / 2, kToastSlide, boxWidth, boxHeight);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(value_);
    // At 0 the box is lifted by 6 px and touches the widget's top edge; at 1 it rests 6 px lower.
    // The offset of the box above leaves exactly this room, so the slide is not clipped.
    painter.translate(0, (1 - value_) * -kToastSlide);
    paintCardShadows(painter, box, kToastRadius, this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.inverseSurface);
    painter.drawRoundedRect(box, kToastRadius, kToastRadius);

    const QColor titleColor = scheme.onInverseSurface;
    const QFont title = titleFont();
    const double titleHeight = QFontMetricsF(title).lineSpacing();
    const QRectF content = box.adjusted(kToastPaddingX, kToastPaddingY, -kToastPaddingX, -kToastPaddingY);
    painter.setFont(title);
    painter.setPen(titleColor);
    painter.drawText(QRectF(content.left(), content.top(), content.width(), titleHeight), Qt::AlignCenter, title_);
    if (!hint_)
        return;
    painter.setFont(hintFont());
    painter.setPen(withAlpha(titleColor, 0.75));
    // The 2 px gap is the one sizeHint adds between the two lines; change both together.
    painter.drawText(
        QRectF(content.left(), content.top() + titleHeight + 2, content.width(), content.height() - titleHeight - 2),
        Qt::AlignHCenter | Qt::AlignTop, hintText());
}

} // namespace brivane
