/*
 * Asks the host over a method channel to decode an audio file into a PCM file, and returns the
 * sample rate it answers.
 */
#include "app/lectures/pcm_decoder.h"

#include "platform/channels/method_channel.h"

#include <stdexcept>

namespace brivane {

QCoro::Task<int> decodeAudioToPcm(QString input, QString output)
{
    const MethodChannel channel(QStringLiteral("varnelode/audio_decoder"));
    QVariantMap args{{QStringLiteral("input"), input}, {QStringLiteral("output"), output}};
    auto call = channel.invokeMethod(QStringLiteral("decodeToPcm"), std::move(args));
    const QVariant answer = co_await std::move(call);
    bool ok = false;
    const int rate = answer.toInt(&ok);
    // toInt also converts text such as "16000", so the type check is what insists on an integer.
    if (!answer.isValid() || !ok || (answer.typeId() != QMetaType::Int && answer.typeId() != QMetaType::LongLong))
        throw std::runtime_error("the audio decoder answered without a sample rate");
    co_return rate;
}

} // namespace brivane
