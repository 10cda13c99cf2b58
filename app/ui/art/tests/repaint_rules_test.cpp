/*
 * Checks when a painter rebuilt with new inputs asks for a fresh paint. Each table row pairs two
 * painter factories with an expected answer; a loop builds both painters and passes the earlier
 * one to the later one's shouldRepaintAny. The rows cover inputs compared by value, inputs
 * compared by identity, inputs left out of the comparison, and painters of different types. A
 * second test puts painters into a PainterView and counts paint events, so the rule is also seen
 * through setPainter.
 */
#include "app/ui/art/art_painter.h"
#include "app/ui/art/brand_painters.h"
#include "app/ui/art/decorations.h"
#include "app/ui/art/desk_scene_painter.h"
#include "app/ui/art/feature_demo.h"
#include "app/ui/art/landscape_painter.h"
#include "app/ui/art/utility_painters.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace brivane {
namespace {

using Make = std::function<std::shared_ptr<ArtPainter>()>;

// One row of the table. It holds factories rather than finished painters, so old and rebuilt are
// separate objects even when their inputs match, and a false result cannot come from comparing a
// painter with itself.
struct RepaintCase {
    const char* name;
    Make old;
    Make rebuilt;
    // Expected result of rebuilt->shouldRepaintAny(*old): the new painter is asked and the old one
    // is the argument.
    bool repaints;
};

// Colours built anew from the same components, so value comparison is what is tested.
QColor red()
{
    return QColor(255, 0, 0);
}
QColor blue()
{
    return QColor(0, 0, 255);
}
// NaN is unequal to everything, itself included, so two waveforms built with this same progress
// still count as different and their row expects a repaint.
const double kNaN = std::nan("");

// The parameters run card, ink, line, muted, which is not the order of the struct's members. For
// example, demoColors(Qt::white, QColor(0x24305E), red(), blue()) repeats the default card and ink
// and changes only line to red and muted to blue.
FeatureDemoColors demoColors(QColor card = QColor(Qt::white), QColor ink = QColor(0x24305E),
                             QColor line = QColor(Qt::gray), QColor muted = QColor(Qt::darkGray))
{
    // The values are matched to members by position, so line has to come before ink. Both are
    // QColor, so swapping them would still compile while the ink and line rows tested each other's
    // member.
    return {card, line, ink, muted, TextStyle{}};
}

// One list object shared by the demo rows. Sharing matters because the labels are compared by
// object: a row that passes this pointer to both painters sees no change in the labels.
const std::shared_ptr<const QStringList> kLabels = std::make_shared<const QStringList>(QStringList{"a", "b"});
// Both try pad painters get this same empty list and the same colour, yet their row expects a
// repaint, so equal inputs never spare that painter in this table.
const std::vector<TryPadStroke> kStrokes;

// Turns constructor arguments into a factory for painter type P. Arguments are taken by value, so
// a row whose result depends on which object is passed, such as the landscape palettes, uses its
// own lambda instead.
template <class P, class... Args>
Make make(Args... args)
{
    // Capturing by copy keeps the arguments alive after make returns. Capturing by reference would
    // leave the factory with dangling parameters by the time the loop calls it.
    return [=] { return std::make_shared<P>(args...); };
}

// Each painter type has rows that change one compared input at a time, so a failing row points at
// the single comparison that is missing or superfluous.
TEST(RepaintRulesTest, EveryPainterComparesItsListedInputs)
{
    // Equal in content to the shared dusk palette but a different object. The lambda in the table
    // captures it by reference, so it has to outlive the loop below.
    const LandscapePalette copyOfDusk = duskLandscape();
    // A false row with differing inputs records that an input is deliberately not compared: the
    // demo painter gives false for 0.2 against 0.7, and the badge for other scale values. Colours
    // count down to alpha, so 255 against 254 is a change. The landscape rows go by palette
    // identity: the same set gives false, an equal copy gives true. Vectors go by content, so two
    // separately built lists holding 0.5 are equal. The last two rows compare different painter
    // types in both directions.
    const RepaintCase
        cases[] =
            {
                {"sprout same colour", make<SproutMarkPainter>(red()), make<SproutMarkPainter>(red()), false},
                {"sprout width ignored", make<SproutMarkPainter>(red(), 1.4), make<SproutMarkPainter>(red(), 3.0),
                 false},
                {"sprout colour", make<SproutMarkPainter>(red()), make<SproutMarkPainter>(blue()), true},
                {"wave same", make<WaveBandPainter>(red(), blue()), make<WaveBandPainter>(red(), blue()), false},
                {"wave upper", make<WaveBandPainter>(red(), blue()), make<WaveBandPainter>(blue(), blue()), true},
                {"wave lower", make<WaveBandPainter>(red(), blue()), make<WaveBandPainter>(red(), red()), true},
                {"strokes same", make<StrokesMarkPainter>(red()), make<StrokesMarkPainter>(red()), false},
                {"strokes colour", make<StrokesMarkPainter>(red()), make<StrokesMarkPainter>(blue()), true},
                {"sparkle colour", make<SparkleMarkPainter>(red()), make<SparkleMarkPainter>(blue()), true},
                {"sparkle alpha", make<SparkleMarkPainter>(red()), make<SparkleMarkPainter>(QColor(255, 0, 0, 254)),
                 true},
                {"sparkles never", make<SparklesMarkPainter>(), make<SparklesMarkPainter>(), false},
                {"heart same", make<HeartMarkPainter>(red()), make<HeartMarkPainter>(red()), false},
                {"heart colour", make<HeartMarkPainter>(red()), make<HeartMarkPainter>(blue()), true},
                {"landscape same set", [] { return std::make_shared<LandscapePainter>(duskLandscape()); },
                 [] { return std::make_shared<LandscapePainter>(duskLandscape()); }, false},
                {"landscape equal copy", [] { return std::make_shared<LandscapePainter>(duskLandscape()); },
                 [&] { return std::make_shared<LandscapePainter>(copyOfDusk); }, true},
                {"badge equal list", make<BrandBadgePainter>(std::vector<double>{0.5}),
                 make<BrandBadgePainter>(std::vector<double>{0.5}), false},
                {"badge empty to one", make<BrandBadgePainter>(std::vector<double>{}),
                 make<BrandBadgePainter>(std::vector<double>{0.5}), true},
                {"badge angle", make<BrandBadgePainter>(std::vector<double>{0.5}),
                 make<BrandBadgePainter>(std::vector<double>{0.6}), true},
                {"badge scale ignored", make<BrandBadgePainter>(std::vector<double>{0.5}, 0.78, 0.27),
                 make<BrandBadgePainter>(std::vector<double>{0.5}, 0.5, 0.1), false},
                {"mark same", make<BrandMarkPainter>(red(), blue(), std::vector<double>{0.5}),
                 make<BrandMarkPainter>(red(), blue(), std::vector<double>{0.5}), false},
                {"mark line", make<BrandMarkPainter>(red(), blue(), std::vector<double>{}),
                 make<BrandMarkPainter>(blue(), blue(), std::vector<double>{}), true},
                {"mark fill", make<BrandMarkPainter>(red(), blue(), std::vector<double>{}),
                 make<BrandMarkPainter>(red(), red(), std::vector<double>{}), true},
                {"mark angles", make<BrandMarkPainter>(red(), blue(), std::vector<double>{0.5}),
                 make<BrandMarkPainter>(red(), blue(), std::vector<double>{0.5, 0.1}), true},
                {"dashed same", make<DashedBorderPainter>(red()), make<DashedBorderPainter>(red(), 3.0, 1.0, 1.0, 4.0),
                 false},
                {"dashed colour", make<DashedBorderPainter>(red()), make<DashedBorderPainter>(blue()), true},
                {"desk same", make<DeskScenePainter>(true), make<DeskScenePainter>(true), false},
                {"desk dark", make<DeskScenePainter>(false), make<DeskScenePainter>(true), true},
                {"waveform same", make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()), false},
                {"waveform seed", make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(2), 0.5, red(), blue()), true},
                {"waveform progress", make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(1), 0.6, red(), blue()), true},
                {"waveform NaN", make<WaveformBarsPainter>(std::int64_t(1), kNaN, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(1), kNaN, red(), blue()), true},
                {"waveform played", make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(1), 0.5, blue(), blue()), true},
                {"waveform remaining", make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), blue()),
                 make<WaveformBarsPainter>(std::int64_t(1), 0.5, red(), red()), true},
                {"try pad always", [] { return std::make_shared<TryPadPainter>(kStrokes, red()); },
                 [] { return std::make_shared<TryPadPainter>(kStrokes, red()); }, true},
                {"demo same", make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 make<FeatureDemoPainter>(OnboardingScene::write, 0.7, kLabels, demoColors()), false},
                {"demo scene", make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 make<FeatureDemoPainter>(OnboardingScene::split, 0.2, kLabels, demoColors()), true},
                {"demo labels object", make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 [] {
                     // Copies the strings into a new list object. The text is equal, but the
                     // pointer differs from kLabels, and that alone must cause a repaint.
                     return std::make_shared<FeatureDemoPainter>(
                         OnboardingScene::write, 0.2, std::make_shared<const QStringList>(*kLabels), demoColors());
                 },
                 true},
                {"demo card", make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors(red())), true},
                {"demo ink", make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors(Qt::white, red())), true},
                {"demo line and muted ignored",
                 make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels, demoColors()),
                 make<FeatureDemoPainter>(OnboardingScene::write, 0.2, kLabels,
                                          demoColors(Qt::white, QColor(0x24305E), red(), blue())),
                 false},
                {"hour grid same", make<HourGridPainter>(red()), make<HourGridPainter>(red()), false},
                {"hour grid colour", make<HourGridPainter>(red()), make<HourGridPainter>(blue()), true},
                {"rail same", make<AgendaRailPainter>(red(), blue(), true, false),
                 make<AgendaRailPainter>(red(), blue(), true, false), false},
                {"rail line", make<AgendaRailPainter>(red(), blue(), true, false),
                 make<AgendaRailPainter>(blue(), blue(), true, false), true},
                {"rail dot", make<AgendaRailPainter>(red(), blue(), true, false),
                 make<AgendaRailPainter>(red(), red(), true, false), true},
                {"rail first", make<AgendaRailPainter>(red(), blue(), true, false),
                 make<AgendaRailPainter>(red(), blue(), false, false), true},
                {"rail last", make<AgendaRailPainter>(red(), blue(), true, false),
                 make<AgendaRailPainter>(red(), blue(), true, true), true},
                {"ring same", make<ProgressRingPainter>(0.5, red(), blue()),
                 make<ProgressRingPainter>(0.5, red(), blue()), false},
                {"ring progress", make<ProgressRingPainter>(0.5, red(), blue()),
                 make<ProgressRingPainter>(0.6, red(), blue()), true},
                {"ring colour", make<ProgressRingPainter>(0.5, red(), blue()),
                 make<ProgressRingPainter>(0.5, blue(), blue()), true},
                {"ring track", make<ProgressRingPainter>(0.5, red(), blue()),
                 make<ProgressRingPainter>(0.5, red(), red()), true},
                {"other kind", make<SparklesMarkPainter>(), make<HeartMarkPainter>(red()), true},
                {"other kind reverse", make<HeartMarkPainter>(red()), make<SparklesMarkPainter>(), true},
            };
    // The check inside is an EXPECT, so one wrong row does not hide the rows after it, and the
    // row's name tells which one failed.
    for (const RepaintCase& c : cases) {
        const auto old = c.old();
        const auto rebuilt = c.rebuilt();
        EXPECT_EQ(rebuilt->shouldRepaintAny(*old), c.repaints) << c.name;
    }
}

// Makes paint events countable from outside, since paintEvent is otherwise a protected detail of
// the view.
class CountingView : public PainterView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        // Forwarding to the base class keeps the view's own painting in place, so the count is
        // taken from a view that behaves as usual.
        PainterView::paintEvent(event);
    }
};

// Follows one view through three painters: a first one to get it painted, an equal one that must
// cause no paint, and a different one that must cause one.
TEST(RepaintRulesTest, PainterViewPaintsOnlyWhenTheTestSaysSo)
{
    CountingView view;
    view.resize(20, 20);
    view.setPainter(std::make_shared<HeartMarkPainter>(red()));
    view.show();
    // Showing a widget paints it later, from the event loop. Waiting here keeps that first paint
    // from being counted against the equal painter below.
    ASSERT_TRUE(testing::spinUntil([&] { return view.paints > 0; }));
    view.paints = 0;

    // The pointer is new although the colour is equal, so a view that repainted on every new
    // painter object would fail here.
    view.setPainter(std::make_shared<HeartMarkPainter>(red())); // equal colour built anew
    // A requested update is delivered through the event loop. Without draining it, the count would
    // still be 0 even if a repaint had been scheduled.
    testing::drainEvents();
    EXPECT_EQ(view.paints, 0);

    // The counterpart to the check above: it shows that the view can still repaint, so the zero
    // count was not the result of a view that had stopped painting.
    view.setPainter(std::make_shared<HeartMarkPainter>(blue()));
    ASSERT_TRUE(testing::spinUntil([&] { return view.paints > 0; }));
}

} // namespace
} // namespace brivane
