#pragma once

// The device's connectivity as streams, for work that waits for a network (the handwriting
// model, the transcription queue, the speech-model download). By default neither stream emits:
// without a connectivity service nothing is started on a guess. Start-up supplies the desktop
// service.

#include "platform/async/stream.h"
#include "platform/providers/stream_provider.h"

namespace brivane {

// True while the device has any network connection.
inline const StreamProvider<bool> networkOnlineProvider{
    [](Ref&) { return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; }); }, KeepAlive::yes,
    "networkOnline"};

// True while the device is on Wi-Fi (or a wired network); false on a metered kind.
inline const StreamProvider<bool> wifiAvailableProvider{
    [](Ref&) { return Stream<bool>([](StreamSink<bool>) { return std::function<void()>{}; }); }, KeepAlive::yes,
    "wifiAvailable"};

} // namespace brivane
