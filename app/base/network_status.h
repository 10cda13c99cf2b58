#pragma once

// The device's connectivity as streams, for work that waits for a network (the handwriting
// model, the transcription queue, the speech-model download). By default neither stream emits:
// without a connectivity service nothing is started on a guess. Start-up supplies the desktop
// service.

#include "platform/async/stream.h"
#include "platform/plugins/connectivity.h"
#include "platform/providers/stream_provider.h"

#include <chrono>
#include <optional>

namespace brivane {

// True while the device has any network connection.
inline const StreamProvider<bool> networkOnlineProvider{
    [](Ref&) { return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; }); }, KeepAlive::yes,
    "networkOnline"};

// The connectivity plug-in's online state (watchOnline), which the offline banner and the
// shared-notebook sync follow; no value yet, or a failed stream, counts as online. The default
// never reports.
inline const StreamProvider<bool> onlineProvider{[](Ref&) { return Stream<bool>(); }, KeepAlive::yes, "online"};

// True while the device is on Wi-Fi (or a wired network); false on a metered kind.
inline const StreamProvider<bool> wifiAvailableProvider{
    [](Ref&) { return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; }); }, KeepAlive::yes,
    "wifiAvailable"};

// The desktop's connectivity service over the platform's NetworkInformation, which start-up
// supplies to the ports above: online while the internet is reachable; Wi-Fi or Ethernet count
// as Wi-Fi, a cellular or Bluetooth link does not. What the platform cannot tell gives no value.
// A subscription looks the backend up `loadAfter` later (see kNetworkBackendLoadDelay).
std::optional<bool> onlineFromReachability(NetworkReachability reachability);
std::optional<bool> wifiFromTransportMedium(NetworkTransportMedium medium);
Stream<bool> desktopNetworkOnlineStream(std::chrono::milliseconds loadAfter = kNetworkBackendLoadDelay);
Stream<bool> desktopWifiAvailableStream(std::chrono::milliseconds loadAfter = kNetworkBackendLoadDelay);

} // namespace brivane
