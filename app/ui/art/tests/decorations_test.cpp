/*
 * Checks the decoration painters in three ways: by probing rendered pixels, by measuring the paths
 * they are built from, and by recording the pen widths they stroke with. Pixel tests render into a
 * transparent image, so untouched areas can be counted as fully clear pixels. Pen widths come from
 * a paint engine that draws nothing and notes the width of each stroke in device units, which is
 * exact where antialiased pixels would not be. Probe positions are worked out from the layout
 * fractions of each painter, so a change of layout moves them.
 */
#include "app/ui/art/brand_painters.h"
#include "app/ui/art/decorations.h"
#include "app/ui/art/measured_path.h"
#include "app/ui/art/tests/art_test_support.h"
#include "app/ui/theme/app_palette.h"

#include <QPaintEngine>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace brivane {
namespace {

using testing::countNear;
using testing::near;
using testing::pixel;

constexpr double kPi = std::numbers::pi;
// Packed as alpha, red, green, blue; the leading FF makes both colours opaque.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// Records the pen width of every stroke drawn, through a paint device that remembers them.
class PenRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which could turn a stroke
    // into a filled shape and lose its pen.
    PenRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Qt passes just the parts of the state that changed, so the pen and the scale have to be
    // remembered between calls.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            pen = state.pen();
        if (state.state() & QPaintEngine::DirtyTransform)
            scale = state.transform().m11();
    }
    void drawPath(const QPainterPath&) override { record(); }
    void drawLines(const QLineF*, int) override { record(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { record(); }
    // Pixmaps have no pen, so they leave no record.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    Type type() const override { return QPaintEngine::User; }

    void record()
    {
        // Fills without an outline arrive through the same calls and must not add a width. Pen
        // width times scale gives the width on the device: a 0.028 pen under a scale of 50 records
        // 1.4.
        if (pen.style() != Qt::NoPen)
            widths.push_back(pen.widthF() * scale);
    }
    QPen pen;
    double scale = 1;
    std::vector<double> widths;
};

class RecordingDevice : public QPaintDevice {
public:
    // The function is const but has to hand out a writable engine, which is why the member is
    // mutable.
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt expects this ratio multiplied by its fixed-point factor; the plain 1 above is the
            // unscaled form.
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 1;
        }
    }
    mutable PenRecorder engine;
};

std::vector<double> drawnPenWidths(const ArtPainter& painter, QSizeF size)
{
    RecordingDevice device;
    QPainter p(&device);
    painter.paint(p, size);
    // Ending the painter before the device is read makes sure that nothing is still to be drawn.
    p.end();
    return device.engine.widths;
}

TEST(DecorationsTest, SameInputsGiveIdenticalPixels)
{
    // Each painter is paired with a size to render it at. The badge and the mark get angles from
    // the middle of a turn, so their moving pages are compared too.
    const std::vector<std::pair<std::shared_ptr<ArtPainter>, QSize>> painters = {
        {std::make_shared<SproutMarkPainter>(QColor(kRed)), {50, 47}},
        {std::make_shared<WaveBandPainter>(QColor(kRed), QColor(kBlue)), {200, 80}},
        {std::make_shared<StrokesMarkPainter>(QColor(kRed)), {34, 34}},
        {std::make_shared<SparkleMarkPainter>(QColor(kRed)), {15, 15}},
        {std::make_shared<SparklesMarkPainter>(), {38, 38}},
        {std::make_shared<HeartMarkPainter>(QColor(kRed)), {15, 15}},
        {std::make_shared<BrandBadgePainter>(badgePageAngles(0.4)), {120, 120}},
        {std::make_shared<BrandMarkPainter>(QColor(Qt::white), QColor(kBlue), markPageAngles(0.4)), {38, 38}},
        {std::make_shared<DashedBorderPainter>(QColor(kRed)), {120, 90}},
        {std::make_shared<WaveformBarsPainter>(42, 0.3, QColor(kRed), QColor(kBlue)), {300, 40}},
    };
    for (const auto& [painter, size] : painters) {
        const QImage first = renderPainter(*painter, size);
        const QImage second = renderPainter(*painter, size);
        // Two renderings from one painter object: random input, or state left over from the first
        // paint, would show as a difference.
        EXPECT_EQ(first, second) << typeid(*painter).name();
        EXPECT_GT(countNear(first, first.rect(), 0x00000000, 0), 0) << "leaves some area clear";
    }
}

// The star's tips lie on the axes, so centre (10, 20) and radius 5 give the box 5..15 by 15..25.
// With radius 10, straight sides would hold all points with |x| + |y| below 10; (3.5, -3.5) has 7
// and is still outside, which proves that the sides curve inward.
TEST(DecorationsTest, StarAndLeafPathsHaveTheirShape)
{
    const QRectF star = starPath(QPointF(10, 20), 5).boundingRect();
    EXPECT_NEAR(star.left(), 5, 1e-9);
    EXPECT_NEAR(star.right(), 15, 1e-9);
    EXPECT_NEAR(star.top(), 15, 1e-9);
    EXPECT_NEAR(star.bottom(), 25, 1e-9);
    // Concave sides: a point halfway between two tips is outside the star.
    EXPECT_FALSE(starPath(QPointF(0, 0), 10).contains(QPointF(3.5, -3.5)));
    EXPECT_TRUE(starPath(QPointF(0, 0), 10).contains(QPointF(0.5, -0.5)));

    const QPainterPath leaf = leafPath(QPointF(0, 0), QPointF(0, -20), 3);
    // boundingRect follows the curve itself; controlPointRect would also take in the control
    // points, which lie outside the leaf.
    const QRectF box = leaf.boundingRect();
    EXPECT_NEAR(box.top(), -20, 1e-9);
    EXPECT_NEAR(box.bottom(), 0, 1e-9);
    // Widest on both sides by about the half width (control points lie at twice of it).
    EXPECT_NEAR(box.width(), 6, 0.05);
    EXPECT_NEAR(box.center().x(), 0, 1e-9);
}

TEST(DecorationsTest, LineWidthsHoldAtEverySize)
{
    // The sprout's line is 1.4 logical pixels at every width.
    for (const double width : {38.0, 50.0, 52.0}) {
        // The painter scales its drawing to the given size, so a constant result means that the
        // pen is thinned by the same factor.
        for (const double drawn :
             drawnPenWidths(SproutMarkPainter(QColor(kRed)), {width, SproutMarkPainter::heightForWidth(width)}))
            EXPECT_NEAR(drawn, 1.4, 1e-9) << width;
    }
    // The ratio is 15 to 16: 50 x 0.9375.
    EXPECT_DOUBLE_EQ(SproutMarkPainter::heightForWidth(50), 46.875);
    // Sparkle and heart never go below one pixel.
    for (const double w : drawnPenWidths(SparkleMarkPainter(QColor(kRed)), {10, 10}))
        EXPECT_DOUBLE_EQ(w, 1);
    for (const double w : drawnPenWidths(HeartMarkPainter(QColor(kRed)), {10, 10}))
        EXPECT_DOUBLE_EQ(w, 1);
    // A width of 4 at size 50 is 0.08 of the size. The same share at size 10 would be 0.8, so the
    // 1 expected above shows the lower limit at work.
    for (const double w : drawnPenWidths(HeartMarkPainter(QColor(kRed)), {50, 50}))
        EXPECT_DOUBLE_EQ(w, 4);
}

TEST(DecorationsTest, WaveformBarsFollowSeedAndProgress)
{
    const QColor played(kRed), remaining(kBlue);
    // Narrower than one bar: nothing.
    const QImage narrow = renderPainter(WaveformBarsPainter(7, 1, played, remaining), {5, 40});
    // All 200 pixels have to be fully transparent.
    EXPECT_EQ(countNear(narrow, narrow.rect(), 0x00000000, 0), 5 * 40);

    // Bars sit at x = 6j + 3 around the middle line; probe the middle of each.
    auto barColors = [&](double progress) {
        const QImage image = renderPainter(WaveformBarsPainter(7, progress, played, remaining), {60, 40});
        std::vector<QRgb> colors;
        // Ten bars of pitch 6 fill the 60 pixels; each probe sits in the middle of its bar on the
        // centre row, which even a low bar covers.
        for (int j = 0; j < 10; ++j)
            colors.push_back(pixel(image, 6 * j + 3, 20).rgba());
        return colors;
    };
    const auto none = barColors(0);
    // The first bar counts as played even at progress 0, because 0 / 10 <= 0 holds.
    EXPECT_TRUE(near(QColor::fromRgba(none[0]), kRed, 60));
    for (int j = 1; j < 10; ++j)
        EXPECT_TRUE(near(QColor::fromRgba(none[j]), kBlue, 60)) << j;
    for (const QRgb c : barColors(1))
        EXPECT_TRUE(near(QColor::fromRgba(c), kRed, 60));
    const auto half = barColors(0.5); // f = j / 10 <= 0.5 for j <= 5
    EXPECT_TRUE(near(QColor::fromRgba(half[5]), kRed, 60));
    EXPECT_TRUE(near(QColor::fromRgba(half[6]), kBlue, 60));

    // Another seed gives another strip; a tiny strip still has bars at least 3 high.
    EXPECT_NE(renderPainter(WaveformBarsPainter(7, 0, played, remaining), {120, 40}),
              renderPainter(WaveformBarsPainter(8, 0, played, remaining), {120, 40}));
    // 12 wide leaves room for two bars, and the strip is lower than the smallest bar.
    const QImage low = renderPainter(WaveformBarsPainter(7, 1, played, remaining), {12, 2});
    EXPECT_GT(countNear(low, low.rect(), kRed, 120), 0);
}

TEST(DecorationsTest, BadgeAtRestShowsTwoFlatPagesOnly)
{
    // The badge takes 78 of the 100 pixels, leaving 11 on each side. The probe at (69, 47) is
    // therefore at 0.74, 0.46 of the badge, on the right page and below the text line; (4, 50) is
    // in the margin.
    const QImage rest = renderPainter(BrandBadgePainter({}), {100, 100});
    // b = 78, offset 11: the right page's text line at y = 0.34 runs x 0.57..0.81.
    const QColor background = pixel(rest, 4, 50);
    EXPECT_TRUE(near(background, 0xFF2E3B70, 20)) << std::hex << background.rgba();
    EXPECT_TRUE(near(pixel(rest, 69, 47), 0xFFFBF8F3, 4));
    // The ribbon hangs below the pages.
    EXPECT_TRUE(near(pixel(rest, 11 + int(0.56 * 78), 11 + int(0.8 * 78)), 0xFFE8B04A, 4));

    // A turning page before upright shows its front, shaded toward 0xFFCFC3B0 by
    // (1 - |cos|) x 0.6; past upright it shows its back colour.
    const double front = kPi / 2 - 0.3, behind = kPi / 2 + 0.3;
    // Both angles lie 0.3 from upright, so |cos| is 0.296 for each and one shade of about 0.42
    // serves front and back.
    const double shade = (1 - std::abs(std::cos(front))) * 0.6;
    const QImage turning = renderPainter(BrandBadgePainter({front}), {100, 100});
    // The spine is at x = 50 and the turning edge at 0.5 + 0.4 x 0.296 = 0.618, about x = 59, so
    // 54 is on the page. Past upright the edge is at about x = 41, hence the probe at 45 below.
    const QColor page = pixel(turning, 54, 47);
    EXPECT_TRUE(near(page, lerpColor(QColor(0xFFFBF8F3), QColor(0xFFCFC3B0), shade).rgba(), 3))
        << std::hex << page.rgba();
    const QImage back = renderPainter(BrandBadgePainter({behind}), {100, 100});
    EXPECT_TRUE(near(pixel(back, 45, 47), lerpColor(QColor(0xFFEDE4D6), QColor(0xFFCFC3B0), shade).rgba(), 3));
    // At rest the same spot shows the flat page.
    EXPECT_TRUE(near(pixel(rest, 54, 47), 0xFFFBF8F3, 3));
}

TEST(DecorationsTest, PagesHingeOnTheSpine)
{
    // From flat right through upright to flat left. The edge goes 0.9, 0.7, 0.5, about 0.33 and
    // 0.1.
    for (const double angle : {0.0, kPi / 3, kPi / 2, 2.0, kPi}) {
        const QRectF badge = badgePagePath(angle).boundingRect();
        const double edge = 0.5 + 0.4 * std::cos(angle);
        // Cutting both sides at the spine makes one formula fit all angles: on the side the page
        // faces it compares the edge, on the other it checks that nothing crosses 0.5.
        EXPECT_NEAR(std::min(badge.left(), 0.5), std::min(edge, 0.5), 1e-9);
        EXPECT_NEAR(std::max(badge.right(), 0.5), std::max(edge, 0.5), 1e-9);
        const QRectF mark = markPagePath(angle).boundingRect();
        EXPECT_NEAR(std::max(mark.right(), 0.5), std::max(0.5 + 0.37 * std::cos(angle), 0.5), 1e-9);
    }
}

TEST(DecorationsTest, DashedBorderLeavesGaps)
{
    const QImage image = renderPainter(DashedBorderPainter(QColor(kRed)), {120, 60});
    // Along the straight top edge (y = 0.65) there are inked and empty runs.
    int inked = 0, clear = 0;
    // The range leaves out the rounded corners, where the path bends away from row 0. Its 80
    // pixels are split between the two counters.
    for (int x = 20; x < 100; ++x)
        (pixel(image, x, 0).alpha() > 60 ? inked : clear)++;
    EXPECT_GT(inked, 20);
    EXPECT_GT(clear, 20);
    // Nothing inside.
    EXPECT_EQ(countNear(image, QRect(10, 10, 100, 40), 0x00000000, 0), 100 * 40);
}

} // namespace
} // namespace brivane
