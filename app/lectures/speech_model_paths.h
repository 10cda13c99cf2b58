#pragma once

// What on-device recognition needs of a downloaded speech model: the files it loads, the
// shared voice-activity model, its kind and the label shown to the student.

#include <QString>

namespace brivane {

enum class SpeechModelKind { whisper, transducer };

struct SpeechModelPaths {
    QString encoder;
    QString decoder;
    QString joiner; // empty when the model has none
    QString tokens;
    QString vad;
    SpeechModelKind kind = SpeechModelKind::whisper;
    QString label;
    bool operator==(const SpeechModelPaths&) const = default;
};

} // namespace brivane
