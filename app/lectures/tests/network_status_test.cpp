// The connectivity the transcription queue and the model download wait on.

#include "app/base/network_status.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <utility>

using namespace brivane;

namespace {

using Reachability = NetworkReachability;
using Medium = NetworkTransportMedium;

TEST(DesktopNetworkStatus, MapsThePlatformsAnswers)
{
    // Only the internet counts as online: a local or site network does not reach the servers.
    EXPECT_EQ(onlineFromReachability(Reachability::online), std::optional<bool>(true));
    for (Reachability offline : {Reachability::disconnected, Reachability::local, Reachability::site})
        EXPECT_EQ(onlineFromReachability(offline), std::optional<bool>(false));
    EXPECT_EQ(onlineFromReachability(Reachability::unknown), std::nullopt);

    const std::pair<Medium, std::optional<bool>> media[] = {
        {Medium::wifi, true},       {Medium::ethernet, true},        {Medium::cellular, false},
        {Medium::bluetooth, false}, {Medium::unknown, std::nullopt},
    };
    for (const auto& [medium, wifi] : media)
        EXPECT_EQ(wifiFromTransportMedium(medium), wifi) << int(medium);
}

TEST(DesktopNetworkStatus, StreamsTellOnlyKnownValuesAndStopOnCancel)
{
    // A subscription cancelled before the backend loads gets nothing, and its pending load ends.
    std::vector<bool> early;
    auto cancelled =
        desktopNetworkOnlineStream(std::chrono::milliseconds(0)).listen([&](bool value) { early.push_back(value); });
    cancelled.cancel();
    brivane::testing::drainEvents();
    EXPECT_TRUE(early.empty());

    // Whatever this machine's backend knows: never a value it cannot tell.
    std::vector<bool> online;
    auto subscription =
        desktopNetworkOnlineStream(std::chrono::milliseconds(0)).listen([&](bool value) { online.push_back(value); });
    brivane::testing::drainEvents();
    NetworkInformation* information = loadNetworkInformation();
    if (!information || information->reachability() == Reachability::unknown) {
        EXPECT_TRUE(online.empty());
    } else {
        ASSERT_EQ(online.size(), 1u);
        EXPECT_EQ(online[0], *onlineFromReachability(information->reachability()));
    }
    subscription.cancel();

    // A backend that cannot tell the medium gives the Wi-Fi stream nothing.
    std::vector<bool> wifi;
    auto medium =
        desktopWifiAvailableStream(std::chrono::milliseconds(0)).listen([&](bool value) { wifi.push_back(value); });
    brivane::testing::drainEvents();
    if (!information || !information->supportsTransportMedium() || information->transportMedium() == Medium::unknown) {
        EXPECT_TRUE(wifi.empty());
    } else {
        EXPECT_EQ(wifi, std::vector<bool>{*wifiFromTransportMedium(information->transportMedium())});
    }
}

} // namespace
