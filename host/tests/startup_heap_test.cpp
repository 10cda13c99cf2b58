// The heap mapped ahead of the first screen: allocations made after it find their pages mapped,
// where the same amount beyond it costs a fault per new page.

#include "host/startup_heap.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

long faultsSoFar()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Allocates `bytes` in pieces of `piece` bytes, writes every page, and answers the faults taken.
long allocateAndWrite(std::vector<void*>& held, std::size_t bytes, std::size_t piece)
{
    const long before = faultsSoFar();
    for (std::size_t done = 0; done < bytes; done += piece) {
        auto* memory = static_cast<volatile char*>(std::malloc(piece));
        for (std::size_t offset = 0; offset < piece; offset += 4096)
            memory[offset] = 1;
        held.push_back(const_cast<char*>(memory));
    }
    return faultsSoFar() - before;
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

struct Mapped {
    long ahead;  // faults for 2 MiB allocated after mapping ahead
    long beyond; // faults for the 4 MiB after those
};

#ifdef __SANITIZE_ADDRESS__
constexpr bool kPlainAllocator = false; // AddressSanitizer's keeps freed memory aside
#else
constexpr bool kPlainAllocator = true;
#endif

Mapped mapThenAllocate(const std::function<void()>& mapAhead)
{
    std::vector<void*> held;
    held.reserve(4096);
    // Whatever free memory the heap already has is taken first, so that what follows is new.
    allocateAndWrite(held, 8 * kMiB, 32 << 10);
    mapAhead();
    Mapped mapped{};
    mapped.ahead = allocateAndWrite(held, 2 * kMiB, 16 << 10);
    mapped.beyond = allocateAndWrite(held, 4 * kMiB, 16 << 10);
    for (void* memory : held)
        std::free(memory);
    return mapped;
}

TEST(StartupHeap, LaterAllocationsFindTheirPagesMapped)
{
    if (!kPlainAllocator)
        GTEST_SKIP() << "needs the C library's allocator";
    const Mapped mapped = mapThenAllocate([] { brivane::mapHeapAhead(3 * kMiB); });
    EXPECT_LT(mapped.ahead, 64);
    // Past what was mapped ahead, pages are new again: the faults this test counts are there.
    EXPECT_GT(mapped.beyond, 256);
}

TEST(StartupHeap, MapsOnlyWhileTheCallerWaits)
{
    if (!kPlainAllocator)
        GTEST_SKIP() << "needs the C library's allocator";
    // The wait ends after 1 MiB of the 6 asked for: of the 2 MiB allocated next, half is new.
    const Mapped mapped = mapThenAllocate([] {
        int pieces = 0;
        brivane::mapHeapAhead(6 * kMiB, [&pieces] { return pieces++ < 16; });
    });
    EXPECT_GT(mapped.ahead, 128);
    EXPECT_LT(mapped.ahead, 384);
}

} // namespace
