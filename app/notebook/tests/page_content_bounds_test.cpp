// Content bounds: padding, clipping to the page, and the minimum width of a text box.

#include "app/notebook/page_content_bounds.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

ImagePtr image(double x, double y, double w, double h)
{
    return std::make_shared<const PageImageElement>(
        PageImageElement{QStringLiteral("i"), QStringLiteral("p"), QStringLiteral("a"), x, y, w, h, 0});
}

TEST(PageContentBounds, PaddedClippedOrNone)
{
    const NotebookPage page;
    EXPECT_EQ(pageContentBounds(page, {}, {}, {}), std::nullopt);
    // The photo ends at -10. Padding of 16 carries that edge to 6, and clipping to the page cuts
    // the rest away, leaving 0 to 6.
    EXPECT_EQ(pageContentBounds(page, {}, {}, {image(-50, -50, 40, 40)}), QRectF(0, 0, 6, 6));
    // Here the padded edge is still at -44, so the result is no rectangle rather than an empty
    // one.
    EXPECT_EQ(pageContentBounds(page, {}, {}, {image(-100, -100, 40, 40)}), std::nullopt);
    EXPECT_EQ(pageContentBounds(page, {}, {}, {image(100, 100, 10, 10), image(200, 300, 10, 10)}),
              QRectF(84, 84, 142, 242));

    PageTextBox box;
    box.x = 100;
    box.y = 100;
    box.width = 300;
    const auto bounds = pageContentBounds(page, {}, {std::make_shared<const PageTextBox>(box)}, {});
    ASSERT_TRUE(bounds);
    // No body is set, so the width is the minimum of 24 and not the box's 300, plus 16 of padding
    // on each side.
    EXPECT_DOUBLE_EQ(bounds->width(), 24 + 32);
    EXPECT_DOUBLE_EQ(bounds->left(), 84);
}

} // namespace
} // namespace brivane
