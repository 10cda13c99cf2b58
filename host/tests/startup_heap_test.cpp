// The heap mapped ahead of the first screen: allocations made after it find their pages mapped,
// where the same amount beyond it costs a fault per new page.

#include "host/startup_heap.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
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

TEST(StartupHeap, LaterAllocationsFindTheirPagesMapped)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    std::vector<void*> held;
    held.reserve(4096);
    // Whatever free memory the heap already has is taken first, so that what follows is new.
    allocateAndWrite(held, 8 * kMiB, 32 << 10);

    brivane::mapHeapAhead(3 * kMiB);
    const long ahead = allocateAndWrite(held, 2 * kMiB, 16 << 10);
    // Past what was mapped ahead, pages are new again: the faults this test counts are there.
    const long beyond = allocateAndWrite(held, 4 * kMiB, 16 << 10);

    EXPECT_LT(ahead, 64) << "2 MiB after mapping ahead";
    EXPECT_GT(beyond, 256) << "4 MiB past it";
    for (void* memory : held)
        std::free(memory);
}

} // namespace
