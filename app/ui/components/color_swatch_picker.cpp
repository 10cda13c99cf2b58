/*
 * Builds a flow of round, checkable swatches and marks those whose colour equals the picker's
 * selected one. A click emits colorPicked and leaves selected_ alone; setSelectedColor is the step
 * that stores a colour and brings the check mark and ring of each swatch into line with it.
 */
#include "app/ui/components/color_swatch_picker.h"

#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/icon_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace brivane {

using namespace components;

ColorSwatch::ColorSwatch(QRgb color, QWidget* parent)
    : QAbstractButton(parent)
    , color_(color)
    , ring_(new ToggleTransition(this, 150))
{
    setCheckable(true);
    setFixedSize(36, 36);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QColor::fromRgba(color).name(QColor::HexRgb));
    ring_->setOn(false);
}

// The check mark follows the checked state directly, while the ring follows its own transition, so
// both are set here together.
void ColorSwatch::setSelected(bool selected)
{
    setChecked(selected);
    ring_->setOn(selected);
}

double ColorSwatch::ringValue() const
{
    return ring_->value();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme* theme = appThemeOf(this);
    const QColor onSurface = theme ? theme->scheme.onSurface : appPaletteOf(this).title;
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color_));
    painter.drawEllipse(circle);
    // The ring lies inside the circle's edge, 3 wide, transparent when not selected.
    QColor ring = onSurface;
    // Fades by scaling the colour's own alpha, so an opaque ring at value 0.5 is drawn half
    // transparent.
    ring.setAlphaF(static_cast<float>(ring.alphaF() * ring_->value()));
    painter.setPen(QPen(ring, 3));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width, which keeps the ring's outer edge on the circle.
    painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    if (isChecked()) {
        painter.setPen(Qt::white);
        paintIconGlyph(painter, rect(), iconFont(18), glyphText(icons::check));
    }
    QPainterPath shape;
    shape.addEllipse(circle);
    paintFocusRing(painter, shape, this, onSurface);
}

ColorSwatchPicker::ColorSwatchPicker(QRgb selected, QWidget* parent)
    : QWidget(parent)
    , selected_(selected)
{
    setObjectName(QStringLiteral("colorSwatchPicker"));
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QRgb color : kSwatchColors) {
        auto* swatch = new ColorSwatch(color);
        // Named before the append, so numbering starts at swatch-0.
        swatch->setObjectName(QStringLiteral("swatch-%1").arg(swatches_.size()));
        flow->addWidget(swatch);
        swatches_.append(swatch);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { emit colorPicked(color); });
    }
    // Has to follow the loop, since it marks the swatches already in the list.
    setSelectedColor(selected);
}

void ColorSwatchPicker::setSelectedColor(QRgb color)
{
    selected_ = color;
    // The full QRgb is compared, alpha included; a colour outside kSwatchColors leaves every
    // swatch unmarked.
    for (ColorSwatch* swatch : std::as_const(swatches_))
        swatch->setSelected(swatch->color() == color);
}

} // namespace brivane
