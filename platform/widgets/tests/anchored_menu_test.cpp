#include "platform/widgets/anchored_menu.h"

#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QMenu>

namespace brivane {
namespace {

// A menu wider than the room right of its button: it keeps to the window, its right edge on
// the button's; with room it opens from the button's left edge. Always just under the button.
TEST(AnchoredMenuTest, TheMenuKeepsWithinTheWindowsRightEdge)
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    auto* start = new QWidget(&window);
    start->setGeometry(16, 10, 36, 36);
    auto* end = new QWidget(&window);
    end->setGeometry(400 - 16 - 36, 10, 36, 36);
    window.show();
    testing::drainEvents();
    const QSize menu(220, 180);
    const struct {
        QWidget* anchor;
        int left; // in the window
    } cases[] = {{start, 16}, {end, 400 - 16 - 220}};
    for (const auto& c : cases) {
        const QPoint at = window.mapFromGlobal(menuPositionUnder(c.anchor, menu));
        EXPECT_EQ(at, QPoint(c.left, 46));
        EXPECT_LE(at.x() + menu.width(), window.width());
    }
    // Wider than the window: from its left edge.
    EXPECT_EQ(window.mapFromGlobal(menuPositionUnder(end, QSize(500, 100))).x(), 0);

    QMenu real(&window);
    real.addAction(QStringLiteral("Manage subjects and their colours"));
    real.addAction(QStringLiteral("Export the calendar"));
    popupMenuUnder(&real, end);
    testing::drainEvents();
    ASSERT_TRUE(real.isVisible());
    EXPECT_LE(real.geometry().right(), window.geometry().right());
    real.close();
}

} // namespace
} // namespace brivane
