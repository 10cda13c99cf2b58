#pragma once

// Recognition of one decoded segment on the device. The desktop recognizer runs the helper
// executable "brivane-recognizer" beside the app, one process per segment: a model file that
// sherpa-onnx cannot read, or a lack of memory, ends that process and never the app, which may
// be recording. The default recognizer is inert and answers a counted "Frase <n>".

#include "app/lectures/recordings_model.h"
#include "app/lectures/speech_model_paths.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace brivane {

// The helper ended without an answer (killed, crashed, aborted by the library): the step was
// interrupted rather than failed.
class RecognizerInterruptedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // Pieces in milliseconds from the PCM file's first sample, texts cleaned. Fails with
    // RecognizerInterruptedError when recognition ended the process doing it, with another
    // error when it refused the job (a missing model file, an unusable library).
    virtual QCoro::Task<std::vector<TranscriptSegment>> transcribe(QString pcmPath, QString language,
                                                                   SpeechModelPaths paths, int sampleRate) = 0;
};

class InertSpeechRecognizer : public SpeechRecognizer {
public:
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QString pcmPath, QString language, SpeechModelPaths paths,
                                                           int sampleRate) override;

private:
    int calls_ = 0;
};

class OnDeviceRecognizer : public SpeechRecognizer {
public:
    // Without a path, the helper beside the running executable.
    explicit OnDeviceRecognizer(QString helperPath = {});
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QString pcmPath, QString language, SpeechModelPaths paths,
                                                           int sampleRate) override;

private:
    QString helperPath_;
};

inline const Provider<std::shared_ptr<SpeechRecognizer>> onDeviceRecognizerProvider{
    [](Ref&) -> std::shared_ptr<SpeechRecognizer> { return std::make_shared<InertSpeechRecognizer>(); }, KeepAlive::yes,
    "onDeviceRecognizer"};

} // namespace brivane
