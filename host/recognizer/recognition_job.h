#pragma once

// One segment's recognition, as the helper executable runs it: the decoder's PCM file at its
// rate is brought to 16 kHz, cut into speech regions by the Silero detector and each region
// recognized by an offline sherpa-onnx recognizer; texts are cleaned and a region that repeats
// the previous one's words is dropped. Times are milliseconds from the file's first sample.

#include "host/recognizer/sherpa_onnx_api.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace brivane::recognition {

struct Job {
    QString pcmPath;
    int sampleRate = 0;
    QString language;
    bool transducer = false; // else a Whisper model
    QString encoder;
    QString decoder;
    QString joiner; // empty without one
    QString tokens;
    QString vadModel;
};

struct Piece {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    bool operator==(const Piece&) const = default;
};

struct SpeechRegion {
    qint64 startMs = 0;
    qint64 endMs = 0;
};

class RecognitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The job as the app writes it on the helper's input; throws RecognitionError when malformed.
Job parseJob(const QByteArray& json);
QByteArray jobJson(const Job& job);

// What the helper writes on its output: {"pieces": [[start, end, text], ...]} or {"error": text}.
QByteArray piecesJson(const std::vector<Piece>& pieces);
QByteArray errorJson(const QString& message);

// Throws RecognitionError for a missing file or a library that refuses the models.
std::vector<Piece> transcribePcmOnDevice(const sherpa::Api& api, const Job& job);

// The detector alone over 16 kHz samples: the speech regions it finds.
std::vector<SpeechRegion> detectSpeechRegions(const sherpa::Api& api, const QString& vadModel,
                                              const std::vector<float>& samples);

} // namespace brivane::recognition
