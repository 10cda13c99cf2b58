/*
 * Turns loose pen strokes into lines of handwriting and draws one line as an image. Grouping boxes
 * each stroke, takes the median box height as the page's unit of size, assigns strokes to lines by
 * vertical centre, and then orders each line's strokes by word group. Drawing is separate and
 * needs only a list of strokes: one function works out scale and size, the next paints with them,
 * and the last encodes the picture as PNG. Everything stays in page units until the raster's scale
 * is applied.
 */
#include "app/library/handwriting/ink_lines.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivane {

namespace {

constexpr qsizetype kMaxLines = 80;
// A floor in page units. On a page of dots the median height would be 0, and the limits built on
// it would shrink to nothing.
constexpr double kMinMedian = 4;
constexpr double kTallFactor = 6;
// This and the factor above count in median heights: with a median of 20, strokes taller than 120
// are left out and a gap wider than 16 starts a new word group.
constexpr double kWordGapFactor = 0.8;

// Holds a pointer into the caller's strokes, so it is valid only while that vector is unchanged.
// The index is the stroke's place in drawing order.
struct StrokeBox {
    size_t index = 0;
    const InkPoints* points = nullptr;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double height() const { return bottom - top; }
    double width() const { return right - left; }
    double centre() const { return (top + bottom) / 2; }
};

// The edges cover every stroke of the line, while the two sums and the count leave out small
// strokes that joined later. The count starts at 1 with the first stroke, so the means never
// divide by zero.
struct LineBuilder {
    std::vector<const StrokeBox*> boxes;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double centreSum = 0;
    double heightSum = 0;
    int count = 0;

    double meanCentre() const { return centreSum / count; }
    double meanHeight() const { return heightSum / count; }
};

// Needs at least one point, as the box starts from the first; a single point gives a box of no
// width and no height.
StrokeBox boxOf(size_t index, const InkPoints& points)
{
    StrokeBox box{index, &points, points[0].x, points[0].y, points[0].x, points[0].y};
    for (const InkPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// The strokes of one line for reading: word groups left to right, each in drawing order.
std::vector<InkPoints> readingOrder(const LineBuilder& line, double median)
{
    std::vector<const StrokeBox*> byLeft = line.boxes;
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [](const StrokeBox* a, const StrokeBox* b) { return a->left < b->left; });
    std::vector<std::vector<const StrokeBox*>> groups;
    double rightmost = -std::numeric_limits<double>::infinity();
    for (const StrokeBox* box : byLeft) {
        // The gap is measured from the furthest right edge so far, not from the previous stroke.
        // With a median of 20 and ink reaching to 100, a stroke starting at 110 stays in the group
        // and one starting at 117 opens the next.
        if (groups.empty() || box->left > rightmost + kWordGapFactor * median)
            groups.emplace_back();
        groups.back().push_back(box);
        // A maximum, because a long stroke can reach past later, shorter ones that begin further
        // right.
        rightmost = std::max(rightmost, box->right);
    }
    std::vector<InkPoints> strokes;
    strokes.reserve(line.boxes.size());
    for (std::vector<const StrokeBox*>& group : groups) {
        // Back to drawing order inside the group, so a dot added after the word also comes after
        // it here. Indexes are unique, so no stable sort is needed.
        std::sort(group.begin(), group.end(),
                  [](const StrokeBox* a, const StrokeBox* b) { return a->index < b->index; });
        for (const StrokeBox* box : group)
            strokes.push_back(*box->points);
    }
    return strokes;
}

// Starts inside out, so that the first point sets all four edges. Without a point the edges stay
// infinite, and callers must test the flag before subtracting them.
struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool any = false;
};

Bounds boundsOf(const std::vector<InkPoints>& strokes)
{
    Bounds bounds;
    for (const InkPoints& stroke : strokes) {
        for (const InkPoint& p : stroke) {
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.maxY = std::max(bounds.maxY, p.y);
            bounds.any = true;
        }
    }
    return bounds;
}

constexpr double kLineHeightPixels = 72;
// Together with a 16 pixel margin on both sides this makes the widest image 4000 pixels.
constexpr double kMaxDrawnWidth = 3968;
constexpr double kMargin = 16;
// Qt's PNG writer turns quality into the zlib level: 100 stores the rows as they are.
constexpr int kPngQuality = 100;

} // namespace

std::vector<InkLine> groupInkLines(const std::vector<InkPoints>& strokes)
{
    std::vector<StrokeBox> boxes;
    boxes.reserve(strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) {
        if (!strokes[i].isEmpty())
            boxes.push_back(boxOf(i, strokes[i]));
    }
    if (boxes.empty())
        return {};

    std::vector<double> heights;
    heights.reserve(boxes.size());
    for (const StrokeBox& box : boxes)
        heights.push_back(box.height());
    std::sort(heights.begin(), heights.end());
    // For an even count this takes the upper of the two middle values: heights 2, 18, 20 and 30
    // give 20.
    const double median = std::max(heights[heights.size() / 2], kMinMedian);

    std::vector<LineBuilder> lines;
    for (const StrokeBox& box : boxes) {
        if (box.height() > kTallFactor * median)
            continue;
        // Both limits must hold. With a median of 20, a dot of 3 by 3 is small, but a dash 2 high
        // and 18 wide is not, and counts as a full stroke.
        const bool small = box.height() < 0.5 * median && box.width() < 0.8 * median;
        LineBuilder* best = nullptr;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (LineBuilder& line : lines) {
            const double distance = std::abs(box.centre() - line.meanCentre());
            // A dot or accent sits away from the middle of its line, so it may reach further. At a
            // mean height of 20 a small stroke joins from up to 26 away, a 24 high one from up to
            // 14.4.
            const double tolerance = small ? 1.3 * line.meanHeight() : 0.6 * std::max(line.meanHeight(), box.height());
            if (distance <= tolerance && distance < bestDistance) {
                best = &line;
                bestDistance = distance;
            }
        }
        // No line is near enough, so the stroke opens one. A small stroke does this too, and then
        // its own centre and height are the line's first means.
        if (!best) {
            LineBuilder line;
            line.boxes.push_back(&box);
            line.left = box.left;
            line.top = box.top;
            line.right = box.right;
            line.bottom = box.bottom;
            line.centreSum = box.centre();
            line.heightSum = box.height();
            line.count = 1;
            lines.push_back(std::move(line));
            continue;
        }
        best->boxes.push_back(&box);
        best->left = std::min(best->left, box.left);
        best->top = std::min(best->top, box.top);
        best->right = std::max(best->right, box.right);
        best->bottom = std::max(best->bottom, box.bottom);
        // Small strokes widen the box but leave the means alone. A flat dot at 85 above a lone
        // stroke centred at 100 and 20 high would otherwise pull the centre to 92.5 and halve the
        // mean height, and later strokes could miss the line.
        if (!small) {
            best->centreSum += box.centre();
            best->heightSum += box.height();
            best->count += 1;
        }
    }

    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineBuilder& a, const LineBuilder& b) { return a.meanCentre() < b.meanCentre(); });
    // Cut only after sorting, so the lines that go are the lowest on the page and not the last
    // written.
    if (qsizetype(lines.size()) > kMaxLines)
        lines.resize(size_t(kMaxLines));

    std::vector<InkLine> result;
    result.reserve(lines.size());
    for (const LineBuilder& line : lines)
        result.push_back(InkLine{readingOrder(line, median), std::max(line.right - line.left, 1.0),
                                 std::max(line.bottom - line.top, 1.0)});
    return result;
}

InkLineRaster inkLineRaster(const std::vector<InkPoints>& strokes)
{
    const Bounds bounds = boundsOf(strokes);
    if (!bounds.any)
        return {};
    const double spanX = bounds.maxX - bounds.minX;
    const double spanY = bounds.maxY - bounds.minY;
    const double w = std::max(spanX, 1.0);
    const double h = std::max(spanY, 1.0);
    InkLineRaster raster;
    // The tighter limit wins. Ink of 600 by 40 gives min(1.8, 6.6) = 1.8 and an image of 1112 by
    // 104; ink of 8000 by 40 is held to 0.496 by its width. The floors of 1 above keep a flat or
    // upright line from dividing by zero.
    raster.scale = std::min(kLineHeightPixels / h, kMaxDrawnWidth / w);
    raster.size =
        QSize(int(std::ceil(spanX * raster.scale + 2 * kMargin)), int(std::ceil(spanY * raster.scale + 2 * kMargin)));
    // The pen grows with the scale but stays at 2.5 pixels up to a scale of 1.875, so shrunken
    // lines do not fade.
    raster.penWidth = std::max(4 * raster.scale / 3, 2.5);
    return raster;
}

QImage renderInkLineImage(const std::vector<InkPoints>& strokes)
{
    const Bounds bounds = boundsOf(strokes);
    if (!bounds.any)
        return {};
    const InkLineRaster raster = inkLineRaster(strokes);
    QImage image(raster.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the ink's top left corner to the inner edge of the margin, which leaves room for the
    // pen's width around the outermost points.
    const auto place = [&](const InkPoint& p) {
        return QPointF((p.x - bounds.minX) * raster.scale + kMargin, (p.y - bounds.minY) * raster.scale + kMargin);
    };
    QPen pen(Qt::black, raster.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const InkPoints& stroke : strokes) {
        if (stroke.isEmpty())
            continue;
        // A path of one point has no segment to stroke, so the point is drawn as a filled disc as
        // wide as the pen.
        if (stroke.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const double radius = raster.penWidth / 2;
            painter.drawEllipse(place(stroke[0]), radius, radius);
            continue;
        }
        QPainterPath path(place(stroke[0]));
        for (qsizetype i = 1; i < stroke.size(); ++i)
            path.lineTo(place(stroke[i]));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

QByteArray renderInkLinePng(const std::vector<InkPoints>& strokes)
{
    QByteArray bytes;
    {
        // Black on white needs one grey channel. The bytes only cross to the host in memory, so
        // they are stored without compression, which keeps encoding and decoding cheap.
        const QImage image = renderInkLineImage(strokes).convertToFormat(QImage::Format_Grayscale8);
        if (image.isNull())
            return {};
        // PNG puts one filter byte before each row, hence the height on top of the pixel bytes.
        // Reserving up front spares the buffer from growing as it is written.
        bytes.reserve(qsizetype(image.sizeInBytes()) + image.height() + 1024);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A failed save may have written part of the file; clearing it lets callers take empty
        // bytes as the one sign of failure.
        if (!image.save(&buffer, "PNG", kPngQuality))
            bytes.clear();
    }
    return bytes;
}

} // namespace brivane
