/*
 * Paints the players' round buttons by hand instead of through the widget style. Each paintEvent
 * takes its ink from the theme, lays the hover or press tint under the content and then draws its
 * text or icon. The tint helper changes the painter's pen and brush, so callers set their own
 * after it.
 */
#include "app/lectures/player/player_controls.h"

#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/icon_glyphs.h"

#include <QPainter>

namespace brivane {

namespace {

constexpr char32_t kRotateCcw = icons::rotateCcw;
constexpr char32_t kRotateCw = icons::rotateCw;
constexpr char32_t kSquareArrowOutUpRight = icons::maximize2;

QFont uiFont(const QWidget* context, double size, int weight)
{
    return appThemeOrLight(context).text.labelLarge.withSize(size).withWeight(weight).font();
}

// Hover and press tint the circle the way the toolkit's icon buttons do.
void paintStateLayer(QPainter& p, const QToolButton* button, const QRectF& circle, const QColor& ink)
{
    // Pressed wins over hovered, as a pressed button is usually also under the mouse.
    const double opacity = button->isDown() ? 0.12 : button->underMouse() ? 0.08 : 0;
    if (opacity <= 0)
        return;
    QColor layer = ink;
    // Replaces the ink's own alpha, so the tint has the same strength on a faded ink.
    layer.setAlphaF(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(layer);
    p.drawEllipse(circle);
}

QColor inkOf(const QToolButton* button)
{
    const AppTheme& theme = appThemeOrLight(button);
    QColor ink = theme.scheme.onSurface;
    // A disabled button keeps its colour and fades to 38%.
    if (!button->isEnabled())
        ink.setAlphaF(0.38);
    return ink;
}

QRectF centredSquare(const QRect& area, double side)
{
    return QRectF(area.center().x() + 0.5 - side / 2, area.center().y() + 0.5 - side / 2, side, side);
}

} // namespace

PlaybackSpeedChip::PlaybackSpeedChip(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("playbackSpeedChip"));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
}

void PlaybackSpeedChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = inkOf(this);
    const QRectF circle = centredSquare(rect(), 44);
    paintStateLayer(p, this, circle, ink);
    // Set after the state layer, which may have left the painter without a pen and the text
    // invisible.
    p.setPen(ink);
    p.setFont(uiFont(this, 13, 600));
    p.drawText(circle, Qt::AlignCenter, text());
}

SkipTenButton::SkipTenButton(Direction direction, QWidget* parent)
    : QToolButton(parent)
    , direction_(direction)
{
    // Only a default name: an owner with its own naming can replace it after construction.
    setObjectName(direction == Direction::back ? QStringLiteral("skipBackButton")
                                               : QStringLiteral("skipForwardButton"));
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
}

void SkipTenButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = inkOf(this);
    paintStateLayer(p, this, centredSquare(rect(), 48), ink);
    const QRectF icon = centredSquare(rect(), 30);
    p.setPen(ink);
    paintIconGlyph(p, icon, components::iconFont(30),
                   glyphText(direction_ == Direction::back ? kRotateCcw : kRotateCw));
    p.setFont(uiFont(this, 9, 700));
    // Drawn last, so the figure lies over the arrow. Lowering only the top edge by 2 pixels moves
    // the centred text down by 1.
    p.drawText(icon.adjusted(0, 2, 0, 0), Qt::AlignCenter, QStringLiteral("10"));
}

PanelRoundButton::PanelRoundButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("panelRoundButton"));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
}

void PanelRoundButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = appThemeOrLight(this);
    const QColor ink = inkOf(this);
    const QRectF circle = centredSquare(rect(), 43);
    paintStateLayer(p, this, circle, ink);
    p.setPen(QPen(theme.scheme.outline, 1));
    // The state layer may leave its tint as the brush. Without this the outline would fill the
    // circle again, and a 12% press would look like about 23%.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    p.setPen(ink);
    paintIconGlyph(p, circle, components::iconFont(18), glyphText(kSquareArrowOutUpRight));
}

} // namespace brivane
