#pragma once

// A menu opened from a button: under the button, its left edge on the button's, or its right
// edge on the button's where it would otherwise run past the window's right edge (a button at
// the end of a header row). The screen alone does not keep it in: a window that does not fill
// the screen would have the menu hang over its edge.

#include <QPoint>
#include <QSize>

class QMenu;
class QWidget;

namespace brivane {

// The global top-left of a menu of that size opened from `anchor`.
QPoint menuPositionUnder(const QWidget* anchor, QSize menuSize);
void popupMenuUnder(QMenu* menu, const QWidget* anchor);

} // namespace brivane
