// Grouping a page's strokes into lines and drawing one line for the recogniser.

#include "app/library/handwriting/ink_lines.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace brivane {
namespace {

// A stroke from (x0, y0) to (x1, y1) in `steps` straight pieces.
InkPoints segment(double x0, double y0, double x1, double y1, int steps = 4)
{
    std::vector<InkPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        points.push_back(InkPoint{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0.5, qint64(i * 10)});
    }
    return InkPoints(std::span<const InkPoint>(points));
}

InkPoints dot(double x, double y)
{
    return InkPoints{InkPoint{x, y, 0.5, 0}};
}

// The first point's x of every stroke of a line: which strokes, in which order.
std::vector<double> startsOf(const InkLine& line)
{
    std::vector<double> xs;
    for (const InkPoints& stroke : line.strokes)
        xs.push_back(stroke[0].x);
    return xs;
}

TEST(GroupInkLines, LinesFormAsTheyShould)
{
    struct Case {
        const char* what;
        std::vector<InkPoints> strokes;
        std::vector<std::vector<double>> lines; // stroke starts per line, top line first
    };
    const std::vector<Case> cases{
        {"no strokes, and strokes without points", {InkPoints(), InkPoints()}, {}},
        {"two lines written bottom first come out top first",
         {segment(10, 100, 40, 120), segment(10, 50, 40, 70)},
         {{10}, {10}}},
        {"a stroke more than six times the median height is in no line",
         {segment(10, 50, 20, 70), segment(30, 50, 40, 70), segment(60, 0, 60, 200), segment(10, 100, 20, 120)},
         {{10, 30}, {10}}},
        {"gapped words read left first, strokes inside each keep their drawing order",
         {segment(130, 50, 140, 70), segment(120, 50, 125, 70), segment(20, 50, 30, 70), segment(10, 50, 15, 70)},
         {{20, 10, 130, 120}}},
        {"letters closer than the gap stay one word in drawing order",
         {segment(30, 50, 40, 70), segment(10, 50, 25, 70), segment(41, 52, 50, 70)},
         {{30, 10, 41}}},
    };
    for (const Case& c : cases) {
        const std::vector<InkLine> lines = groupInkLines(c.strokes);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(startsOf(lines[i]), c.lines[i]) << c.what << ", line " << i;
    }
}

TEST(GroupInkLines, ADotJoinsItsLineWithoutMovingIt)
{
    // "i" strokes 20 high centred at 60, a dot just above, and a second line at 100: without the
    // dot counted, the second line's box (centre 100, height 20) is 40 from the first's mean
    // centre, outside 0.6 * 20; with the dot moving the mean up it would still be apart, so look
    // at the line's box and at where a later small stroke goes.
    const std::vector<InkPoints> strokes{segment(10, 50, 10, 70), dot(10, 40), segment(20, 50, 20, 70),
                                         segment(10, 90, 20, 110)};
    const std::vector<InkLine> lines = groupInkLines(strokes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].strokes.size(), 3u) << "the dot is on the line of the i";
    EXPECT_DOUBLE_EQ(lines[0].height, 30) << "the box grows to hold the dot";
    EXPECT_DOUBLE_EQ(lines[0].width, 10);

    // A stroke as high as the line that sits 11 below its centre: within 0.6 * 20 of the mean
    // centre only when the dot did not pull the mean up.
    const std::vector<InkPoints> withLow{segment(10, 50, 10, 70), dot(10, 40), segment(20, 61, 20, 81)};
    EXPECT_EQ(groupInkLines(withLow).size(), 1u);
}

TEST(GroupInkLines, KeepsTheTopEightyLinesAndAMedianOfAtLeastFour)
{
    std::vector<InkPoints> hundred;
    for (int i = 99; i >= 0; --i)
        hundred.push_back(segment(10, 30.0 * i, 40, 30.0 * i + 10));
    const std::vector<InkLine> lines = groupInkLines(hundred);
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_DOUBLE_EQ(lines.front().strokes[0][0].y, 0);
    EXPECT_DOUBLE_EQ(lines.back().strokes[0][0].y, 30.0 * 79);

    // Tiny writing, 2 high: the median is 4, so a gap of 3 keeps one word in drawing order
    // (0.8 * 2 would split it and read it left first) and a stroke 20 high is not too tall
    // (6 * 2 would drop it).
    const std::vector<InkPoints> tiny{segment(5, 10, 7, 12), segment(0, 10, 2, 12), segment(9, 40, 9, 60)};
    const std::vector<InkLine> tinyLines = groupInkLines(tiny);
    ASSERT_EQ(tinyLines.size(), 2u);
    EXPECT_EQ(startsOf(tinyLines[0]), (std::vector<double>{5, 0})) << "one word";
    EXPECT_EQ(startsOf(tinyLines[1]), std::vector<double>{9});
}

TEST(RenderInkLine, ScalesToSeventyTwoPixelsAndAtMostFourThousandWide)
{
    struct Case {
        const char* what;
        std::vector<InkPoints> strokes;
        double scale;
        QSize size;
        double penWidth;
    };
    const std::vector<Case> cases{
        {"10 high, 50 wide", {segment(100, 200, 150, 210)}, 7.2, QSize(392, 104), 9.6},
        {"1 high, 2000 wide: the width limits", {segment(0, 0, 2000, 1)}, 1.984, QSize(4000, 34), 2.6453333333333333},
        {"a dot", {dot(5, 5)}, 72, QSize(32, 32), 96},
    };
    for (const Case& c : cases) {
        const InkLineRaster raster = inkLineRaster(c.strokes);
        EXPECT_NEAR(raster.scale, c.scale, 1e-9) << c.what;
        EXPECT_EQ(raster.size, c.size) << c.what;
        EXPECT_NEAR(raster.penWidth, c.penWidth, 1e-9) << c.what;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(renderInkLinePng(c.strokes), "PNG")) << c.what;
        EXPECT_EQ(decoded.size(), c.size) << c.what;
    }
    EXPECT_TRUE(renderInkLinePng({InkPoints()}).isEmpty());
}

TEST(RenderInkLine, AOnePointStrokeIsADiscAndOthersArePathsWithRoundEnds)
{
    // A short tall line (scale 7.2) and a dot beside it: the dot is a filled disc of the pen's
    // radius (4.8 px) around its point; a zero-length path would leave it blank.
    const std::vector<InkPoints> strokes{segment(0, 0, 0, 10), dot(8, 5)};
    const QImage image = renderInkLineImage(strokes).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(image.size(), QSize(90, 104));
    const QPoint centre(74, 52); // (16 + 8 * 7.2, 16 + 5 * 7.2)
    EXPECT_LT(qGray(image.pixel(centre)), 40);
    EXPECT_LT(qGray(image.pixel(centre + QPoint(3, 0))), 60);
    EXPECT_EQ(qGray(image.pixel(centre + QPoint(7, 0))), 255) << "outside the disc";
    EXPECT_EQ(qGray(image.pixel(0, 0)), 255) << "a white margin";
    // The round cap reaches half a pen width beyond the path's end.
    EXPECT_LT(qGray(image.pixel(16, 16 - 3)), 100);
    EXPECT_EQ(qGray(image.pixel(16, 16 - 8)), 255);
}

} // namespace
} // namespace brivane
