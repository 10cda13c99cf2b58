#pragma once

// A page's pen strokes as lines of handwriting, and one line drawn for the recogniser.
//
//   for (const InkLine& line : groupInkLines(strokes))   // top of the page first, at most 80
//       QByteArray png = renderInkLinePng(line.strokes); // black on white, about 72 px high

#include "app/notebook/ink_points.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <vector>

namespace brivane {

struct InkLine {
    // In reading order: groups of strokes left to right, each group in drawing order.
    std::vector<InkPoints> strokes;
    // Of the line's bounding box, page units, each at least 1.
    double width = 1;
    double height = 1;
};

// The lines of the strokes (in z-order): strokes without points are dropped, one taller than
// six times the median stroke height is in no line, dots and accents join the nearest line
// without moving it; lines sorted top first and cut to the first 80.
std::vector<InkLine> groupInkLines(const std::vector<InkPoints>& strokes);

// How a line is drawn: the scale from page units to pixels (about 72 px a line, never wider
// than 4000 px), the image size with its 16 px margin, and the pen width in pixels.
struct InkLineRaster {
    double scale = 1;
    QSize size;
    double penWidth = 2.5;
};
InkLineRaster inkLineRaster(const std::vector<InkPoints>& strokes);

// The line drawn black on opaque white, antialiased: one-point strokes as discs, others as one
// round-capped path each. A null image when no stroke has a point.
QImage renderInkLineImage(const std::vector<InkPoints>& strokes);
// That image as PNG bytes (empty when there is nothing to draw or encoding fails).
QByteArray renderInkLinePng(const std::vector<InkPoints>& strokes);

} // namespace brivane
