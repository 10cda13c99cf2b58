#include "host/startup_heap.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace brivane {

namespace {

// Under the C library's threshold for a mapping of its own (128 KiB at first), so that the
// pieces come from the heap, one after another at its top.
constexpr std::size_t kPiece = std::size_t(64) << 10;

// Keeps the freed pieces from being the top of the heap, which the C library gives back to the
// system once it is larger than its trim threshold; free blocks below the top stay mapped.
void* topKeeper = nullptr;

} // namespace

void mapHeapAhead(std::size_t most, const std::function<bool()>& waiting)
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's allocator keeps freed memory aside rather than serving it again.
    return;
#endif
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? std::size_t(page) : 4096;
    std::vector<void*> pieces;
    pieces.reserve(most / kPiece + 1);
    for (std::size_t done = 0; done < most && waiting(); done += kPiece) {
        void* piece = std::malloc(kPiece);
        if (!piece)
            break;
        // Only a write maps a page.
        auto* bytesOfPiece = static_cast<volatile char*>(piece);
        for (std::size_t offset = 0; offset < kPiece; offset += step)
            bytesOfPiece[offset] = 0;
        pieces.push_back(piece);
    }
    if (pieces.empty())
        return;
    // The last piece lies above the others; held, it keeps them one free block inside the heap.
    std::free(topKeeper);
    topKeeper = pieces.back();
    pieces.pop_back();
    for (void* piece : pieces)
        std::free(piece);
}

} // namespace brivane
