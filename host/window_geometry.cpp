/*
 * Computes the main window's first frame and fits a saved one to the present screen, using only
 * the rectangles passed in.
 */
#include "window_geometry.h"

#include <algorithm>

namespace brivane {

QRectF initialWindowFrame(std::optional<QRectF> visibleFrame)
{
    const QRectF frame = visibleFrame.value_or(kNoScreenVisibleFrame);
    const double width = std::min(kWindowScreenShare * frame.width(), kWindowMaxWidth);
    const double height = std::min(kWindowScreenShare * frame.height(), kWindowMaxHeight);
    const QPointF centre = frame.center();
    return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
}

QRect fitFrameToScreen(const QRect& frame, const QRect& visibleFrame)
{
    // With no area to fit into, the frame is returned as it came.
    if (visibleFrame.isEmpty())
        return frame;
    // The lower bound is itself held to the screen, as std::clamp needs low <= high: a 320-wide
    // screen gives 320 to 320, not 360 to 320.
    const int width =
        std::clamp(frame.width(), std::min(kWindowMinimumSize.width(), visibleFrame.width()), visibleFrame.width());
    const int height =
        std::clamp(frame.height(), std::min(kWindowMinimumSize.height(), visibleFrame.height()), visibleFrame.height());
    // The width is already within the screen, so this range is never reversed. The sum is written
    // out because QRect::right() is one less than left + width.
    const int x = std::clamp(frame.x(), visibleFrame.left(), visibleFrame.left() + visibleFrame.width() - width);
    const int y = std::clamp(frame.y(), visibleFrame.top(), visibleFrame.top() + visibleFrame.height() - height);
    return QRect(x, y, width, height);
}

} // namespace brivane
