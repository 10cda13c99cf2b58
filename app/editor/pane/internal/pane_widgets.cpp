/*
 * Draws the small widgets of the pane's controls and opens the menu of a button. Theme colours are
 * looked up while painting, so a repaint picks up a new theme. Two things are held instead: the
 * label's style, which its owner sets, and the pill's shadow, which lives in an effect that
 * restyle() has to refresh. The menu helper is a child of its button and builds a new menu for
 * each opening.
 */
#include "app/editor/pane/internal/pane_widgets.h"

#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"
#include "platform/widgets/widget_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brivane::pane {

namespace {

constexpr double kPillRadius = 24;

} // namespace

// --- GlyphButton ---

GlyphButton::GlyphButton(char32_t glyph, int glyphPixels, int diameter, QWidget* parent)
    : QAbstractButton(parent)
    , glyph_(glyph)
    , glyphPixels_(glyphPixels)
    , diameter_(diameter)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Focus comes with Tab only, so a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlyphButton::setGlyph(char32_t glyph)
{
    glyph_ = glyph;
    update();
}

void GlyphButton::setGlyphColor(std::optional<QColor> color)
{
    color_ = std::move(color);
    update();
}

void GlyphButton::setLabel(const QString& label)
{
    setToolTip(label);
    setAccessibleName(label);
}

// paintEvent() takes the hover state from underMouse(), so entering and leaving only have to ask
// for a repaint.
void GlyphButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    const AppColorScheme& scheme = appThemeOrLight(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_.value_or(scheme.onSurfaceVariant);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isEnabled() && (isDown() || underMouse())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.onSurface, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(circle);
    }
    if (showsFocusRing(this)) {
        painter.setPen(QPen(scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // This circle lies 2 pixels inside the widget, so the 2 pixel pen covers 1 to 3 pixels
        // from the edge and is not cut off.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    painter.setFont(fontWithPixelSize(fonts::lucide, glyphPixels_));
    painter.setPen(isEnabled() ? color : withAlpha(color, 0.38));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, glyphText(glyph_));
}

// --- ScaledDownLabel ---

ScaledDownLabel::ScaledDownLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ScaledDownLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ScaledDownLabel::setTextStyle(const TextStyle& style)
{
    if (style == style_)
        return;
    style_ = style;
    updateGeometry();
    update();
}

double ScaledDownLabel::naturalWidth() const
{
    return QFontMetricsF(style_.font()).horizontalAdvance(text_);
}

// A 60 pixel text in a 48 pixel widget gives 0.8. Shorter text stays at 1 and is never enlarged;
// empty text has width 0 and also gives 1.
double ScaledDownLabel::shownScale() const
{
    const double natural = naturalWidth();
    return natural > width() && natural > 0 ? width() / natural : 1.0;
}

// Rounded up, so that a widget given exactly this width draws the text at full size.
QSize ScaledDownLabel::sizeHint() const
{
    return {static_cast<int>(std::ceil(naturalWidth())), static_cast<int>(std::ceil(style_.lineSpacing()))};
}

void ScaledDownLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = shownScale();
    const double natural = naturalWidth();
    // Centred both ways, the whole line scaled about the centre.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    const double lineHeight = style_.lineSpacing();
    painter.setFont(style_.font());
    painter.setPen(style_.color.isValid() ? style_.color : palette().color(QPalette::WindowText));
    painter.drawText(QRectF(-natural / 2, -lineHeight / 2, natural + 1, lineHeight),
                     Qt::AlignCenter | Qt::TextSingleLine, text_);
}

// --- SeparatorLine ---

SeparatorLine::SeparatorLine(Qt::Orientation orientation, int length, QWidget* parent)
    : QWidget(parent)
{
    if (orientation == Qt::Vertical)
        setFixedSize(1, length);
    else
        setFixedSize(length, 1);
}

void SeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), appThemeOrLight(this).scheme.outlineVariant);
}

// --- PillSurface ---

PillSurface::PillSurface(QWidget* parent)
    : QWidget(parent)
    , shadow_(new components::SoftShadowEffect(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setGraphicsEffect(shadow_);
    // It may shrink below its wish: the page position text then ends in an ellipsis.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    restyle();
}

void PillSurface::restyle()
{
    const auto shadows = cardShadows(this);
    shadow_->setShadows({shadows.begin(), shadows.end()}, kPillRadius);
}

void PillSurface::showEvent(QShowEvent* event)
{
    // The shadow set in the constructor came from the theme found then; it is taken again in case
    // that has changed by the time the pill appears.
    restyle();
    QWidget::showEvent(event);
}

void PillSurface::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
    QWidget::changeEvent(event);
}

void PillSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appThemeOrLight(this).scheme.surfaceContainerLowest);
    const QRectF box(rect());
    // A pill 40 high gets radius 20, half its height; from a height of 48 up the radius stays at
    // 24.
    const double radius = std::min(kPillRadius, box.height() / 2);
    painter.drawRoundedRect(box, radius, radius);
}

// --- MenuOnPress ---

MenuOnPress::MenuOnPress(QAbstractButton* button, std::function<void(QMenu&)>* fill)
    : QObject(button)
    , button_(button)
    , fill_(fill)
{
    connect(button, &QAbstractButton::clicked, this, [this] { open(); });
}

QMenu* MenuOnPress::shown() const
{
    return menu_.data();
}

void MenuOnPress::open()
{
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(button_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The pointer leads to the owner's function, which is read at each opening and may be empty;
    // the menu then gets no entries. The function object must outlive this helper.
    if (*fill_)
        (*fill_)(*menu);
    menu_ = menu;
    if (menu->isEmpty()) {
        // This menu was never shown, so it will not be closed and WA_DeleteOnClose would not
        // remove it.
        menu->deleteLater();
        return;
    }
    // popup() returns at once, so the menu is still open when this method ends; shown() finds it
    // through the QPointer, which turns null once the menu is deleted.
    menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
}

} // namespace brivane::pane
