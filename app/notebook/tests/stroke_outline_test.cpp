// The fountain pen is filled as one outline. These renders hold it to the look of stroking every
// piece of the smoothed path with a round-capped pen of the piece's width, which is kept here as
// the reference: nearly every pixel's alpha agrees and the painted area stays within 2 %.

#include "app/notebook/stroke_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace brivane {
namespace {

// Builds a solid fountain pen stroke, where only points, width and colour differ between the
// cases. The colour is opaque by default, so alpha in a render shows coverage alone.
InkStroke fountainStroke(std::vector<InkPoint> points, double width = 2.5, qint64 color = 0xFF202020)
{
    InkStroke s;
    s.id = "s";
    s.tool = InkTool::pen;
    s.penType = InkPenType::fountain;
    s.lineStyle = InkLineStyle::solid;
    s.baseWidth = width;
    s.colorArgb = color;
    s.points = InkPoints(std::span<const InkPoint>(points));
    return s;
}

// The pieces of the smoothed path stroked with round-capped pens, the pieces of one width (in
// 1/32 steps of the base width) together as one path.
void paintReference(QPainter& painter, const InkStroke& stroke)
{
    const QColor color = QColor::fromRgba(QRgb(quint32(stroke.colorArgb)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::span<const InkPoint> points = stroke.points;
    // With fewer than three points there is no smoothed path to cut up, so the stroke is drawn in
    // one piece at its base width.
    if (points.size() < 3) {
        detail::paintStrokePath(painter, points, color, Qt::RoundCap, InkLineStyle::solid, stroke.baseWidth);
        painter.restore();
        return;
    }
    constexpr int kSteps = 32;
    // One path for each width level. The extra slot is for a factor of exactly 1, which gives
    // index 32.
    std::array<QPainterPath, kSteps + 1> byLevel;
    const std::vector<double> factors = strokeWidthFactors(points);
    const size_t n = points.size();
    QPointF start(points[0].x, points[0].y);
    for (size_t j = 1; j < n; ++j) {
        const QPointF previous(points[j - 1].x, points[j - 1].y);
        const QPointF current(points[j].x, points[j].y);
        // Each piece is a quadratic curve that ends halfway to the next point, with the recorded
        // point as its control, so neighbouring pieces meet smoothly. The last piece runs on to
        // the final point. For x = 0, 10, 20 the pieces are 0 to 5 and 5 to 20.
        const QPointF end = j == n - 1 ? current : (previous + current) / 2;
        // The mean of the two end factors sets the piece's width. Clamping keeps the index inside
        // the array: factors 0.5 and 0.7 give 0.6, and 0.6 * 32 = 19.2 goes to level 19.
        const double factor = std::clamp((factors[j - 1] + factors[j]) / 2, 0.0, 1.0);
        QPainterPath& path = byLevel[size_t(std::lround(factor * kSteps))];
        // A new subpath for each piece gives it round caps at both ends, which close the joints
        // between pieces of different width.
        path.moveTo(start);
        path.quadTo(previous, end);
        start = end;
    }
    // Without this a brush set earlier on the painter would fill the area enclosed by the open
    // curves.
    painter.setBrush(Qt::NoBrush);
    for (int level = 0; level <= kSteps; ++level) {
        if (byLevel[size_t(level)].isEmpty())
            continue;
        // Widths run from half to one and a half times the base: level 19 with a base width of 5
        // gives 5 * (19 / 32 + 0.5), about 5.47.
        painter.setPen(
            QPen(color, stroke.baseWidth * (double(level) / kSteps + 0.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(byLevel[size_t(level)]);
    }
    painter.restore();
}

// The image of 420 x 300 pixels therefore shows 140 x 100 page points, and test strokes have to
// stay within that.
constexpr double kScale = 3; // pixels per page point

// Paints on a transparent image, so the alpha of a pixel is the ink laid there. The clip is set
// before the scaling and is therefore in image pixels, while the strokes are in page points. A
// null clip paints everything.
template <typename Paint>
QImage render(Paint paint, QRect clip = QRect())
{
    QImage image(QSize(420, 300), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!clip.isNull())
        painter.setClipRect(clip);
    painter.scale(kScale, kScale);
    paint(painter);
    return image;
}

struct Comparison {
    int referenceArea = 0; // pixels with alpha above half
    int area = 0;
    int touched = 0;    // pixels either render painted at all
    int mismatched = 0; // of those, pixels whose alpha differs by more than half
};

// Both images must have the same size, since the reference is read at the other image's
// coordinates.
Comparison compare(const QImage& reference, const QImage& image)
{
    Comparison c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(reference.pixel(x, y));
            const int b = qAlpha(image.pixel(x, y));
            c.referenceArea += a > 127;
            c.area += b > 127;
            // Pixels empty in both renders are left out; counting that background would make any
            // share of mismatches look tiny.
            if (a > 0 || b > 0) {
                ++c.touched;
                c.mismatched += std::abs(a - b) > 128;
            }
        }
    }
    return c;
}

// Samples a curve at even steps of t from 0 to 1, both ends included. It needs a count of at least
// 2, since 1 would divide zero by zero.
std::vector<InkPoint> sampled(int count, const std::function<InkPoint(double)>& at)
{
    std::vector<InkPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(at(i / double(count - 1)));
    return points;
}

struct Case {
    const char* name;
    InkStroke stroke;
};

// Two tests below pick their stroke by position, 4 for the loop and 8 for the varying pressure, so
// new cases belong at the end. The single point and the two points take the short path of the
// reference, and the pauses repeat a position with changing pressure, giving pieces of no length.
// In the last case equal time steps cover ever less ground, from about 15.7 points at first to
// about 1.1 at the end.
std::vector<Case> strokeTable()
{
    return {
        {"straight",
         fountainStroke(sampled(20,
                                [](double t) {
                                    return InkPoint{10 + 110 * t, 20, 0.5, qint64(t * 200)};
                                }),
                        4)},
        {"curved",
         fountainStroke(sampled(60,
                                [](double t) {
                                    return InkPoint{20 + 100 * t, 50 + 25 * std::sin(t * 9), 0.5, qint64(t * 600)};
                                }),
                        4)},
        {"sharp U-turn",
         fountainStroke({{20, 20, 0.6, 0},
                         {60, 22, 0.6, 10},
                         {100, 24, 0.6, 20},
                         {102, 26, 0.6, 22},
                         {60, 30, 0.6, 32},
                         {20, 32, 0.6, 42}},
                        6)},
        {"zigzag",
         fountainStroke({{10, 60, 0.5, 0}, {30, 20, 0.7, 10}, {50, 60, 0.3, 20}, {70, 20, 0.9, 30}, {90, 60, 0.5, 40}},
                        5)},
        {"self-overlapping loop",
         fountainStroke(
             sampled(80,
                     [](double t) {
                         // The angle covers 1.2 turns while the centre drifts right by 40, so the
                         // end of the stroke runs over its beginning.
                         const double a = t * 2.4 * M_PI;
                         return InkPoint{60 + 30 * std::cos(a) + 40 * t, 50 + 30 * std::sin(a), 0.5, qint64(t * 800)};
                     }),
             5)},
        {"single point", fountainStroke({{40, 40, 0.5, 0}}, 6)},
        {"two points", fountainStroke({{20, 40, 0.5, 0}, {90, 60, 0.9, 30}}, 4)},
        {"pauses on the way",
         fountainStroke({{20, 40, 0.5, 0},
                         {40, 40, 0.8, 5},
                         {40, 40, 0.2, 9},
                         {40, 40, 0.9, 12},
                         {60, 50, 0.4, 20},
                         {60, 50, 0.4, 25},
                         {80, 40, 0.6, 30}},
                        5)},
        {"varying pressure",
         fountainStroke(sampled(90,
                                [](double t) {
                                    // The sine passes through a full cycle, so the pressure swings
                                    // over nearly the whole range between 0 and 1.
                                    return InkPoint{15 + 110 * t, 60 + 10 * std::sin(t * 6),
                                                    0.5 + 0.5 * std::sin(t * 7), qint64(t * 900)};
                                }),
                        5)},
        {"speed-dependent width",
         fountainStroke(sampled(50,
                                [](double t) {
                                    // constant pressure, slowing down along the way
                                    return InkPoint{15 + 110 * std::sqrt(t), 40, 0.5, qint64(t * 100)};
                                }),
                        4)},
    };
}

TEST(FountainOutline, MatchesThePiecewiseStrokedLook)
{
    for (const Case& c : strokeTable()) {
        const QImage reference = render([&](QPainter& p) { paintReference(p, c.stroke); });
        const QImage image = render([&](QPainter& p) { paintStroke(p, c.stroke); });
        const Comparison r = compare(reference, image);
        // Two empty renders would agree perfectly, so the reference has to have painted something.
        ASSERT_GT(r.referenceArea, 0) << c.name;
        EXPECT_NEAR(r.area, r.referenceArea, 0.02 * r.referenceArea) << c.name;
        // At most 1 % of the touched pixels may differ. The floor of 2 is for small strokes: 150
        // touched pixels would otherwise allow just 1.
        EXPECT_LE(r.mismatched, std::max(2, r.touched / 100)) << c.name << ": of " << r.touched;
    }
}

TEST(FountainOutline, TranslucentInkIsEvenWhereTheStrokeCrossesItself)
{
    // One fill: where the loop crosses itself the ink is laid once, not twice, and not left out.
    const InkStroke loop = strokeTable()[4].stroke;
    InkStroke translucent = loop;
    // Only the colour changes, to an alpha of 0x80 = 128. Ink laid twice would reach about 192,
    // and a hole at the crossing would show 0.
    translucent.colorArgb = 0x80204080;
    const QImage image = render([&](QPainter& p) { paintStroke(p, translucent); });
    int maxAlpha = 0, solidPixels = 0;
    const QImage opaque = render([&](QPainter& p) { paintStroke(p, loop); });
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            maxAlpha = std::max(maxAlpha, qAlpha(image.pixel(x, y)));
            // Full alpha in the opaque render marks the pixels wholly inside the stroke, which
            // leaves out the antialiased edges with their lower alpha.
            if (qAlpha(opaque.pixel(x, y)) == 255) {
                ++solidPixels;
                EXPECT_NEAR(qAlpha(image.pixel(x, y)), 128, 1) << x << "," << y;
            }
        }
    }
    EXPECT_GT(solidPixels, 1000);
    // This limit covers the edge pixels too, which the check inside the loop skips.
    EXPECT_LE(maxAlpha, 129);
}

TEST(FountainOutline, AClippedRepaintDrawsWhatTheFullPaintDrawsThere)
{
    // A live stroke is repainted for a few new pixels at a time, leaving out far pieces.
    const InkStroke stroke = strokeTable()[8].stroke;
    const QImage full = render([&](QPainter& p) { paintStroke(p, stroke); });
    // The clips are in image pixels. The first one covers about 66.7 to 80 across and 46.7 to 66.7
    // down in page points.
    for (const QRect clip : {QRect(200, 140, 40, 60), QRect(30, 150, 25, 70), QRect(360, 100, 30, 100)}) {
        const QImage part = render([&](QPainter& p) { paintStroke(p, stroke); }, clip);
        int painted = 0;
        // QRect's bottom() and right() are the last pixels inside, hence <=. Outside the clip the
        // partial render is blank, so only the inside is compared.
        for (int y = clip.top(); y <= clip.bottom(); ++y) {
            for (int x = clip.left(); x <= clip.right(); ++x) {
                // Counts ink in the full render, since a clip beside the stroke would compare
                // nothing but empty pixels.
                painted += qAlpha(full.pixel(x, y)) > 0;
                ASSERT_NEAR(qAlpha(part.pixel(x, y)), qAlpha(full.pixel(x, y)), 1) << x << "," << y;
            }
        }
        EXPECT_GT(painted, 0) << "the clip should cross the stroke";
    }
}

} // namespace
} // namespace brivane
