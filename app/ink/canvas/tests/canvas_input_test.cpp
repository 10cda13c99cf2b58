// Routing of presses: one table decides what every pointer kind does with every tool, so these
// cases walk the table's rows, including the ones that protect a student from accidents (a
// resting hand under the pen, a mouse that would scrawl when the student set up a pen).

#include "app/ink/canvas/canvas_input.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using K = InkPointerKind;
using A = InkPointerAction;

// One row of the table: a press and the action it must lead to. The name shows up in the failure
// message.
struct RouteCase {
    const char* name;
    PointerRoute route;
    A expected;
};

// Sets just the kind and the tool, so the other fields keep their defaults. The rows named "pen
// set-up" rely on that: a mouse with the pen tool navigates because nothing turned mouseDraws on.
PointerRoute route(K kind, InkTool tool)
{
    PointerRoute r;
    r.kind = kind;
    r.tool = tool;
    return r;
}

// Takes the route by value and returns the changed copy, which lets a row adjust a few fields
// inside one expression.
template <class F>
PointerRoute with(PointerRoute r, F change)
{
    change(r);
    return r;
}

// Several rows set two competing conditions to fix which one wins. An active pen beats finger
// drawing, the eraser end erases even with space held, while a stylus tip with space navigates,
// and a trackpad stays ignored although mouseDraws is on.
TEST(PointerRouting, EveryRowOfTheTable)
{
    const RouteCase cases[] = {
        {"touch under an active pen",
         with(route(K::touch, InkTool::pen),
              [](auto& r) {
                  r.penActive = true;
                  r.fingerDrawing = true;
              }),
         A::ignore},
        {"touch with the text tool", with(route(K::touch, InkTool::text), [](auto& r) { r.fingerDrawing = true; }),
         A::navigate},
        {"touch with finger drawing", with(route(K::touch, InkTool::pen), [](auto& r) { r.fingerDrawing = true; }),
         A::draw},
        {"touch erasing with finger drawing",
         with(route(K::touch, InkTool::eraser), [](auto& r) { r.fingerDrawing = true; }), A::erase},
        {"touch without finger drawing", route(K::touch, InkTool::pen), A::navigate},
        {"touch lasso without finger drawing", route(K::touch, InkTool::lasso), A::navigate},
        {"mouse with space", with(route(K::mouse, InkTool::lasso), [](auto& r) { r.spaceHeld = true; }), A::navigate},
        {"mouse secondary button",
         with(route(K::mouse, InkTool::lasso), [](auto& r) { r.buttons = kPrimaryButton | kSecondaryButton; }),
         A::navigate},
        {"mouse middle button", with(route(K::mouse, InkTool::text), [](auto& r) { r.buttons = kMiddleButton; }),
         A::navigate},
        {"mouse pen, pen set-up", route(K::mouse, InkTool::pen), A::navigate},
        {"mouse eraser, pen set-up", route(K::mouse, InkTool::eraser), A::navigate},
        {"mouse pen reported as a pen", with(route(K::mouse, InkTool::pen), [](auto& r) { r.looksLikePen = true; }),
         A::draw},
        {"mouse pen, keyboard set-up",
         with(route(K::mouse, InkTool::highlighter), [](auto& r) { r.mouseDraws = true; }), A::draw},
        {"mouse lasso, pen set-up", route(K::mouse, InkTool::lasso), A::lasso},
        {"mouse text", route(K::mouse, InkTool::text), A::text},
        {"mouse hand", with(route(K::mouse, InkTool::hand), [](auto& r) { r.mouseDraws = true; }), A::navigate},
        {"stylus barrel button",
         with(route(K::stylus, InkTool::text), [](auto& r) { r.buttons = kPrimaryButton | kSecondaryButton; }),
         A::erase},
        {"stylus second barrel button",
         with(route(K::stylus, InkTool::pen), [](auto& r) { r.buttons = kMiddleButton; }), A::erase},
        {"stylus with space", with(route(K::stylus, InkTool::pen), [](auto& r) { r.spaceHeld = true; }), A::navigate},
        {"stylus pen", route(K::stylus, InkTool::pen), A::draw},
        {"stylus text", route(K::stylus, InkTool::text), A::text},
        {"eraser end with any tool",
         with(route(K::invertedStylus, InkTool::lasso), [](auto& r) { r.spaceHeld = true; }), A::erase},
        {"trackpad", with(route(K::trackpad, InkTool::pen), [](auto& r) { r.mouseDraws = true; }), A::ignore},
        {"unknown", route(K::unknown, InkTool::hand), A::ignore},
    };
    // Compares names instead of enum values so that a failure prints readable text, and uses
    // EXPECT so that one wrong row doesn't hide those after it.
    for (const RouteCase& c : cases)
        EXPECT_EQ(inkPointerActionName(routePointer(c.route)), inkPointerActionName(c.expected)) << c.name;
}

// The tool's own action, with no pointer kind, button or key involved. The last check pins the
// text form, prefix included, which the table test compares by.
TEST(PointerRouting, ToolActions)
{
    EXPECT_EQ(toolAction(InkTool::pen), A::draw);
    EXPECT_EQ(toolAction(InkTool::highlighter), A::draw);
    EXPECT_EQ(toolAction(InkTool::eraser), A::erase);
    EXPECT_EQ(toolAction(InkTool::lasso), A::lasso);
    EXPECT_EQ(toolAction(InkTool::text), A::text);
    EXPECT_EQ(toolAction(InkTool::hand), A::navigate);
    EXPECT_EQ(inkPointerActionName(A::navigate), "InkPointerAction.navigate");
}

// Fills in just the kind and the pressure fields, which is what the two tests below vary.
CanvasPointerEvent sample(K kind, double pressure, double min, double max)
{
    CanvasPointerEvent e;
    e.kind = kind;
    e.pressure = pressure;
    e.pressureMin = min;
    e.pressureMax = max;
    return e;
}

// The second argument is the host's report that a pen made the press. Without it a mouse event
// needs a pressure strictly inside a real range: in 0 to 1, 0.4 passes while both ends, 0 and 1,
// fail.
TEST(PointerRouting, LooksLikePen)
{
    EXPECT_TRUE(looksLikePen(sample(K::mouse, 1, 0, 0), true)) << "the host reported a pen press";
    EXPECT_FALSE(looksLikePen(sample(K::mouse, 1, 0, 0), false));
    EXPECT_FALSE(looksLikePen(sample(K::mouse, 1, 0, 1), false)) << "full pressure is what any mouse reports";
    EXPECT_FALSE(looksLikePen(sample(K::mouse, 0, 0, 1), false));
    EXPECT_TRUE(looksLikePen(sample(K::mouse, 0.4, 0, 1), false));
    EXPECT_FALSE(looksLikePen(sample(K::mouse, 0.4, 1, 1), false)) << "no real range";
    EXPECT_FALSE(looksLikePen(sample(K::touch, 1, 0, 0), true)) << "the host's report is about the mouse only";
}

// The result is the pressure's place in its range, clamped to 0 to 1: 3 in the range 2 to 6 gives
// (3 - 2) / (6 - 2) = 0.25, and 1.7 in 0 to 1 gives 1. Pointers that aren't pens get the middle
// value 0.5 whatever they report.
TEST(PointerRouting, PressureIsNormalisedForPensOnly)
{
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::stylus, 0.3, 0, 1)), 0.3);
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::invertedStylus, 3, 2, 6)), 0.25);
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::stylus, 1.7, 0, 1)), 1.0);
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::stylus, -0.2, 0, 1)), 0.0);
    // The range 1 to 1 has no width to divide by, so this pen falls back to 0.5 as well.
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::stylus, 0.8, 1, 1)), 0.5) << "a pen without a pressure range";
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::mouse, 0.8, 0, 1)), 0.5);
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::touch, 0.8, 0, 1)), 0.5);
    EXPECT_DOUBLE_EQ(pointerPressure(sample(K::trackpad, 0.8, 0, 1)), 0.5);
}

} // namespace
} // namespace brivane
