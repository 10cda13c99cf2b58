/*
 * Keeps a look on a widget and finds it again from the widgets inside, and builds the fonts and
 * shadows they paint with. setWidgetStyle stores a shared, read-only copy as a dynamic property;
 * widgetStyleOf climbs the parents until it meets one. The font methods all end in
 * fontWithPixelSize, and the floating surface paints its shadow through paintSoftShadow.
 */
#include "platform/widgets/widget_style.h"

#include "platform/widgets/internal/soft_shadow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <memory>

namespace brivane {

namespace {

constexpr char kStyleProperty[] = "brivaneWidgetStyle";
using SharedStyle = std::shared_ptr<const WidgetStyle>;

} // namespace

QFont fontWithPixelSize(const QString& family, double pixels, int weight)
{
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    // Points take fractions where QFont's pixel size is a whole number. 16 pixels become 12 points
    // at 96 dpi and 9.6 at 120, which both come out 16 logical pixels high.
    font.setPointSizeF(pixels * 72.0 / dpi);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont WidgetStyle::textFont(double pixels, int weight) const
{
    return fontWithPixelSize(textFamily, pixels, weight);
}

QFont WidgetStyle::titleFont(double pixels) const
{
    return fontWithPixelSize(titleFamily.isEmpty() ? textFamily : titleFamily, pixels);
}

QFont WidgetStyle::iconFont(double pixels) const
{
    QFont font = fontWithPixelSize(iconFamily, pixels);
    font.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not come from a text face
    return font;
}

QVariant dynamicPropertyOf(const QObject* object, const char* name)
{
    return object->dynamicPropertyNames().contains(QByteArrayView(name)) ? object->property(name) : QVariant();
}

bool showsFocusRing(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void setWidgetStyle(QWidget* root, const WidgetStyle& style)
{
    // Setting a new style releases the old copy, so a reference from widgetStyleOf must not be
    // kept across this call.
    root->setProperty(kStyleProperty, QVariant::fromValue(SharedStyle(std::make_shared<WidgetStyle>(style))));
    root->updateGeometry();
    root->update();
    // findChildren descends the whole tree. Geometry is refreshed as well as paint, because
    // another font family can change size hints.
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->updateGeometry();
        child->update();
    }
}

const WidgetStyle& widgetStyleOf(const QWidget* widget)
{
    // parentWidget also leads out of a dialog to the window that owns it, so a dialog without its
    // own style takes its owner's.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = dynamicPropertyOf(w, kStyleProperty);
        if (value.isValid()) {
            // The local pointer ends with this block; the one held by the property keeps the
            // returned style alive.
            if (const SharedStyle style = value.value<SharedStyle>())
                return *style;
        }
    }
    static const WidgetStyle defaults;
    return defaults;
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, double radius, const QColor& color, QPointF offset,
                     double blur)
{
    if (color.alpha() == 0)
        return;
    const soft_shadow::Layers shadow = soft_shadow::layersFor(rect, radius, color, offset, blur);
    // Filling every outline over the whole shape costs a card's area once per layer; the kept
    // picture costs its edges once.
    if (!soft_shadow::paintFromPieces(painter, shadow))
        soft_shadow::paintLayers(painter, shadow);
}

void paintFloatingSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                          const QColor& shadow, QPointF shadowOffset, double blur)
{
    paintSoftShadow(painter, rect, radius, shadow, shadowOffset, blur);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace brivane
