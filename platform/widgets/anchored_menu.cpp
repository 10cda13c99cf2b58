/*
 * Places the menu in the window's coordinates, where the overflow is judged, and converts to
 * global ones last.
 */
#include "platform/widgets/anchored_menu.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace brivane {

QPoint menuPositionUnder(const QWidget* anchor, QSize menuSize)
{
    const QWidget* window = anchor->window();
    QPoint at = anchor->mapTo(window, QPoint(0, anchor->height()));
    if (at.x() + menuSize.width() > window->width()) {
        const int rightEdge = anchor->mapTo(window, QPoint(anchor->width(), 0)).x();
        // With a window 400 wide and a button ending at 390, a menu 150 wide starts at 240; one
        // 395 wide starts at 0.
        at.setX(std::max(0, std::min(rightEdge, window->width()) - menuSize.width()));
    }
    return window->mapToGlobal(at);
}

void popupMenuUnder(QMenu* menu, const QWidget* anchor)
{
    menu->ensurePolished();
    menu->popup(menuPositionUnder(anchor, menu->sizeHint()));
}

} // namespace brivane
