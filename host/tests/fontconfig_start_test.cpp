// The executable's start of fontconfig's reading, linked into this test as into Brivane: the
// reading is under way before main() (outside sanitizer builds, from the program's
// pre-initialisation) and done, once, for every caller that waits for it.

#include "host/fontconfig_start.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(FontconfigStart, EveryWaiterFindsTheOneReadingDone)
{
    brivane::fontconfig_start::ensureStarted();
    std::vector<FcConfig*> seen(4, nullptr);
    std::vector<std::thread> waiters;
    for (FcConfig*& config : seen) {
        waiters.emplace_back([&config] {
            brivane::fontconfig_start::waitUntilRead();
            // Read already: this is the configuration the reading made, not a second one.
            config = FcConfigGetCurrent();
        });
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    ASSERT_NE(seen.front(), nullptr);
    // With the empty set of application fonts the first one added goes into.
    FcFontSet* applicationFonts = FcConfigGetFonts(seen.front(), FcSetApplication);
    ASSERT_NE(applicationFonts, nullptr);
    EXPECT_EQ(applicationFonts->nfont, 0);
    for (FcConfig* config : seen)
        EXPECT_EQ(config, seen.front());
    // A second start changes nothing.
    brivane::fontconfig_start::ensureStarted();
    brivane::fontconfig_start::waitUntilRead();
    EXPECT_EQ(FcConfigGetCurrent(), seen.front());
}

} // namespace
