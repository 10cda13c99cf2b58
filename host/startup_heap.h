#pragma once

#include <cstddef>

namespace brivane {

// About what the GUI thread's heap grows by while it builds and paints the first screen.
inline constexpr std::size_t kFirstScreenHeap = std::size_t(3) << 20;

// Grows the C library's heap of the calling thread by `bytes` and writes every page of it once,
// then hands it back as free memory that stays mapped: the allocations that follow are served
// from pages already there, instead of each new page costing a fault on first write, several
// hundred of them while the first screen is built. Meant for a moment the thread would otherwise
// spend waiting. What it keeps back to hold the memory in place is a small part of one piece.
void mapHeapAhead(std::size_t bytes);

} // namespace brivane
