// Stroke painting, checked on offscreen renders: dash and dot spacing, marker alpha, the
// highlighter's multiply, fountain widths, and the bounds that selection and caching rely on.

#include "app/ink/ink_page_painting.h"
#include "app/ink/ink_tool_settings.h"
#include "app/notebook/stroke_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace brivane {
namespace {

// Tests state positions in page points and multiply by this to find a pixel: y = 20 is row 80, and
// the default 480 by 160 image shows 120 by 40 points.
constexpr double kScale = 4; // pixels per page point in the renders

// Builds a stroke directly, without tools or a store. The colour is ARGB with alpha in the top
// byte, opaque black unless given.
InkStroke makeStroke(InkTool tool, InkPenType type, InkLineStyle style, double width, std::vector<InkPoint> points,
                     qint64 color = 0xFF000000)
{
    InkStroke s;
    s.id = "s";
    s.tool = tool;
    s.penType = type;
    s.lineStyle = style;
    s.baseWidth = width;
    s.colorArgb = color;
    s.points = InkPoints(std::span<const InkPoint>(points));
    return s;
}

// Paints one stroke on a fresh image. On the default transparent background a pixel's alpha comes
// from the stroke alone, which is what coveredRuns measures.
QImage render(const InkStroke& stroke, QColor background = Qt::transparent, QSize size = QSize(480, 160))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.scale(kScale, kScale);
    paintStroke(painter, stroke);
    return image;
}

// The runs of covered pixels (alpha above half) along row y: start and length in pixels.
std::vector<std::pair<int, int>> coveredRuns(const QImage& image, int y)
{
    // A start of -1 means that no run is open.
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // Goes one step past the last column, where nothing counts as covered, so a run that touches
    // the right edge is closed and recorded too. The width test comes first to keep that step from
    // reading outside the image.
    for (int x = 0; x <= image.width(); ++x) {
        const bool covered = x < image.width() && qAlpha(image.pixel(x, y)) > 127;
        if (covered && start < 0)
            start = x;
        if (!covered && start >= 0) {
            runs.emplace_back(start, x - start);
            start = -1;
        }
    }
    return runs;
}

TEST(StrokePainter, DashesAreNinePointsWithSevenPointGapsAtWidthTwo)
{
    // The line is 100 points long and the pattern repeats every 9 + 7 = 16 points, so the seventh
    // dash starts at 96 and has only 4 points left.
    const QImage image = render(makeStroke(InkTool::pen, InkPenType::ballpoint, InkLineStyle::dashed, 2,
                                           {{10, 20, 0.5, 0}, {110, 20, 0.5, 100}}));
    const auto runs = coveredRuns(image, int(20 * kScale));
    ASSERT_GE(runs.size(), 6u);
    EXPECT_NEAR(runs[0].first, 10 * kScale, 1.5); // butt caps: the first dash starts at the point
    // Stops before the last run, because the end of the line can cut that dash short.
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].second, 9 * kScale, 2) << i;
        EXPECT_NEAR(runs[i + 1].first - runs[i].first, 16 * kScale, 2) << i;
    }
}

TEST(StrokePainter, DotsOfWidthTwoAreSixPointsApart)
{
    const QImage image = render(makeStroke(InkTool::pen, InkPenType::fountain, InkLineStyle::dotted, 2,
                                           {{10, 20, 0.5, 0}, {70, 20, 0.5, 100}}));
    const auto runs = coveredRuns(image, int(20 * kScale));
    ASSERT_EQ(runs.size(), 11u); // 0, 6, ..., 60 along the 60-point line
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].second, 2 * kScale, 2) << i;
        EXPECT_NEAR(runs[i + 1].first - runs[i].first, 6 * kScale, 1.5) << i;
    }
}

TEST(StrokePainter, AOnePointStrokeIsADotOfHalfTheWidthEvenWhenDotted)
{
    for (InkLineStyle style : {InkLineStyle::solid, InkLineStyle::dotted, InkLineStyle::dashed}) {
        const QImage image = render(makeStroke(InkTool::pen, InkPenType::fountain, style, 2.5, {{30, 20, 0.5, 0}}));
        const auto runs = coveredRuns(image, int(20 * kScale));
        ASSERT_EQ(runs.size(), 1u);
        // The covered run is as wide as the stroke, 2.5 * 4 = 10 pixels; the half in the test's
        // name is the dot's radius.
        EXPECT_NEAR(runs[0].second, 2.5 * kScale, 1.5);
    }
}

TEST(StrokePainter, MarkerAlphaIsLoweredToPointEightyFiveOnly)
{
    struct Case {
        qint64 color;
        int alpha;
    };
    // The opaque colour is lowered to 0.85 * 255, about 217. The second is already below that and
    // keeps its 128; multiplying by 0.85 instead would give about 109.
    for (const Case& c : {Case{0xFF3366CC, 217}, Case{0x803366CC, 128}}) {
        const QImage image = render(makeStroke(InkTool::pen, InkPenType::marker, InkLineStyle::solid, 6,
                                               {{10, 20, 0.5, 0}, {60, 20, 0.5, 50}}, c.color));
        EXPECT_NEAR(qAlpha(image.pixel(int(30 * kScale), int(20 * kScale))), c.alpha, 1) << std::hex << c.color;
    }
}

TEST(StrokePainter, HighlighterIsMultipliedOverTheInkBeneath)
{
    QImage image(QSize(480, 160), QImage::Format_ARGB32_Premultiplied);
    // Multiplying needs something beneath it, so this image starts as opaque white paper and not
    // transparent like the other renders.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(kScale, kScale);
    paintStroke(painter,
                makeStroke(InkTool::pen, InkPenType::ballpoint, InkLineStyle::solid, 4,
                           {{10, 20, 0.5, 0}, {100, 20, 0.5, 90}}));
    // The highlighter runs down x = 50 and covers x from 43 to 57, crossing the black line, which
    // covers y from 18 to 22.
    paintStroke(painter,
                makeStroke(InkTool::highlighter, InkPenType::fountain, InkLineStyle::solid, 14,
                           {{50, 5, 0.5, 0}, {50, 35, 0.5, 30}}, 0x80FFFF00));
    painter.end();
    const QColor overInk = image.pixelColor(int(50 * kScale), int(20 * kScale));
    EXPECT_LE(overInk.red() + overInk.green() + overInk.blue(), 6); // black stays black
    // At y = 10 only the highlighter covers the paper. Yellow leaves red and green at 255 and
    // takes blue away in proportion to its alpha: 255 - 128 = 127.
    const QColor overPaper = image.pixelColor(int(50 * kScale), int(10 * kScale));
    EXPECT_EQ(overPaper.red(), 255);
    EXPECT_EQ(overPaper.green(), 255);
    EXPECT_NEAR(overPaper.blue(), 127, 2);
    // At x = 70 the highlighter does not reach, so the paper has to be untouched; this catches a
    // blend that affects more than the stroke.
    const QColor besides = image.pixelColor(int(70 * kScale), int(10 * kScale));
    EXPECT_EQ(besides, QColor(Qt::white));
}

TEST(StrokePainter, ToolsThatDoNotDrawLeaveTheCanvasUntouched)
{
    // The strokes have valid points and a visible width, so nothing but the tool can keep them
    // from being painted.
    for (InkTool tool : {InkTool::eraser, InkTool::text, InkTool::lasso, InkTool::hand}) {
        const QImage image = render(
            makeStroke(tool, InkPenType::fountain, InkLineStyle::solid, 4, {{10, 20, 0.5, 0}, {60, 20, 0.5, 50}}));
        EXPECT_TRUE(coveredRuns(image, int(20 * kScale)).empty());
    }
}

TEST(StrokePainter, ConstantPressureWithoutTimingDrawsAtTheBaseWidth)
{
    // All time stamps are 0, so neither pressure nor speed can vary the width. The line is
    // vertical so that a horizontal run measures its thickness, 4 * 4 = 16 pixels.
    const QImage image = render(makeStroke(InkTool::pen, InkPenType::fountain, InkLineStyle::solid, 4,
                                           {{10, 10, 0.5, 0}, {10, 20, 0.5, 0}, {10, 30, 0.5, 0}}));
    // Row 18 lies between the points at 10 and 20, so the width is measured on a drawn segment and
    // not at a point.
    const auto runs = coveredRuns(image, int(18 * kScale));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].second, 4 * kScale, 1.5);
}

TEST(StrokePainter, WidthFactorsFollowPressureElseSpeed)
{
    // Once the pressures differ they are used directly as factors, and the time stamps play no
    // part.
    EXPECT_EQ(strokeWidthFactors(std::vector<InkPoint>{{0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 0.4, 2}}),
              (std::vector<double>{0, 1, 0.4}));
    // Equal pressures and equal time stamps leave no speed to work from, so the factor stays at
    // the neutral 0.5.
    EXPECT_EQ(strokeWidthFactors(std::vector<InkPoint>{{0, 0, 0.5, 7}, {5, 0, 0.5, 7}}),
              (std::vector<double>{0.5, 0.5}));
    // Constant pressure: 1 pt/ms, then a repeated time stamp, then 3 pt/ms smoothed.
    const auto factors =
        strokeWidthFactors(std::vector<InkPoint>{{0, 0, 0.5, 0}, {10, 0, 0.5, 10}, {12, 0, 0.5, 10}, {42, 0, 0.5, 20}});
    ASSERT_EQ(factors.size(), 4u);
    EXPECT_DOUBLE_EQ(factors[0], 0.5);
    EXPECT_DOUBLE_EQ(factors[1], 0.5);                                              // 0.85 - 0.35
    EXPECT_DOUBLE_EQ(factors[2], 0.5);                                              // dt 0 keeps the speed
    // The last step covers 30 points in 10 ms, a speed of 3. Smoothing gives 0.7 * 1 + 0.3 * 3 =
    // 1.6, and 0.85 - 0.35 * 1.6 = 0.29, which is inside the limits of 0.2 and 0.85. The repeated
    // stamp before it must not divide by zero.
    EXPECT_DOUBLE_EQ(factors[3], std::clamp(0.85 - 0.35 * (0.7 + 0.9), 0.2, 0.85)); // clamped to 0.29
}

TEST(StrokePainter, BoundsAreInflatedByHalfTheDrawnExtent)
{
    const std::vector<InkPoint> points{{10, 10, 0.5, 0}, {20, 30, 0.5, 5}};
    // The points span 10 to 20 by 10 to 30. The pen's bounds grow by 3 on each side, more than
    // half its width of 4.
    EXPECT_EQ(strokeBounds(makeStroke(InkTool::pen, InkPenType::ballpoint, InkLineStyle::solid, 4, points)),
              QRectF(QPointF(7, 7), QPointF(23, 33)));
    // The highlighter grows by exactly half its width, 14 / 2 = 7, so the left edge is 10 - 7 = 3.
    EXPECT_EQ(strokeBounds(makeStroke(InkTool::highlighter, InkPenType::fountain, InkLineStyle::solid, 14, points)),
              QRectF(QPointF(3, 3), QPointF(27, 37)));
    // A stroke without points has an empty rectangle; inflating it would claim an area around the
    // origin.
    EXPECT_EQ(strokeBounds(makeStroke(InkTool::pen, InkPenType::fountain, InkLineStyle::solid, 4, {})),
              QRectF(0, 0, 0, 0));
}

TEST(StrokePainter, ToolWidthAndThePreviewUseTheSettings)
{
    InkToolSettings settings;
    settings.eraserRadius = 9;
    // The eraser is set by its radius, so its width is twice that: 2 * 9 = 18.
    EXPECT_EQ(toolWidth(settings, InkTool::eraser), 18);
    EXPECT_EQ(toolWidth(settings, InkTool::highlighter), 14);
    // The hand does not draw, but asking for its width still has to give a usable value.
    EXPECT_EQ(toolWidth(settings, InkTool::hand), 2.5);
    QImage image(QSize(200, 80), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintToolPreview(painter, QSizeF(200, 80), settings);
    // Painting is ended before the pixels are read.
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(16, 40)), 0); // the wave starts at 8 % of the width, mid-height
}

} // namespace
} // namespace brivane
