#pragma once

#include <cstddef>
#include <functional>

namespace brivane {

// At most what the GUI thread's heap grows by while it builds and paints the first screen.
inline constexpr std::size_t kFirstScreenHeap = std::size_t(6) << 20;

// Grows the C library's heap of the calling thread and writes every page of it once, then hands
// it back as free memory that stays mapped: the allocations that follow are served from pages
// already there, instead of each new page costing a fault on first write, several hundred of them
// while the first screen is built. Meant for a time the thread would otherwise spend waiting: it
// maps piece by piece while `waiting()` answers true, up to `most` bytes. What it keeps back to
// hold the memory in place is one small piece.
void mapHeapAhead(
    std::size_t most, const std::function<bool()>& waiting = [] { return true; });

} // namespace brivane
