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

TEST(FontconfigStart, TheConfigurationOutlivesQtsReleaseOfIt)
{
    brivane::fontconfig_start::waitUntilRead();
    FcConfig* config = FcConfigGetCurrent();
    ASSERT_NE(config, nullptr);
    FcFontSet* systemFonts = FcConfigGetFonts(config, FcSetSystem);
    // What Qt's font database does as the application object goes: it destroys the current
    // configuration without having taken a reference to it.
    FcConfigDestroy(config);
    // Still current and whole; a freed one would have left fontconfig to read everything again.
    EXPECT_EQ(FcConfigGetCurrent(), config);
    EXPECT_EQ(FcConfigGetFonts(config, FcSetSystem), systemFonts);
}

} // namespace
