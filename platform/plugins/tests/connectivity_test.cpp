// The online state the app hears from the connectivity plug-in.

#include "platform/plugins/connectivity.h"
#include "platform/testing/loaded_libraries.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace brivane {
namespace {

// A watcher whose reports the test makes; a new listener first hears the current state.
class ScriptedConnectivity final : public ConnectivityWatcher {
public:
    Stream<NetworkReachability> watchReachability() override
    {
        return Stream<NetworkReachability>([this](StreamSink<NetworkReachability> sink) -> std::function<void()> {
            sinks.push_back(sink);
            sink.add(current);
            return {};
        });
    }
    void report(NetworkReachability next)
    {
        current = next;
        for (const auto& sink : sinks)
            sink.add(next);
    }
    NetworkReachability current = NetworkReachability::online;
    std::vector<StreamSink<NetworkReachability>> sinks;
};

TEST(WatchOnline, CurrentStateFirstThenOnlyChanges)
{
    auto watcher = std::make_shared<ScriptedConnectivity>();
    watcher->current = NetworkReachability::site;
    std::vector<bool> heard;
    auto subscription = watchOnline(watcher).listen([&](bool online) { heard.push_back(online); });
    for (NetworkReachability next :
         {NetworkReachability::online, NetworkReachability::unknown, NetworkReachability::disconnected,
          NetworkReachability::disconnected, NetworkReachability::unknown, NetworkReachability::local})
        watcher->report(next);
    // A local or site network is a connection; unknown says nothing and breaks no run.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    // Every listener starts from the state of that moment.
    std::vector<bool> later;
    auto second = watchOnline(watcher).listen([&](bool online) { later.push_back(online); });
    EXPECT_EQ(later, std::vector<bool>{true});
}

TEST(WatchOnline, NoWatcherOrAnUnknownStateReportsNothing)
{
    bool ended = false;
    int reports = 0;
    auto none = watchOnline(nullptr).listen([&](bool) { ++reports; }, {}, [&] { ended = true; });
    auto watcher = std::make_shared<ScriptedConnectivity>();
    watcher->current = NetworkReachability::unknown;
    auto unknown = watchOnline(watcher).listen([&](bool) { ++reports; });
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(ended); // silent, not finished: the app keeps counting the device as online
}

TEST(NetworkInformationConnectivity, LoadsTheBackendOnALaterTurnAndCancelsCleanly)
{
    // This binary does not link Qt Network: only the backend's lookup brings it, with the module.
    using brivane::testing::isLibraryLoaded;
    EXPECT_FALSE(isLibraryLoaded("libQt6Network.so"));
    NetworkInformationConnectivity connectivity(std::chrono::milliseconds(0));
    // Cancelled before the backend is looked up: nothing arrives, and the pending load ends.
    std::vector<NetworkReachability> early;
    auto cancelled = connectivity.watchReachability().listen([&](NetworkReachability r) { early.push_back(r); });
    cancelled.cancel();
    brivane::testing::drainEvents();
    EXPECT_TRUE(early.empty());
    EXPECT_FALSE(isLibraryLoaded("libQt6Network.so")) << "a cancelled listen still loaded the backend";

    // Nothing on the listen itself; then the state of this machine's backend, if it has one.
    std::vector<NetworkReachability> heard;
    auto subscription = connectivity.watchReachability().listen([&](NetworkReachability r) { heard.push_back(r); });
    EXPECT_TRUE(heard.empty());
    brivane::testing::drainEvents();
    EXPECT_TRUE(isLibraryLoaded("libQt6Network.so"));
    if (NetworkInformation* information = loadNetworkInformation()) {
        EXPECT_EQ(heard, std::vector<NetworkReachability>{information->reachability()});
        // Loaded once: a later listener hears the same backend at once on its turn.
        std::vector<NetworkReachability> second;
        auto again = connectivity.watchReachability().listen([&](NetworkReachability r) { second.push_back(r); });
        brivane::testing::drainEvents();
        EXPECT_EQ(second, heard);
        if (!information->supportsTransportMedium()) {
            EXPECT_EQ(information->transportMedium(), NetworkTransportMedium::unknown);
        }
    } else {
        EXPECT_TRUE(heard.empty());
    }
    subscription.cancel();
}

} // namespace
} // namespace brivane
