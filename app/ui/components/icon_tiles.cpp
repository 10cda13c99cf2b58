/*
 * Paints rounded gradient tiles that carry an icon, and handwriting that leans. Both tile widgets
 * hand their colours to the shared paintTile and differ in where these come from: a palette tint
 * looked up at each paint, or a given colour whose icon colour is chosen by luminance. SlantedText
 * measures in sizeHint and draws in paintEvent from the same style and line split, so the two must
 * change together.
 */
#include "app/ui/components/icon_tiles.h"

#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/contrast.h"
#include "platform/widgets/icon_glyphs.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace brivane {

using namespace components;

namespace {

void paintTile(QPainter& painter, const QRectF& box, double radiusShare, const QColor& from, const QColor& to,
               char32_t icon, const QColor& iconColor)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // The corner follows the width: a 40 pixel tile with a share of 0.28 gets a radius of 11.2.
    const double radius = radiusShare * box.width();
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(iconColor);
    paintIconGlyph(painter, box, iconFont(0.5 * box.width()), glyphText(icon));
}

QStringList linesOf(const QString& text)
{
    // Empty lines are kept: two breaks in a row leave a blank line between them, and an empty text
    // still gives one line, so its height is never zero lines.
    return text.split(QLatin1Char('\n'));
}

} // namespace

bool isDarkColor(const QColor& color)
{
    const double luminance = relativeLuminance(color);
    // Dark means a luminance up to about 0.337: 0.25 gives 0.09 and counts as dark, 0.4 gives
    // 0.2025 and does not.
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

QColor iconColorOn(const QColor& color)
{
    return isDarkColor(color) ? QColor(Qt::white) : QColor::fromRgba(0xFF1B2140);
}

TintIconTile::TintIconTile(char32_t icon, AppTint tint, int edge, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , tint_(tint)
    , edge_(edge)
{
    setFixedSize(edge, edge);
}

void TintIconTile::setIcon(char32_t icon)
{
    icon_ = icon;
    update();
}

void TintIconTile::setTint(AppTint tint)
{
    tint_ = tint;
    update();
}

void TintIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TintSwatch& swatch = appPaletteOf(this).tint(tint_);
    paintTile(painter, QRectF(0, 0, edge_, edge_), 0.28, mixTowardsWhite(swatch.tile, 0.25), swatch.tile, icon_,
              swatch.icon);
}

ColorIconTile::ColorIconTile(char32_t icon, QColor color, int edge, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , color_(color)
    , edge_(edge)
{
    setFixedSize(edge, edge);
}

void ColorIconTile::setColor(QColor color)
{
    color_ = color;
    update();
}

void ColorIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The icon colour is judged against color_ itself, not the mixed colour at the gradient's
    // start.
    paintTile(painter, QRectF(0, 0, edge_, edge_), 0.26, mixTowardsWhite(color_, 0.14), color_, icon_,
              iconColorOn(color_));
}

TextStyle handwritingStyle(double size, const QColor& color)
{
    return {fonts::kalam, size, 300, std::nullopt, 1.55, color};
}

SlantedText::SlantedText(QString text, double fontSize, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , fontSize_(fontSize)
    , color_(color)
{
    // With a fixed policy a layout keeps the widget at its sizeHint, so setText has to call
    // updateGeometry, while setColor only needs a repaint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SlantedText::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void SlantedText::setColor(std::optional<QColor> color)
{
    color_ = color;
    update();
}

TextStyle SlantedText::style() const
{
    return handwritingStyle(fontSize_, color_.value_or(appPaletteOf(this).title));
}

QSize SlantedText::sizeHint() const
{
    const TextStyle textStyle = style();
    const QFontMetricsF metrics(textStyle.font());
    const double lineHeight = textStyle.lineSpacing();
    double widest = 0;
    const QStringList lines = linesOf(text_);
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // The lean moves the top of each line to the right by the skew times the line height.
    const double lean = std::abs(kSlantSkew) * lineHeight;
    // Rounding up keeps a fractional size from cutting the text: three lines of 30.5 need 91.5 and
    // get 92.
    return QSize(static_cast<int>(std::ceil(widest + lean)) + 1,
                 static_cast<int>(std::ceil(lineHeight * lines.size())));
}

void SlantedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle textStyle = style();
    const QFont font = textStyle.font();
    const double lineHeight = textStyle.lineSpacing();
    painter.setFont(font);
    painter.setPen(textStyle.color);
    const QStringList lines = linesOf(text_);
    for (int i = 0; i < lines.size(); ++i) {
        const double bottom = (i + 1) * lineHeight;
        // Without save and restore the offsets and shears would add up from line to line.
        painter.save();
        // Each line leans about its own bottom-left corner.
        painter.translate(0, bottom);
        // The shear is combined with the translation already set, so the line's bottom, at y = 0,
        // stays put while its top, at -lineHeight, moves furthest. With a height of 30, line i = 1
        // has its bottom at 60.
        QTransform skew;
        skew.shear(kSlantSkew, 0);
        painter.setTransform(skew, true);
        painter.drawText(QRectF(0, -lineHeight, width() + lineHeight, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines[i]);
        painter.restore();
    }
}

} // namespace brivane
