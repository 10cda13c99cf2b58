/*
 * Checks the numbers that decide how text fits a width: the scale of one line, the size and
 * wrapping of a title, and when a line of facts stacks. The title cases pass predicates in place
 * of a real layout, so the expected sizes follow from the given widths alone.
 */
#include "app/ui/fitted_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brivane;

TEST(FittedText, LineScaleShrinksWithinItsMinimum)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double text;
        double available;
        double minScale;
        double expected;
    };
    // 110 in 100 gives 0.98 / 1.1, about 0.89. 200 in 100 gives 0.49, which a minimum of 0.8
    // raises and one of 0.4 lets through.
    const Case cases[] = {
        {100, 120, 0.8, 1.0},  {100, 100, 0.8, 1.0}, {110, 100, 0.8, 0.98 / 1.1},   {200, 100, 0.8, 0.8},
        {200, 100, 0.4, 0.49}, {200, inf, 0.8, 1.0}, {200, std::nan(""), 0.8, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fitLineScale(c.text, c.available, c.minScale), c.expected, 1e-9) << c.text << " in " << c.available;
}

TEST(FittedText, TitleShrinksThenWrapsAtTheLargestSizeThatFits)
{
    const auto never = [](double, bool) { return false; };
    // Fits on one line: the base size.
    EXPECT_EQ(fitTitleSize(100, 200, 22, never).size, 22);
    // 0.98 x 200 / 220 = 0.89 >= 0.8: one line, smaller.
    const FitTitleSize shrunk = fitTitleSize(220, 200, 22, never);
    EXPECT_FALSE(shrunk.wraps);
    EXPECT_NEAR(shrunk.size, 22 * 0.98 * 200 / 220, 1e-9);
    // Far too wide: two lines at the largest size the layout accepts (here 15).
    const FitTitleSize wrapped = fitTitleSize(600, 200, 22, [](double size, bool) { return size <= 15.0; });
    EXPECT_TRUE(wrapped.wraps);
    // The tolerance is a 256th of the span from 0.5 to 0.8 of the base size: 6.6 / 256, about
    // 0.026.
    EXPECT_NEAR(wrapped.size, 15.0, (0.8 - 0.5) * 22 / 256 + 1e-9);
    EXPECT_LE(wrapped.size, 15.0);
    // Words that never fit whole: broken words are allowed next; nothing at all: half size.
    const FitTitleSize broken =
        fitTitleSize(600, 200, 20, [](double size, bool words) { return !words && size <= 16; });
    EXPECT_EQ(broken.size, 16);
    EXPECT_EQ(fitTitleSize(600, 200, 20, never).size, 10);
    EXPECT_EQ(fitTitleSize(600, std::numeric_limits<double>::infinity(), 20, never).size, 20);
}

TEST(FittedText, MetaLineStacksOnlyManyFactsThatCannotFit)
{
    EXPECT_EQ(metaLineJoined({QStringLiteral("3 pages"), QStringLiteral("PDF")}), QStringLiteral("3 pages · PDF"));
    EXPECT_FALSE(metaLineStacks(3, 1000, 100, 0.8)) << "three facts never stack";
    // 0.98 x 100 / 200 = 0.49 is under 0.8; a width of 120 gives about 0.82.
    EXPECT_TRUE(metaLineStacks(4, 200, 100, 0.8));
    EXPECT_FALSE(metaLineStacks(4, 120, 100, 0.8)) << "fits when shrunk";
    EXPECT_FALSE(metaLineStacks(4, 200, std::numeric_limits<double>::infinity(), 0.8));
}
