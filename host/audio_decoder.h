#pragma once

// "varnelode/audio_decoder": decodes an audio file (the app's AAC segments) into raw PCM for
// on-device transcription. The output is headerless signed 16-bit little-endian mono at the
// input's own sample rate, each sample the average of its frame's channels truncated toward
// zero; the reply is that rate. Decodes run one at a time on a worker thread of their own.

#include <QString>

#include <optional>

namespace brivane {

class MessengerEnd;

namespace AudioDecoder {

inline constexpr const char* kName = "varnelode/audio_decoder";

void registerChannel(MessengerEnd& messenger);

struct DecodeOutcome {
    std::optional<int> sampleRate; // set on success
    QString error;                 // the failure's text otherwise
};

// Decodes `input` into `output`. The input is opened first, so a missing input creates no
// output; a failure later leaves what was written, which the caller removes.
DecodeOutcome decodeToPcm(const QString& input, const QString& output);

} // namespace AudioDecoder

} // namespace brivane
