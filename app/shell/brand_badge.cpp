/*
 * Paints a square tile with a centred letter, with corner radius and letter height scaled from the
 * edge fixed at construction.
 */
#include "brand_badge.h"

#include "app/shell/theme/app_fonts.h"
#include "app/shell/theme/app_theme.h"
#include "platform/widgets/widget_style.h"

#include <QPainter>

namespace brivane {

BrandBadge::BrandBadge(int edge, QWidget* parent)
    : QWidget(parent)
    , edge_(edge)
{
    setObjectName(QStringLiteral("brandBadge"));
    setFixedSize(edge, edge);
}

void BrandBadge::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = appPaletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget; at edge 40 the box is 39
    // wide, the radius 11.2 and the letter 23.2 pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.primarySoft);
    painter.drawRoundedRect(box, edge_ * 0.28, edge_ * 0.28);
    painter.setPen(palette.accentStroke);
    painter.setFont(fontWithPixelSize(fonts::dmSerifDisplay, edge_ * 0.58));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("B"));
}

} // namespace brivane
