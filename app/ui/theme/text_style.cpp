/*
 * Derives changed copies of a text style and turns a style into a Qt font and a line height. The
 * `with` methods leave the original untouched, so calls can be chained from a shared style. Sizes
 * stay in logical pixels until the font is made, when they are converted to points.
 */
#include "app/ui/theme/text_style.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace brivane {

TextStyle TextStyle::withSize(double value) const
{
    TextStyle copy = *this;
    copy.size = value;
    return copy;
}

TextStyle TextStyle::withWeight(int value) const
{
    TextStyle copy = *this;
    copy.weight = value;
    return copy;
}

TextStyle TextStyle::withColor(const QColor& value) const
{
    TextStyle copy = *this;
    copy.color = value;
    return copy;
}

TextStyle TextStyle::withFamily(const QString& value) const
{
    TextStyle copy = *this;
    copy.family = value;
    return copy;
}

TextStyle TextStyle::withLetterSpacing(double value) const
{
    TextStyle copy = *this;
    copy.letterSpacing = value;
    return copy;
}

TextStyle TextStyle::withLineHeight(double value) const
{
    TextStyle copy = *this;
    copy.lineHeight = value;
    return copy;
}

double pointSizeForPixels(double pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, or one that reports no usable DPI, 96 is assumed, which also avoids dividing
    // by zero. At 96 DPI, 16 pixels give 16 * 72 / 96 = 12 points.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}

QFont TextStyle::font() const
{
    QFont result(family);
    result.setHintingPreference(kAppTextHinting);
    result.setPointSizeF(pointSizeForPixels(size));
    result.setWeight(static_cast<QFont::Weight>(weight.value_or(400)));
    if (letterSpacing)
        result.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return result;
}

double TextStyle::lineSpacing() const
{
    // A set line height needs no font: size 12 with 1.35 gives 16.2.
    if (lineHeight)
        return size * *lineHeight;
    return QFontMetricsF(font()).lineSpacing();
}

} // namespace brivane
