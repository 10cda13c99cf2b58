/*
 * Sends a conversion to the host over a method channel and relays the host's progress back to the
 * caller. The constructor installs the progress handler once; convert() then puts its callback
 * into the State both share, awaits the host's answer, and takes the callback out again on each
 * way out. Host errors arrive as PlatformException and leave as AudioImportCancelled or
 * AudioImportFailed with the host's code.
 */
#include "app/lectures/import/audio_converter.h"

#include "platform/channels/method_channel.h"

#include <algorithm>
#include <cmath>

namespace brivane {

namespace {

const QString kChannel = QStringLiteral("varnelode/audio_import");

MethodChannel channelOn(MessengerEnd* end)
{
    return end ? MethodChannel(*end, kChannel) : MethodChannel(kChannel);
}

} // namespace

AudioImportFailed::AudioImportFailed(QString code)
    : std::runtime_error(("AudioImportFailed(" + code + ")").toStdString())
    , code_(std::move(code))
{
}

QCoro::Task<> UnavailableAudioConverter::convert(QString, QString, ImportProgress)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task, not at the call;
    // the co_return below is what makes this function a coroutine.
    throw AudioImportFailed(QStringLiteral("unavailable"));
    co_return;
}

ChannelAudioConverter::ChannelAudioConverter(MessengerEnd* end)
    : end_(end)
    , state_(std::make_shared<State>())
{
    // The handler can outlive the converter, so it holds the state weakly and answers success
    // without doing anything once the state has gone.
    std::weak_ptr<State> weak = state_;
    channelOn(end_).setSyncMethodCallHandler([weak](const MethodCall& call) {
        const std::shared_ptr<State> state = weak.lock();
        if (call.method != u"progress" || !state || !state->onProgress)
            return MethodResult::success();
        const QVariant& value = call.arguments;
        const int type = value.typeId();
        if (type != QMetaType::Double && type != QMetaType::Float && type != QMetaType::Int &&
            type != QMetaType::LongLong)
            return MethodResult::success();
        const double fraction = value.toDouble();
        // NaN is dropped first, since std::clamp would pass it through; 1.2 arrives as 1.0 and
        // -0.1 as 0.0.
        if (!std::isnan(fraction))
            state->onProgress(std::clamp(fraction, 0.0, 1.0));
        return MethodResult::success();
    });
}

QCoro::Task<> ChannelAudioConverter::convert(QString inputPath, QString outputPath, ImportProgress onProgress)
{
    const std::shared_ptr<State> state = state_;
    state->onProgress = std::move(onProgress);
    QVariantMap args{{QStringLiteral("input"), inputPath}, {QStringLiteral("output"), outputPath}};
    try {
        auto call = channelOn(end_).invokeMethod(QStringLiteral("convert"), std::move(args));
        co_await std::move(call);
    } catch (const PlatformException& failure) {
        state->onProgress = nullptr;
        if (failure.error().code == u"cancelled")
            throw AudioImportCancelled();
        throw AudioImportFailed(failure.error().code);
    } catch (...) {
        state->onProgress = nullptr;
        throw;
    }
    state->onProgress = nullptr;
}

QCoro::Task<> ChannelAudioConverter::cancel()
{
    auto call = channelOn(end_).invokeMethod(QStringLiteral("cancel"));
    co_await std::move(call);
}

} // namespace brivane
