#include "app/ui/art/tests/art_test_support.h"
#include "app/ui/art/utility_painters.h"
#include "app/ui/theme/app_fonts.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::countNear;
using testing::pixel;
using testing::renderImage;

constexpr QRgb kInk = 0xFF102030;

int inkedRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

TEST(UtilityPaintersTest, TextLabelsWrapAtTheirWidth)
{
    registerBundledFonts();
    TextStyle style;
    style.family = fonts::nunito;
    style.size = 14;
    style.lineHeight = 1.25;
    style.color = QColor::fromRgba(kInk);
    auto draw = [&](QString text, double width) {
        return renderImage({300, 200}, [&](QPainter& p) {
            paintTextLabels(p, {TextLabel{10, 20, width, text, style}});
        });
    };
    const QImage one = draw("Short", 200);
    const QImage wrapped = draw("A longer sentence that has to wrap onto more lines", 80);
    EXPECT_GT(inkedRows(wrapped), 2 * inkedRows(one));
    // Nothing above the box's top or left of its left edge; nothing cut at the right either:
    // wrapped text stays inside its width.
    EXPECT_EQ(countNear(wrapped, QRect(0, 0, 300, 19), 0, 0), 300 * 19);
    EXPECT_EQ(countNear(wrapped, QRect(0, 0, 9, 200), 0, 0), 9 * 200);
    EXPECT_EQ(countNear(wrapped, QRect(94, 0, 206, 200), 0, 0), 206 * 200);
    EXPECT_EQ(countNear(draw("", 100), QRect(0, 0, 300, 200), 0, 0), 300 * 200);
}

TEST(UtilityPaintersTest, TryPadWidthsFollowPressure)
{
    auto pad = [](std::vector<TryPadStroke> strokes) {
        return renderPainter(TryPadPainter(strokes, QColor::fromRgba(kInk)), {100, 100});
    };
    // One point: radius 2 at pressure 0, 5 at pressure 1.
    const QImage light = pad({{{QPointF(50, 50), 0}}});
    const QImage heavy = pad({{{QPointF(50, 50), 1}}});
    EXPECT_GT(pixel(light, 50, 50).alpha(), 200);
    EXPECT_EQ(pixel(light, 53, 50).alpha(), 0);
    EXPECT_GT(pixel(heavy, 53, 50).alpha(), 200);
    EXPECT_EQ(pixel(heavy, 56, 50).alpha(), 0);
    // A segment: 1.5 wide at pressure 0, 5.5 at pressure 1 (that of the later point).
    const QImage thin = pad({{{QPointF(20, 50), 1}, {QPointF(80, 50), 0}}});
    const QImage thick = pad({{{QPointF(20, 50), 0}, {QPointF(80, 50), 1}}});
    EXPECT_EQ(pixel(thin, 50, 51).alpha(), 0);
    EXPECT_GT(pixel(thick, 50, 51).alpha(), 200);
    // No points: nothing; the rounded clip cuts the corners.
    EXPECT_EQ(countNear(pad({{}}), QRect(0, 0, 100, 100), 0, 0), 100 * 100);
    const QImage corner = pad({{{QPointF(0, 0), 1}, {QPointF(30, 0), 1}}});
    EXPECT_EQ(pixel(corner, 1, 1).alpha(), 0);
    EXPECT_GT(pixel(corner, 28, 1).alpha(), 0);
}

TEST(UtilityPaintersTest, HourGridAndAgendaRail)
{
    const QImage grid = renderPainter(HourGridPainter(QColor::fromRgba(kInk)), {80, 1248});
    for (int k = 1; k <= 23; ++k)
        EXPECT_GT(pixel(grid, 40, 52 * k).alpha() + pixel(grid, 40, 52 * k - 1).alpha(), 200) << k;
    EXPECT_EQ(pixel(grid, 40, 30).alpha(), 0);
    EXPECT_EQ(pixel(grid, 40, 1230).alpha(), 0); // no line at 24 x 52
    EXPECT_GT(pixel(grid, 0, 30).alpha(), 0);    // the left edge

    auto rail = [](bool first, bool last) {
        return renderPainter(AgendaRailPainter(QColor(Qt::black), QColor(Qt::red), first, last), {16, 80});
    };
    const QImage only = rail(true, true);
    EXPECT_EQ(pixel(only, 8, 10).alpha(), 0);
    EXPECT_EQ(pixel(only, 8, 60).alpha(), 0);
    EXPECT_EQ(pixel(only, 8, 34), QColor(Qt::red));
    const QImage middle = rail(false, false);
    EXPECT_GT(pixel(middle, 8, 10).alpha(), 200);
    EXPECT_GT(pixel(middle, 8, 70).alpha(), 200);
    EXPECT_EQ(pixel(rail(true, false), 8, 10).alpha(), 0);
    EXPECT_GT(pixel(rail(true, false), 8, 70).alpha(), 200);
    EXPECT_GT(pixel(rail(false, true), 8, 10).alpha(), 200);
    EXPECT_EQ(pixel(rail(false, true), 8, 70).alpha(), 0);
}

TEST(UtilityPaintersTest, ProgressRingClampsItsValue)
{
    auto ring = [](double value) {
        return renderPainter(ProgressRingPainter(value, QColor(Qt::red), QColor(Qt::blue)), {66, 66});
    };
    EXPECT_EQ(ring(1.4), ring(1));
    EXPECT_EQ(ring(-0.2), ring(0));
    // A quarter: the arc runs clockwise from the top to the right.
    const QImage quarter = ring(0.25);
    EXPECT_GT(pixel(quarter, 54, 12).red(), 200);  // upper right: progress
    EXPECT_GT(pixel(quarter, 12, 12).blue(), 200); // upper left: track
    EXPECT_GT(pixel(ring(0), 33, 4).blue(), 200);  // the track is always drawn
}

} // namespace
} // namespace brivane
