// Round trips over a method channel: the cost every native call of the app pays.

#include "platform/channels/method_channel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void BM_ChannelRoundTrip(benchmark::State& state)
{
    brivane::Messenger messenger;
    brivane::MethodChannel host(messenger.hostEnd(), QStringLiteral("bench"));
    brivane::MethodChannel app(messenger.appEnd(), QStringLiteral("bench"));
    host.setSyncMethodCallHandler(
        [](const brivane::MethodCall& call) { return brivane::MethodResult::success(call.arguments); });
    for (auto _ : state) {
        bool done = false;
        app.invokeMethod(QStringLiteral("echo"), 1, [&](const brivane::MethodResult&) { done = true; });
        while (!done)
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ChannelRoundTrip);

} // namespace
