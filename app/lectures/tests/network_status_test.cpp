// The connectivity the transcription queue and the model download wait on.

#include "app/base/network_status.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;

namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

TEST(DesktopNetworkStatus, MapsThePlatformsAnswers)
{
    EXPECT_EQ(onlineFromReachability(Reachability::Online), std::optional<bool>(true));
    for (Reachability offline : {Reachability::Disconnected, Reachability::Local, Reachability::Site})
        EXPECT_EQ(onlineFromReachability(offline), std::optional<bool>(false));
    EXPECT_EQ(onlineFromReachability(Reachability::Unknown), std::nullopt);

    EXPECT_EQ(wifiFromTransportMedium(Medium::WiFi), std::optional<bool>(true));
    EXPECT_EQ(wifiFromTransportMedium(Medium::Ethernet), std::optional<bool>(true));
    EXPECT_EQ(wifiFromTransportMedium(Medium::Cellular), std::optional<bool>(false));
    EXPECT_EQ(wifiFromTransportMedium(Medium::Bluetooth), std::optional<bool>(false));
    EXPECT_EQ(wifiFromTransportMedium(Medium::Unknown), std::nullopt);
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
    QNetworkInformation* information = QNetworkInformation::instance();
    if (!information || information->reachability() == Reachability::Unknown) {
        EXPECT_TRUE(online.empty());
    } else {
        ASSERT_EQ(online.size(), 1u);
        EXPECT_EQ(online[0], *onlineFromReachability(information->reachability()));
    }
    subscription.cancel();
}

} // namespace
