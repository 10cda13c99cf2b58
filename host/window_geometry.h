#pragma once

// Where the main window opens: 0.9 of the screen's visible frame in each direction, at most
// 1280 x 820, centred on that frame. Without a screen, a 1440 x 900 frame at the origin is assumed.

#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

namespace brivane {

inline constexpr double kWindowScreenShare = 0.9;
inline constexpr double kWindowMaxWidth = 1280;
inline constexpr double kWindowMaxHeight = 820;
inline constexpr QSize kWindowMinimumSize{360, 560};
inline const QRectF kNoScreenVisibleFrame{0, 0, 1440, 900};
inline constexpr const char* kWindowFrameAutosaveName = "BrivaneMainWindow";

QRectF initialWindowFrame(std::optional<QRectF> visibleFrame);

// A frame restored from an earlier run (or a crafted file) fitted to the screen's visible
// frame: no larger than it (nor smaller than the window's minimum), and moved onto it when it
// lies partly or wholly off it.
QRect fitFrameToScreen(const QRect& frame, const QRect& visibleFrame);

} // namespace brivane
