#pragma once

// Icon glyphs painted straight from the icon font's glyph table.
//
// Text painted with QPainter::drawText needs a font engine per pixel size, and every new engine
// asks the font configuration how to render it (a few hundred microseconds each); a screen that
// shows icons at four sizes paid that four times before its first frame. Here the sizes of one
// icon family share the first engine's settings: each further size is a copy of that engine at
// the new size, which asks nothing. An icon glyph needs no shaping either, so it is drawn as a
// single positioned glyph.

#include <QFont>
#include <QRawFont>
#include <QString>
#include <Qt>

class QPainter;
class QRectF;

namespace brivane {

// Paints `glyph` (one character of an icon font such as WidgetStyle::iconFont) in `box` with
// the painter's pen, placed where painter.drawText(box, alignment, glyph) with `font` would
// place it. Text that is not a single glyph of the font (a ligature name, a character the font
// lacks) is handed to drawText itself. The painter's font is left as it was.
void paintIconGlyph(QPainter& painter, const QRectF& box, const QFont& font, const QString& glyph,
                    Qt::Alignment alignment = Qt::AlignCenter);

// The raw font `paintIconGlyph` draws `font` with on `painter`'s device: the family's first size
// as its font engine has it, other sizes copied from that one. Kept per thread; invalid when the
// font has no usable face.
QRawFont iconRawFont(const QPainter& painter, const QFont& font);

} // namespace brivane
