#pragma once

// Whether translucent top-level windows are blended with what lies under them. An X11 server
// without a compositing manager shows a window's transparent pixels black, so a rounded card
// with a soft shadow must then be cut to its shape instead.

namespace brivane::internal {

// True everywhere except on X11 when no compositing manager owns the screen's selection.
bool translucentWindowsBlend();

} // namespace brivane::internal
