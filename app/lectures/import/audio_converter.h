#pragma once

// Conversion of a picked audio file into the recorder's format (AAC-LC, 16 kHz mono, 48 kbit/s,
// ADTS), which the host does on "varnelode/audio_import". The provider's default cannot convert;
// start-up gives the channel's converter.

#include "platform/providers/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

namespace brivane {

class MessengerEnd;

// An import that did not give a recording: the host's error code ("import"), "unavailable",
// "empty" (no audio frame came out) or "error" (a failure of another kind, as reported).
class AudioImportFailed : public std::runtime_error {
public:
    explicit AudioImportFailed(QString code);
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The student cancelled the conversion.
class AudioImportCancelled : public std::runtime_error {
public:
    AudioImportCancelled()
        : std::runtime_error("AudioImportCancelled")
    {
    }
};

using ImportProgress = std::function<void(double fraction)>;

class AudioConverter {
public:
    virtual ~AudioConverter() = default;
    virtual QCoro::Task<> convert(QString inputPath, QString outputPath, ImportProgress onProgress) = 0;
    virtual QCoro::Task<> cancel() = 0;
};

class UnavailableAudioConverter final : public AudioConverter {
public:
    QCoro::Task<> convert(QString inputPath, QString outputPath, ImportProgress onProgress) override;
    QCoro::Task<> cancel() override { co_return; }
};

// The host's converter. Constructing it installs the handler of the host's "progress" calls on
// the channel, which hands each value, clamped to 0..1, to the conversion in flight; a later
// converter's handler replaces it. One conversion at a time: there is one progress callback.
class ChannelAudioConverter final : public AudioConverter {
public:
    // Without an end, the app end of the process-wide bridge.
    explicit ChannelAudioConverter(MessengerEnd* end = nullptr);

    QCoro::Task<> convert(QString inputPath, QString outputPath, ImportProgress onProgress) override;
    QCoro::Task<> cancel() override;

private:
    struct State {
        ImportProgress onProgress;
    };
    MessengerEnd* end_;
    std::shared_ptr<State> state_;
};

inline const Provider<std::shared_ptr<AudioConverter>> audioConverterProvider{
    [](Ref&) -> std::shared_ptr<AudioConverter> { return std::make_shared<UnavailableAudioConverter>(); },
    KeepAlive::yes, "audioConverter"};

} // namespace brivane
