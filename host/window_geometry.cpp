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

} // namespace brivane
