/*
 * Checks the blur helpers and the two painted scenes by rendering into images and comparing
 * pixels. The blur tests go from box widths and integer rounding up to whole blurred shapes. The
 * scene tests render a painter twice with one thing changed, then look at where the images differ,
 * or probe single pixels for known colours. Tolerances leave room for rounding and antialiasing.
 */
#include "app/ui/art/blur.h"
#include "app/ui/art/desk_scene_painter.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/art/tests/art_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brivane {
namespace {

using testing::colorDistance;
using testing::near;
using testing::pixel;
using testing::renderImage;

// The rectangle holding every pixel where the two images differ (empty when equal).
QRect differenceBounds(const QImage& a, const QImage& b)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel, so no special
    // first case is needed. The loops use a's size, so b must be at least as large.
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(BlurTest, BoxSizesApproximateTheGaussian)
{
    // Checked by hand: widths 9, 9 and 11 have variances 80/12, 80/12 and 120/12, which add up to
    // about 23.3. The square root is about 4.83, close to the wanted 5.
    EXPECT_EQ(gaussianBoxSizes(5), (std::array<int, 3>{9, 9, 11}));
    for (const double sigma : {1.0, 2.5, 5.0, 12.0}) {
        // Blurring repeatedly adds variances, and a box of w equal pixels has variance (w * w - 1)
        // / 12, so the sum gives the sigma the three boxes produce together.
        double variance = 0;
        for (const int w : gaussianBoxSizes(sigma))
            variance += (w * w - 1) / 12.0;
        // The tolerance is 0.35 up to sigma 5 and then grows in proportion, reaching 0.84 at sigma
        // 12.
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.35 * std::max(1.0, sigma / 5)) << sigma;
    }
}

TEST(BlurTest, BoxMeansAreTheRoundedQuotients)
{
    // Every box the scenes' blurs use, and the widest allowed.
    for (const int width : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 31, 41, 63, 99, 255, 1023}) {
        // Tries every sum that width 8-bit values can reach, up to 255 * width. Adding width / 2
        // first rounds to nearest: for width 3, a sum of 4 gives 1 and a sum of 5 gives 2.
        const BoxMean mean(width);
        for (int sum = 0; sum <= 255 * width; ++sum)
            ASSERT_EQ(mean(sum), (sum + width / 2) / width) << sum << " / " << width;
    }
}

TEST(BlurTest, SpreadsAPointEvenlyAndKeepsItsWeight)
{
    // The odd size puts the centre at exactly (30, 30), with an opaque 11 by 11 block around it,
    // so distances to either side can be compared directly.
    QImage image(61, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 25; y <= 35; ++y)
        for (int x = 25; x <= 35; ++x)
            image.setPixel(x, y, 0xFFFFFFFF);
    auto total = [](const QImage& img) {
        long sum = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                sum += qAlpha(img.pixel(x, y));
        return sum;
    };
    const long before = total(image);
    gaussianBlur(image, 3);
    // Blurring moves alpha around without adding or removing any, apart from rounding. This holds
    // only because the block is far enough from the border for nothing to spread out of the image.
    EXPECT_NEAR(double(total(image)), double(before), before * 0.02);
    EXPECT_LT(qAlpha(image.pixel(30, 30)), 255);
    EXPECT_GT(qAlpha(image.pixel(30, 30)), 200);
    EXPECT_GT(qAlpha(image.pixel(30, 38)), 0);
    // Row 52 is 17 pixels below the block's last row, more than five sigmas away, so nothing may
    // arrive there.
    EXPECT_EQ(qAlpha(image.pixel(30, 52)), 0);
    for (int d = 1; d < 15; ++d) {
        EXPECT_NEAR(qAlpha(image.pixel(30 - d, 30)), qAlpha(image.pixel(30 + d, 30)), 1) << d;
        // Above is compared with the right-hand side, so this also catches horizontal and vertical
        // passes that blur by different amounts.
        EXPECT_NEAR(qAlpha(image.pixel(30, 30 - d)), qAlpha(image.pixel(30 + d, 30)), 1) << d;
    }
    // Premultiplied colour stays consistent: no channel above alpha.
    const QRgb edge = image.pixel(30, 37);
    EXPECT_LE(qRed(edge), qAlpha(edge));
}

TEST(BlurTest, SigmaScalesWithThePaintersTransform)
{
    // Doubling the ellipse (20, 15, 60, 30) gives the one drawn directly below, and sigma 4 has to
    // become 8 with it. A sigma left unscaled would give an edge half as soft.
    const QImage scaled = renderImage({200, 120}, [](QPainter& p) {
        p.scale(2, 2);
        QPainterPath path;
        path.addEllipse(QRectF(20, 15, 60, 30));
        fillBlurred(p, path, QColor(Qt::red), 4);
    });
    const QImage direct = renderImage({200, 120}, [](QPainter& p) {
        QPainterPath path;
        path.addEllipse(QRectF(40, 30, 120, 60));
        fillBlurred(p, path, QColor(Qt::red), 8);
    });
    int worst = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            worst = std::max(worst, colorDistance(pixel(scaled, x, y), pixel(direct, x, y)));
    EXPECT_LE(worst, 3);
    // Soft edge: half-way alpha near the ellipse's outline, some alpha well outside it.
    EXPECT_GT(pixel(direct, 100, 24).alpha(), 0);
    // The ellipse's top is at y = 30 in its centre column x = 100, so this pixel lies on the
    // outline, and the one checked before it lies 6 pixels outside.
    EXPECT_LT(pixel(direct, 100, 30).alpha(), 200);
}

TEST(LandscapeTest, PaintsTheSamePictureEveryTime)
{
    for (const LandscapePalette* palette : {&duskLandscape(), &mountainsLandscape()}) {
        const QImage first = renderPainter(LandscapePainter(*palette), {320, 200});
        EXPECT_EQ(first, renderPainter(LandscapePainter(*palette), {320, 200}));
        EXPECT_EQ(pixel(first, 0, 0).alpha(), 255); // the sky fills everything
        EXPECT_EQ(pixel(first, 319, 199).alpha(), 255);
    }
    EXPECT_NE(renderPainter(LandscapePainter(duskLandscape()), {320, 200}),
              renderPainter(LandscapePainter(mountainsLandscape()), {320, 200}));
}

TEST(LandscapeTest, TheBackdropShowsTheSceneAtItsLatestSize)
{
    // Both sides are converted to one format because QImage treats images of different formats as
    // unequal.
    const auto scene = [](QSize size) {
        return renderPainter(LandscapePainter(duskLandscape()), size).convertToFormat(QImage::Format_RGB32);
    };
    LandscapeBackdrop backdrop(duskLandscape());
    // Sizes given before the first paint are painted ahead; only the last one is shown.
    backdrop.resize(300, 200);
    backdrop.resize(320, 180);
    EXPECT_EQ(backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32), scene({320, 180}));
    // Later sizes are painted when they are shown.
    backdrop.resize(400, 240);
    EXPECT_EQ(backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32), scene({400, 240}));
    EXPECT_EQ(backdrop.picture().size(), QSize(400, 240));
}

TEST(LandscapeTest, StarsStayInTheUpperLeftAndTouchNothingElse)
{
    LandscapePalette starless = duskLandscape();
    // The stars flag is the only change to the copy, so every differing pixel belongs to a star.
    starless.stars = false;
    const QSize size(400, 240);
    const QImage with = renderPainter(LandscapePainter(duskLandscape()), size);
    const QImage without = renderPainter(LandscapePainter(starless), size);
    const QRect changed = differenceBounds(with, without);
    ASSERT_FALSE(changed.isEmpty());
    // QRect::right() is the last column inside the rectangle. The limits work out to 282 and 102,
    // including two pixels of slack.
    EXPECT_LE(changed.right(), int(0.7 * 400) + 2);
    EXPECT_LE(changed.bottom(), int(0.42 * 240) + 2);
}

TEST(LandscapeTest, FewerHillColoursPaintTheNearRangesInTheLastOne)
{
    LandscapePalette two = mountainsLandscape();
    // With only two colours given, the ranges beyond the second have none of their own and must
    // reuse the last.
    two.hills = {QColor(0xFF112233), QColor(0xFF445566)};
    const QImage image = renderPainter(LandscapePainter(two), {300, 200});
    // At the very bottom the nearest range's gradient has reached its own colour.
    EXPECT_TRUE(near(pixel(image, 150, 199), 0xFF445566, 4));
    // The nearest range has no mist over its foot.
    const QImage full = renderPainter(LandscapePainter(mountainsLandscape()), {300, 200});
    EXPECT_TRUE(near(pixel(full, 150, 199), 0xFF4C4B82, 4));
}

TEST(LandscapeTest, HillPathsSpanTheWidthAndStayNearTheirBase)
{
    const QSizeF size(1000, 100);
    const QPainterPath hill = hillPath(size, 0.70, 0.12, 0.93, 7, true);
    const QRectF box = hill.boundingRect();
    EXPECT_DOUBLE_EQ(box.left(), 0);
    EXPECT_DOUBLE_EQ(box.right(), 1000);
    EXPECT_DOUBLE_EQ(box.bottom(), 100);
    // The sharp range rises highest near its peak at 93 % of the width.
    double highestX = 0, highestY = 1e9;
    // Y grows downwards, so the highest point has the smallest y. The elements include curve
    // control points, which is one reason the peak is only expected within 5 % of the width.
    for (int i = 0; i < hill.elementCount(); ++i) {
        const QPainterPath::Element e = hill.elementAt(i);
        if (e.y < highestY) {
            highestY = e.y;
            highestX = e.x;
        }
    }
    EXPECT_NEAR(highestX / 1000, 0.93, 0.05);
    EXPECT_EQ(hill, hillPath(size, 0.70, 0.12, 0.93, 7, true));
}

TEST(DeskSceneTest, DarknessChangesOnlySwooshAndShadows)
{
    const QImage light = renderPainter(DeskScenePainter(false), {510, 180});
    const QImage dark = renderPainter(DeskScenePainter(true), {510, 180});
    const QRect swoosh(250, 10, 260, 170);
    const QRect stackShadow(25, 143, 390, 44);
    const QRect mugShadow(405, 135, 110, 42);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 510; ++x)
            if (light.pixel(x, y) != dark.pixel(x, y)) {
                // The boxes may overlap and may reach past the image, as stackShadow does below y
                // = 180; a pixel needs to lie in just one of them.
                const QPoint at(x, y);
                ASSERT_TRUE(swoosh.contains(at) || stackShadow.contains(at) || mugShadow.contains(at)) << x << "," << y;
            }
    // Without this, two identical images would pass the loop above without testing anything.
    EXPECT_NE(light, dark);
    // Fixed colours: the mug's left side and the closed book's page edge.
    EXPECT_TRUE(near(pixel(light, 433, 130), 0xFFF5F3FA, 6));
    // This point lies inside the swoosh box, where the loop tolerates any change, so the mug's
    // colour needs its own check in the dark picture.
    EXPECT_TRUE(near(pixel(dark, 433, 130), 0xFFF5F3FA, 6));
    EXPECT_TRUE(near(pixel(light, 300, 91), 0xFF8288B6, 4));
    EXPECT_EQ(light, renderPainter(DeskScenePainter(false), {510, 180}));
    // Scaled uniformly by width.
    const QImage small = renderPainter(DeskScenePainter(false), {255, 90});
    // At half size this pixel corresponds to (420, 90) in the full picture. Thin details blend
    // with their neighbours when shrunk, hence the wider tolerance.
    EXPECT_TRUE(near(pixel(small, 210, 45), 0xFF8288B6, 30));
}

} // namespace
} // namespace brivane
