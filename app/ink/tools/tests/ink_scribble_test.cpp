// Scribble-to-erase: which strokes count as scribbles, what a scribble removes (strokes and
// text boxes, in one edit), and the scribbles that must stay ink.

#include "app/ink/tools/ink_eraser.h"
#include "app/ink/tools/tests/tool_fixture.h"

namespace brivane {
namespace {

using namespace brivane::testing;

// Side to side between x = left and x = right, drifting down by `drift` per point.
std::vector<QPointF> sideToSide(double left, double right, double top, int count, double drift = 3)
{
    // The x coordinate swaps sides at each point, so every inner point is a reversal. With top
    // 100, ten points and the default drift, the rows run from y = 100 to 127.
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(i % 2 == 0 ? left : right, top + drift * i);
    return points;
}

// Builds the finished pen stroke that is handed to scribbleErase. It is copied out of the shared
// pointer so that it can be changed, and its audio link is cleared.
InkStroke scribble(const std::vector<QPointF>& points, InkTool tool = InkTool::pen, double width = 2)
{
    InkStroke s = *makeStroke("", 0, points, width, tool);
    s.audioLink.reset();
    return s;
}

// A handwritten word: short vertical strokes at x = 120, 140, 160, 180 from y 105 to 122.
std::vector<StrokePtr> word()
{
    std::vector<StrokePtr> strokes;
    // The strokes are placed so that sideToSide(100, 200, 100, 10) crosses each of them at least
    // five times. At x = 140, for example, its legs pass at y = 107.2, 110.8, 113.2, 116.8 and
    // 119.2, all between 105 and 122. Moving the strokes or changing the drift can drop one below
    // the five crossings needed.
    for (int i = 0; i < 4; ++i)
        strokes.push_back(
            makeStroke(QString("w%1").arg(i), i + 1, line({120.0 + 20 * i, 105}, {120.0 + 20 * i, 122}, 10)));
    return strokes;
}

class ScribbleTest : public ToolFixture { };

TEST_F(ScribbleTest, AScribbleOverWritingAndATextBoxRemovesThemInOneEdit)
{
    std::vector<StrokePtr> strokes = word();
    // Lies at y = 500, far below the scribble's last row at 127, so it must survive.
    const StrokePtr far = makeStroke("far", 9, line({100, 500}, {200, 500}, 10));
    strokes.push_back(far);
    const TextBoxPtr box = makeTextBox("box", 110, 104, 80, 10);
    const ImagePtr photo = makeImage("photo", 105, 102, 90, 20, 1);
    load(strokes, {box}, {photo});
    const PageSnapshot before = snapshot();
    int pulses = 0;
    // Four strokes and a box go at once, but the user should feel a single pulse.
    controller.feedback = [&] { ++pulses; };

    EXPECT_TRUE(scribbleErase(controller, scribble(sideToSide(100, 200, 100, 10))));
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"far"});
    EXPECT_TRUE(controller.textBoxes().empty());
    EXPECT_EQ(controller.images().size(), 1u); // photos are never scribbled away
    EXPECT_EQ(pulses, 1);
    ASSERT_EQ(controller.undoStack().size(), 1u);
    EXPECT_EQ(idsOf(controller.undoStack().back().strokesRemoved), QStringList({"w0", "w1", "w2", "w3"}));
    EXPECT_EQ(idsOf(controller.undoStack().back().textBoxesRemoved), QStringList{"box"});
    // The undo entry holds removals only: the scribble itself never becomes ink on the page.
    EXPECT_TRUE(controller.undoStack().back().strokesAdded.empty());

    controller.undoInkEdit();
    // One undo must bring back everything, in the same state as before the scribble.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScribbleTest, StrokesThatAreNoScribbleOrMayNotScribbleStayInk)
{
    load(word(), {makeTextBox("box", 110, 104, 80, 10)});
    const PageSnapshot before = snapshot();
    // Each stroke fails for one reason. The highlighter draws the same path that erases with a
    // pen, the tiny one has plenty of reversals but is only 4 wide, and the last is a proper
    // scribble with nothing under it. A false result means the caller keeps the stroke as ink.
    struct Case {
        const char* name;
        InkStroke stroke;
    } cases[] = {
        {"straight line", scribble(line({100, 110}, {200, 112}, 20))},
        {"highlighter", scribble(sideToSide(100, 200, 100, 10), InkTool::highlighter)},
        {"seven points", scribble(sideToSide(100, 200, 100, 7))},
        {"tiny", scribble(sideToSide(150, 154, 110, 12, 0.2))},
        {"empty paper", scribble(sideToSide(300, 400, 600, 10))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(scribbleErase(controller, c.stroke));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(controller.undoStack().empty());
    }

    // This scribble would erase the word and the box if allowed, so only the setting, and then the
    // snapped shape, can be what stops it. Each is put back before the next check so that the two
    // do not mix.
    settings.scribbleErase = false;
    EXPECT_FALSE(scribbleErase(controller, scribble(sideToSide(100, 200, 100, 10))));
    settings.scribbleErase = true;
    controller.live.snappedKind = InkShapeKind::line;
    EXPECT_FALSE(scribbleErase(controller, scribble(sideToSide(100, 200, 100, 10))));
    controller.live.snappedKind.reset();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScribbleTest, TheTextBoxBeingEditedIsNeverScribbledAway)
{
    const TextBoxPtr box = makeTextBox("box", 110, 104, 80, 10);
    load({}, {box});
    // The box is the only thing under the scribble. With it excluded there is nothing to erase,
    // and the result is false.
    controller.beginTextEdit(*box, *box);
    EXPECT_FALSE(scribbleErase(controller, scribble(sideToSide(100, 200, 100, 10))));
    EXPECT_EQ(controller.textBoxes().size(), 1u);
}

TEST_F(ScribbleTest, ABoxIsErasedWithoutCrossingsButStrokesNeedFiveCrossings)
{
    // Horizontal strokes between the scribble's rows are covered but never crossed.
    const StrokePtr flat = makeStroke("flat", 1, line({130, 113.5}, {170, 114.5}, 8));
    const TextBoxPtr box = makeTextBox("box", 110, 104, 80, 10);
    load({flat}, {box});
    // The leg from (100, 112) to (200, 115) is the nearest above the flat stroke: it is at y =
    // 112.9 where the stroke is at 113.5, and at 114.1 where the stroke is at 114.5, so they never
    // meet. The box has no such test and goes.
    EXPECT_TRUE(scribbleErase(controller, scribble(sideToSide(100, 200, 100, 10))));
    EXPECT_EQ(idsOf(controller.strokes()), QStringList{"flat"});
    EXPECT_TRUE(controller.textBoxes().empty());
}

TEST_F(ScribbleTest, AnAcrossScribbleMustCoverAFifthOfItsBox)
{
    // Up and down while moving right: x 100..200, y between 100 and 140.
    std::vector<QPointF> zigzag;
    // x only ever grows while y turns back at each inner point, so the reversals lie across the
    // main direction of the stroke.
    for (int i = 0; i <= 10; ++i)
        zigzag.emplace_back(100 + 10 * i, i % 2 == 0 ? 100 : 140);
    // The coverage rule is for across scribbles, so the cases below mean nothing if the zigzag is
    // classed otherwise.
    ASSERT_EQ(classifyScribble(zigzag), ScribbleAxis::across);
    // The scribble's bounds are 100 x 40 = 4000, so a box must cover 800. The small one covers 20
    // x 10.4 = 208, about 5 percent, and the large one 80 x 23.4 = 1872, about 47 percent.
    struct Case {
        const char* name;
        TextBoxPtr box;
        bool erased;
    } cases[] = {
        {"small mark", makeTextBox("small", 140, 115, 20, 8), false}, // 20 x 10.4 of 100 x 40
        {"large box", makeTextBox("large", 110, 108, 80, 18), true},  // 80 x 23.4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading has to replace the page: the small box survives the first case and would
        // otherwise spoil the empty check of the second.
        load({}, {c.box});
        EXPECT_EQ(scribbleErase(controller, scribble(zigzag)), c.erased);
        EXPECT_EQ(controller.textBoxes().empty(), c.erased);
    }
}

TEST(ScribbleClassifyTest, ReversalsAlongOrAcrossThePrincipalAxisDecide)
{
    // Uses the given values as x and moves y down by 1 per point, so the wide cases run mainly
    // along x: 50 across against 9 down.
    auto drifting = [](std::vector<double> xs) {
        std::vector<QPointF> points;
        for (size_t i = 0; i < xs.size(); ++i)
            points.emplace_back(xs[i], double(i));
        return points;
    };
    // The first two cases differ only in the final 25. With it, the path turns at 50, 0, 50 and 0,
    // which is four reversals; without it the last 0 is just the end, which leaves three. Seven
    // points are refused in spite of five reversals, and the last case runs steadily from 0 to 90
    // without turning back.
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        std::optional<ScribbleAxis> axis;
    } cases[] = {
        {"four reversals", drifting({0, 25, 50, 25, 0, 25, 50, 25, 0, 25}), ScribbleAxis::along},
        {"three reversals", drifting({0, 25, 50, 25, 0, 25, 50, 25, 0}), std::nullopt},
        {"seven points", drifting({0, 50, 0, 50, 0, 50, 0}), std::nullopt},
        {"tiny jitter", drifting({0, 1, 2, 1, 0, 1, 2, 1, 0, 1}), std::nullopt},
        {"too short", drifting({0, 10, 20, 30, 40, 50, 60, 70, 80, 90}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classifyScribble(c.points), c.axis);
    }
    EXPECT_EQ(scribbleAxisName(ScribbleAxis::across), "ScribbleAxis.across");
}

} // namespace
} // namespace brivane
