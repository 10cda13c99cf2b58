// The colour helpers every screen shares: alpha replacement.

#include "app/ui/theme/app_palette.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace brivane;

namespace {

TEST(WithAlpha, ReplacesTheOpacityAndKeepsTheChannels)
{
    struct Case {
        QColor color;
        double alpha;
        double expected;
        const char* why;
    };
    const Case cases[] = {
        {QColor(10, 20, 30), 0.5, 0.5, "opaque colour at half strength"},
        {QColor(10, 20, 30, 64), 0.8, 0.8, "a translucent colour is replaced, not scaled"},
        {QColor(10, 20, 30, 64), 1.0, 1.0, "one makes it opaque"},
        {QColor(10, 20, 30), 0.0, 0.0, "zero makes it clear"},
        {QColor(10, 20, 30), -0.3, 0.0, "below zero is clamped"},
        {QColor(10, 20, 30), 1.7, 1.0, "above one is clamped"},
    };
    for (const Case& c : cases) {
        const QColor result = withAlpha(c.color, c.alpha);
        EXPECT_NEAR(result.alphaF(), c.expected, 1e-4) << c.why;
        EXPECT_EQ(result.rgb(), c.color.rgb()) << c.why;
    }
}

} // namespace
