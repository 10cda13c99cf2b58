/*
 * Renders the feature demo scenes at chosen moments and probes single pixels or counts colours in
 * small areas. At the default size of 300 by 220 the design canvas maps one to one onto pixels, so
 * a probe uses the same coordinates as the scene's painting code. Times are picked inside, between
 * or after the phases of a scene, so moving a phase can make a probe fail although the drawing is
 * intact. The last test covers the view, which turns clock time into scene progress and holds a
 * still frame under reduced motion.
 */
#include "app/l10n/app_texts_lookup.h"
#include "app/ui/art/feature_demo.h"
#include "app/ui/art/internal/demo_scenes.h"
#include "app/ui/art/tests/art_test_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_palette.h"

#include <gtest/gtest.h>

#include <memory>

namespace brivane {
namespace {

using testing::countNear;
using testing::near;
using testing::pixel;

constexpr QRgb kCard = 0xFFFFFFFF;
constexpr QRgb kLine = 0xFFDDDDDD;
constexpr QRgb kInk = 0xFF24305E;
constexpr QRgb kMuted = 0xFF777777;

// Fixed colours in place of a theme, so the expected pixels below do not move when the palette
// changes.
FeatureDemoColors testColors()
{
    TextStyle label;
    label.family = fonts::figtree;
    label.size = 11;
    label.weight = 700;
    label.color = QColor::fromRgba(kMuted);
    return {QColor::fromRgba(kCard), QColor::fromRgba(kLine), QColor::fromRgba(kInk), QColor::fromRgba(kMuted), label};
}

// The labels are copied into a shared list, which the painter takes along. The default size is the
// design size.
QImage demo(OnboardingScene scene, double t, QStringList labels = {}, QSize size = {300, 220})
{
    const FeatureDemoPainter painter(scene, t, std::make_shared<const QStringList>(labels), testColors());
    return renderPainter(painter, size);
}

// Colour expected where a translucent colour lies on an opaque base: gold at 0.3 on the card, for
// example, is 0.7 card plus 0.3 gold.
QRgb over(QRgb base, QRgb color, double alpha)
{
    return lerpColor(QColor::fromRgba(base), QColor::fromRgba(color), alpha).rgba();
}

class FeatureDemoTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before its first test, as the label style names a bundled
    // font.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

TEST_F(FeatureDemoTest, EverySceneRendersIdenticalPixelsForIdenticalInputs)
{
    const QStringList labels{"Left label", "Right label"};
    for (const OnboardingScene scene : kOnboardingScenes) {
        // Both ends of the loop and moments in between, so that most phases are caught at least
        // once in motion.
        for (const double t : {0.0, 0.13, 0.37, 0.5, 0.61, 0.77, 0.95, 1.0}) {
            const QImage first = demo(scene, t, labels);
            EXPECT_EQ(first, demo(scene, t, labels)) << onboardingSceneName(scene).toStdString() << t;
            EXPECT_GT(countNear(first, first.rect(), kCard, 0), 1000) << "a card is drawn";
        }
    }
}

TEST_F(FeatureDemoTest, StillFramesAndNames)
{
    const std::pair<OnboardingScene, double> frames[] = {
        {OnboardingScene::write, 1.0},     {OnboardingScene::scribble, 0.61}, {OnboardingScene::ruler, 0.9},
        {OnboardingScene::highlight, 0.9}, {OnboardingScene::keyboard, 0.9},  {OnboardingScene::move, 0.5},
        {OnboardingScene::split, 0.3},     {OnboardingScene::shared, 0.95},   {OnboardingScene::record, 0.9},
        {OnboardingScene::planner, 1.0},   {OnboardingScene::study, 1.0},
    };
    // Compared exactly, as these are plain constants. They are the frames that the view shows
    // under reduced motion: 0.3 for split and 0.61 for scribble in the last test.
    for (const auto& [scene, t] : frames)
        EXPECT_EQ(featureDemoStillFrame(scene), t) << onboardingSceneName(scene).toStdString();
    EXPECT_EQ(onboardingSceneName(OnboardingScene::shared), "shared");
}

TEST_F(FeatureDemoTest, LabelsComeFromTheCatalogue)
{
    const auto texts = lookupAppTexts(QStringView(u"en"));
    EXPECT_EQ(featureDemoLabels(OnboardingScene::scribble, *texts),
              (QStringList{"Over writing: erases", "On empty paper: colors"}));
    EXPECT_EQ(featureDemoLabels(OnboardingScene::shared, *texts), (QStringList{"You", "Sam"}));
    EXPECT_TRUE(featureDemoLabels(OnboardingScene::write, *texts).isEmpty());
    const auto italian = lookupAppTexts(QStringView(u"it"));
    // The name is the same in both languages.
    EXPECT_EQ(featureDemoLabels(OnboardingScene::shared, *italian)[1], "Sam");
}

TEST_F(FeatureDemoTest, WriteSnapsTheLoopToAnEllipse)
{
    const QImage start = demo(OnboardingScene::write, 0);
    // Pen at the start of the line: its body leans up-left of (42, 60).
    EXPECT_TRUE(near(pixel(start, 25, 39), 0xFFF2705E, 30));
    EXPECT_TRUE(near(pixel(start, 196, 140), kCard, 4)); // no ellipse yet
    // A small area at the far end of the writing: it has no ink at the start and is filled at 0.9,
    // so it tells whether the line is complete.
    EXPECT_EQ(countNear(start, QRect(186, 54, 8, 8), kInk, 60), 0);

    const QImage snapped = demo(OnboardingScene::write, 0.9);
    EXPECT_TRUE(near(pixel(snapped, 195, 140), 0xFFF2705E, 40));      // the snapped ellipse
    EXPECT_TRUE(near(pixel(snapped, 25, 39), kCard, 4));              // no pen
    EXPECT_GT(countNear(snapped, QRect(186, 54, 8, 8), kInk, 60), 0); // writing complete
}

TEST_F(FeatureDemoTest, ScribbleErasesWritingAndColoursEmptyPaper)
{
    const QImage mid = demo(OnboardingScene::scribble, 0.5);
    EXPECT_EQ(countNear(mid, QRect(24, 56, 104, 20), kInk, 40), 0);  // first word gone
    EXPECT_TRUE(near(pixel(mid, 68, 72), 0xFF5E8C73, 30));           // its check mark
    EXPECT_GT(countNear(mid, QRect(24, 118, 104, 20), kInk, 40), 0); // second word still there
    // The stroke runs from left to right: at 0.5 it has passed x = 48 but not reached 112.
    EXPECT_TRUE(near(pixel(mid, 48, 128), 0xFFF2705E, 40));          // scribble drawn so far
    EXPECT_FALSE(near(pixel(mid, 112, 128), 0xFFF2705E, 60));        // not yet this far

    // The still frame falls after the second scribble is finished and before its word is erased,
    // so stroke and word show together.
    const QImage still = demo(OnboardingScene::scribble, 0.61);
    EXPECT_TRUE(near(pixel(still, 112, 128), 0xFFF2705E, 40)); // complete scribble
    EXPECT_GT(countNear(still, QRect(24, 118, 104, 20), kInk, 40), 0);
    EXPECT_TRUE(near(pixel(still, 68, 72), 0xFF5E8C73, 30));
    // The colouring on empty paper stays.
    EXPECT_GT(countNear(demo(OnboardingScene::scribble, 1.0), QRect(176, 58, 94, 60), 0xFFE8B04A, 30), 100);
}

TEST_F(FeatureDemoTest, TwoLabelScenesDrawLabelsOnlyWithTwoOfThem)
{
    for (const OnboardingScene scene : {OnboardingScene::scribble, OnboardingScene::shared}) {
        const double t = featureDemoStillFrame(scene);
        const QImage none = demo(scene, t);
        // A single label must give the same image as none, because the labels are drawn as a pair
        // or not at all.
        EXPECT_EQ(demo(scene, t, {"Only one"}), none);
        const QImage two = demo(scene, t, {"Over writing: erases", "On empty paper: colors"});
        EXPECT_NE(two, none);
        // The labels change nothing but their own band.
        const QRect band = scene == OnboardingScene::scribble ? QRect(0, 178, 300, 42) : QRect(0, 0, 300, 33);
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 300; ++x) {
                if (!band.contains(x, y)) {
                    // ASSERT ends the test at the first differing pixel; otherwise a shifted label
                    // could report thousands of them.
                    ASSERT_EQ(two.pixel(x, y), none.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(FeatureDemoTest, RulerEndsTurnedWithTheLineDrawn)
{
    // Both probes fit c = (150, 118): 22 across the ruler at 15 degrees gives about (155.7, 96.7),
    // and 62 back along it gives about (90, 102).
    const QImage end = demo(OnboardingScene::ruler, 1.0);
    // The line's middle is c - 22 n with the ruler at 15 degrees.
    EXPECT_TRUE(near(pixel(end, 155, 96), 0xFFF2705E, 50));
    // No fingers at c - 62 u, no pen.
    EXPECT_TRUE(near(pixel(end, 90, 102), kCard, 4));
    // Early on the ruler still lies level, so the same finger is looked for near (88, 118).
    EXPECT_GT(countNear(demo(OnboardingScene::ruler, 0.1), QRect(80, 108, 20, 20), 0xFFF2705E, 40), 0);
}

TEST_F(FeatureDemoTest, HighlighterKeepsWritingDark)
{
    const QImage between = demo(OnboardingScene::highlight, 0.45);
    // Yellow at 128 / 255 over white leaves red and green at 255 and brings blue to about 127.
    EXPECT_TRUE(near(pixel(between, 230, 112), over(kCard, 0xFFFFFF00, 128 / 255.0), 6));
    int dark = 0;
    for (int y = 110; y < 128; ++y)
        for (int x = 42; x < 240; ++x)
            if (qRed(between.pixel(x, y)) < 90 && qGreen(between.pixel(x, y)) < 90)
                ++dark;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(countNear(between, between.rect(), 0xFFE8B04A, 20), 0); // no pen between strokes
    // The counterpart during a stroke, proving that the search for the pen colour can find it.
    EXPECT_GT(countNear(demo(OnboardingScene::highlight, 0.25), between.rect(), 0xFFE8B04A, 20), 0);
}

TEST_F(FeatureDemoTest, KeyboardHasTypedEverythingByHalfTime)
{
    const QImage typed = demo(OnboardingScene::keyboard, 0.5);
    // The last word is a bar of ink at 0.8 over the card.
    EXPECT_TRUE(near(pixel(typed, 158, 92), over(kCard, kInk, 0.8), 6));     // last word complete
    EXPECT_EQ(countNear(typed, QRect(20, 10, 260, 118), 0xFFF2705E, 60), 0); // no caret
    EXPECT_EQ(countNear(typed, QRect(46, 140, 208, 70), 0xFFF2705E, 60), 0); // no lit key
    // While typing is under way the same area does contain the accent colour, so the zero above is
    // meaningful.
    EXPECT_GT(countNear(demo(OnboardingScene::keyboard, 0.2), QRect(46, 140, 208, 70), 0xFFF2705E, 60), 0);
}

TEST_F(FeatureDemoTest, MoveAndSplitStillFrames)
{
    // The pan is about 0.69 done at t = 0.5, which moves the finger by (19.4, -44.3). The probe
    // lies some 10 pixels right of its centre.
    const QImage move = demo(OnboardingScene::move, 0.5);
    // The finger rides on the page at c + (24, 30) + offset, about (193.4, 95.7).
    EXPECT_TRUE(near(pixel(move, 203, 95), 0xFFF2705E, 60));

    const QImage split = demo(OnboardingScene::split, 0.3);
    // The handle covers x 195 to 201 and y 90 to 130. Row 92 is near its top, away from the finger
    // centred on y = 110.
    EXPECT_TRUE(near(pixel(split, 198, 92), 0xFFF2705E, 20)); // active 6-wide handle at 198
    EXPECT_FALSE(near(pixel(split, 202, 92), 0xFFF2705E, 60));
    EXPECT_DOUBLE_EQ(art::splitDividerPosition(0.3), 198);

    const QImage back = demo(OnboardingScene::split, 1.0);
    EXPECT_DOUBLE_EQ(art::splitDividerPosition(1.0), 150);
    // At rest the handle covers 148 to 152, so 153 is just outside it.
    EXPECT_TRUE(near(pixel(back, 150, 92), kMuted, 10)); // resting 4-wide handle
    EXPECT_FALSE(near(pixel(back, 153, 92), kMuted, 10));
    EXPECT_EQ(countNear(back, QRect(126, 84, 30, 52), 0xFFF2705E, 60), 0); // no finger
}

TEST_F(FeatureDemoTest, SharedShowsBothCopiesAndComments)
{
    // 0.47 lies between the phases: the dots pause from 0.46 to 0.56, the first pen is gone since
    // 0.34, and the second comes after 0.48.
    const QImage gap = demo(OnboardingScene::shared, 0.47);
    EXPECT_EQ(pixel(gap, 144, 112).alpha(), 0);               // no sync dots
    EXPECT_EQ(countNear(gap, gap.rect(), 0xFFF2705E, 60), 0); // no pen, no box yet
    EXPECT_GT(pixel(demo(OnboardingScene::shared, 0.3), 144, 112).alpha(), 0);

    const QImage still = demo(OnboardingScene::shared, 0.95);
    // The comment is fully faded in by 0.92. Row 165 lies below its second text line, drawn around
    // y = 162, so the probe sees the plain fill.
    EXPECT_TRUE(near(pixel(still, 100, 165), over(kCard, 0xFFE8B04A, 0.3), 6)); // comment on A
    EXPECT_TRUE(near(pixel(still, 246, 165), over(kCard, 0xFFE8B04A, 0.3), 6)); // comment on B
    EXPECT_TRUE(near(pixel(still, 18, 76), 0xFFF2705E, 60));                    // A's box
    EXPECT_TRUE(near(pixel(still, 164, 76), 0xFFF2705E, 60));                   // B's box
    // The gap between the cards is never filled, so it is transparent again once the dots are
    // gone.
    EXPECT_EQ(pixel(still, 144, 112).alpha(), 0);
    EXPECT_EQ(countNear(still, still.rect(), 0xFF7B7FD4, 30), 0); // no other pen
}

TEST_F(FeatureDemoTest, RecordPlannerAndStudyFrames)
{
    const QImage record = demo(OnboardingScene::record, 0.9);
    EXPECT_TRUE(near(pixel(record, 240, 116), kLine, 6));
    EXPECT_TRUE(near(pixel(record, 210, 144), over(kCard, 0xFFE8B04A, 0.6), 6)); // highlighted row
    EXPECT_TRUE(near(pixel(record, 185, 172), kLine, 6));
    EXPECT_GT(countNear(record, QRect(38, 108, 36, 16), kMuted, 80), 0); // a time label
    // Early in the loop the same places are empty, which ties the rows and the time label to
    // progress.
    const QImage early = demo(OnboardingScene::record, 0.1);
    EXPECT_TRUE(near(pixel(early, 100, 116), kCard, 2));
    EXPECT_EQ(countNear(early, QRect(38, 108, 36, 16), kMuted, 80), 0);

    const QImage planner = demo(OnboardingScene::planner, 1.0);
    EXPECT_TRUE(near(pixel(planner, 128, 80), over(kCard, 0xFF7B7FD4, 0.85), 6)); // block 0
    EXPECT_TRUE(near(pixel(planner, 92, 38), 0xFFE8B04A, 6));                     // notification at top 18
    // Alpha 0, not the card colour: the photo lies on bare canvas, and nothing is left there when
    // it goes.
    EXPECT_EQ(pixel(planner, 50, 110).alpha(), 0);                                // the photo is gone
    const QImage photo = demo(OnboardingScene::planner, 0);
    EXPECT_TRUE(near(pixel(photo, 18, 100), 0xFFF2705E, 60));
    EXPECT_TRUE(near(pixel(photo, 128, 80), kCard, 2)); // no blocks yet

    const QImage study0 = demo(OnboardingScene::study, 0);
    EXPECT_TRUE(near(pixel(study0, 218, 110), 0xFF24305E, 2)); // centre node
    EXPECT_TRUE(near(pixel(study0, 172, 54), kCard, 2));       // no nodes
    EXPECT_TRUE(near(pixel(study0, 60, 40), kCard, 2));        // notes not begun
    EXPECT_TRUE(near(pixel(study0, 270, 27), 0xFFE8B04A, 30)); // sparkle at R = 6
    // 6 above the sparkle's centre is just past its tip, so a larger sparkle would colour this
    // pixel.
    EXPECT_TRUE(near(pixel(study0, 270, 21), kCard, 10));
    const QImage study1 = demo(OnboardingScene::study, 1.0);
    EXPECT_TRUE(near(pixel(study1, 172, 54), 0xFFF2705E, 2));
    // 9 right of the node's centre, so inside a radius of 11 but outside a much smaller node.
    EXPECT_TRUE(near(pixel(study1, 181, 54), 0xFFF2705E, 30)); // radius 11
    EXPECT_TRUE(near(pixel(study1, 270, 21), kCard, 10));
    EXPECT_TRUE(near(pixel(study1, 60, 40), kLine, 4));
}

TEST_F(FeatureDemoTest, LargerSizesScaleTheDesignCanvas)
{
    const QImage big = demo(OnboardingScene::split, 0.3, {}, {600, 440});
    // Twice the design size doubles the position (198, 92) from the still frame test. The handle
    // now covers 390 to 402, so 406 is outside.
    EXPECT_TRUE(near(pixel(big, 396, 184), 0xFFF2705E, 20));
    EXPECT_FALSE(near(pixel(big, 406, 184), 0xFFF2705E, 60));
}

struct FakeClock {
    // Shared with the closures handed out, so writing through this pointer moves the time that the
    // view reads.
    std::shared_ptr<qint64> now = std::make_shared<qint64>(0);
    AnimationClock clock() const
    {
        auto time = now;
        return [time] { return *time; };
    }
};

TEST_F(FeatureDemoTest, ViewKeepsItsRatioAndFreezesUnderReducedMotion)
{
    FakeClock time;
    setAnimationsDisabled(true);
    FeatureDemoView view(OnboardingScene::split, {}, time.clock());
    // 600 x 220 / 300 = 440. In a 600 by 600 view that leaves 160, split evenly above and below,
    // hence the top of 80.
    EXPECT_EQ(view.heightForWidth(600), 440);
    view.resize(600, 600);
    EXPECT_EQ(view.demoRect(), QRectF(0, 80, 600, 440));
    view.show();
    EXPECT_DOUBLE_EQ(view.progress(), 0.3);
    *time.now += 1234;
    EXPECT_DOUBLE_EQ(view.progress(), 0.3);
    EXPECT_FALSE(view.isAnimating());
    // A new scene brings its own still frame at once, even while frozen.
    view.setScene(OnboardingScene::scribble);
    EXPECT_DOUBLE_EQ(view.progress(), 0.61);

    setAnimationsDisabled(false);
    EXPECT_TRUE(view.isAnimating());
    // The view may resume at some progress other than 0, so the steps below are measured from
    // here.
    const double before = view.progress();
    *time.now += 480; // a tenth of the loop
    EXPECT_NEAR(view.progress(), before + 0.1, 1e-9);
    *time.now += 4800;
    // 4800 ms is one whole loop, so the progress comes back to the same value.
    EXPECT_NEAR(view.progress(), before + 0.1, 1e-9); // loops

    setAnimationsDisabled(true);
    EXPECT_DOUBLE_EQ(view.progress(), 0.61);
    // Without a theme installed the light theme's colours are used.
    const auto painter = view.currentPainter();
    EXPECT_EQ(painter->scene(), OnboardingScene::scribble);
    // The override is global and this fixture has no TearDown to clear it, so the test does it
    // here.
    setAnimationsDisabled(std::nullopt);
}

} // namespace
} // namespace brivane
