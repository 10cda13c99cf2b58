/*
 * Turns a recording into timed text with the sherpa-onnx library, and converts jobs and results to
 * and from JSON. A job is parsed, its files are checked, and the samples are brought to the
 * recognizer's rate. The voice-activity detector then cuts them into speech regions, and each
 * region is decoded on its own and cleaned. Library functions are reached through the passed Api,
 * which must outlive the objects made from it. Bad jobs, missing files and models that cannot be
 * created are reported by throwing RecognitionError.
 */
#include "host/recognizer/recognition_job.h"

#include "platform/speech/speech_samples.h"
#include "platform/speech/transcript_cleaning.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace brivane::recognition {

namespace {

using Json = nlohmann::ordered_json;

// Both the detector's configured window and the step in which samples are fed; the two must stay
// equal.
constexpr int kWindow = 512;
constexpr float kDetectorBufferSeconds = 60.0f;

// A key that is absent and one holding another type are treated alike: an error when required,
// otherwise an empty string.
QString text(const Json& object, const char* key, bool required = true)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        if (required)
            throw RecognitionError(std::string("job without ") + key);
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

void requireFile(const QString& path, const char* what)
{
    if (!QFileInfo(path).isFile())
        throw RecognitionError(std::string(what) + " missing: " + path.toStdString());
}

qint64 samplesToMs(qint64 samples)
{
    // Multiplies before dividing to keep the milliseconds, and rounds down: at a rate of 16000,
    // 24007 samples give 1500 ms.
    return samples * 1000 / kRecognizerSampleRate;
}

// The result borrows the model path's bytes, so the byte array must outlive every use of the
// configuration.
SherpaOnnxVadModelConfig detectorConfig(const QByteArray& model)
{
    SherpaOnnxVadModelConfig config{};
    config.silero_vad.model = model.constData();
    // Durations are in seconds. At 16000 samples per second, the 0.4 s of silence that ends a
    // region is 6400 samples, or 12.5 windows.
    config.silero_vad.threshold = 0.5f;
    config.silero_vad.min_silence_duration = 0.4f;
    config.silero_vad.min_speech_duration = 0.25f;
    config.silero_vad.window_size = kWindow;
    config.silero_vad.max_speech_duration = 20.0f;
    config.sample_rate = kRecognizerSampleRate;
    config.num_threads = 1;
    config.provider = "cpu";
    config.debug = 1;
    // The other detector stays unused, with the library's own numbers.
    config.ten_vad.model = "";
    config.ten_vad.threshold = 0.5f;
    config.ten_vad.min_silence_duration = 0.5f;
    config.ten_vad.min_speech_duration = 0.25f;
    config.ten_vad.window_size = 256;
    config.ten_vad.max_speech_duration = 5.0f;
    return config;
}

using Detector =
    std::unique_ptr<const SherpaOnnxVoiceActivityDetector, std::function<void(const SherpaOnnxVoiceActivityDetector*)>>;

Detector createDetector(const sherpa::Api& api, const QString& vadModel)
{
    requireFile(vadModel, "voice-activity model");
    const QByteArray model = vadModel.toUtf8();
    const SherpaOnnxVadModelConfig config = detectorConfig(model);
    // The deleter keeps a reference to the Api and is not run for a null pointer, so a failed
    // creation can simply throw below.
    Detector detector(api.CreateVoiceActivityDetector(&config, kDetectorBufferSeconds),
                      [&api](const SherpaOnnxVoiceActivityDetector* d) { api.DestroyVoiceActivityDetector(d); });
    if (!detector)
        throw RecognitionError("the voice-activity detector could not be created");
    return detector;
}

// Feeds whole windows only: a last window shorter than 512 samples is left out. After every
// window, and once after the flush, `drain` takes the finished regions.
void runDetector(const sherpa::Api& api, const SherpaOnnxVoiceActivityDetector* detector,
                 const std::vector<float>& samples, const std::function<void(const SherpaOnnxSpeechSegment&)>& region)
{
    // Empties the detector's queue in order. The segment is destroyed right after the callback, so
    // the callback must copy what it wants to keep. The pop also happens when no front segment was
    // returned; otherwise the loop would never end.
    auto drain = [&] {
        while (!api.VoiceActivityDetectorEmpty(detector)) {
            const SherpaOnnxSpeechSegment* front = api.VoiceActivityDetectorFront(detector);
            if (front) {
                region(*front);
                api.DestroySpeechSegment(front);
            }
            api.VoiceActivityDetectorPop(detector);
        }
    };
    // With 1300 samples, windows start at 0 and 512; a third would need 1536, so the last 276 are
    // not fed. Adding on the left, instead of subtracting from the unsigned size, keeps inputs
    // shorter than one window from wrapping around.
    for (std::size_t j = 0; j + kWindow <= samples.size(); j += kWindow) {
        api.VoiceActivityDetectorAcceptWaveform(detector, samples.data() + j, kWindow);
        drain();
    }
    // Closes a region still open when the audio ends; without it, speech running up to the last
    // window would be lost.
    api.VoiceActivityDetectorFlush(detector);
    drain();
}

} // namespace

Job parseJob(const QByteArray& json)
{
    // Parsing is told not to throw: malformed text yields a discarded value, which is no object,
    // so it ends in the same error as valid JSON of another type.
    const Json object = Json::parse(json.toStdString(), nullptr, false);
    if (!object.is_object())
        throw RecognitionError("the job is no JSON object");
    Job job;
    job.pcmPath = text(object, "pcm");
    const auto rate = object.find("sampleRate");
    // Only an integer is accepted, so 16000.0 is refused. Whether it is positive is checked later,
    // in transcribePcmOnDevice().
    if (rate == object.end() || !rate->is_number_integer())
        throw RecognitionError("job without sampleRate");
    job.sampleRate = rate->get<int>();
    job.language = text(object, "language", false);
    const QString kind = text(object, "kind");
    if (kind != u"transducer" && kind != u"whisper")
        throw RecognitionError("job of an unknown model kind");
    job.transducer = kind == u"transducer";
    job.encoder = text(object, "encoder");
    job.decoder = text(object, "decoder");
    // Optional here because only transducer models use it. A transducer job without one still
    // fails, at the file check before transcription.
    job.joiner = text(object, "joiner", false);
    job.tokens = text(object, "tokens");
    job.vadModel = text(object, "vad");
    return job;
}

// The counterpart of parseJob(): keys and the two kind names must match what is read there.
QByteArray jobJson(const Job& job)
{
    const Json object = {{"pcm", job.pcmPath.toStdString()},       {"sampleRate", job.sampleRate},
                         {"language", job.language.toStdString()}, {"kind", job.transducer ? "transducer" : "whisper"},
                         {"encoder", job.encoder.toStdString()},   {"decoder", job.decoder.toStdString()},
                         {"joiner", job.joiner.toStdString()},     {"tokens", job.tokens.toStdString()},
                         {"vad", job.vadModel.toStdString()}};
    return QByteArray::fromStdString(object.dump());
}

QByteArray piecesJson(const std::vector<Piece>& pieces)
{
    // Starts as an explicit array, so that no pieces give [] and not null. One piece looks like
    // {"pieces":[[0,1200,"hello"]]}.
    Json list = Json::array();
    for (const Piece& piece : pieces)
        list.push_back(Json::array({piece.startMs, piece.endMs, piece.text.toStdString()}));
    return QByteArray::fromStdString(Json{{"pieces", list}}.dump());
}

QByteArray errorJson(const QString& message)
{
    return QByteArray::fromStdString(Json{{"error", message.toStdString()}}.dump());
}

std::vector<SpeechRegion> detectSpeechRegions(const sherpa::Api& api, const QString& vadModel,
                                              const std::vector<float>& samples)
{
    const Detector detector = createDetector(api, vadModel);
    std::vector<SpeechRegion> regions;
    runDetector(api, detector.get(), samples, [&](const SherpaOnnxSpeechSegment& region) {
        const qint64 start = samplesToMs(region.start);
        // Start and length are rounded down separately: at a rate of 16000, a region of 1000
        // samples starting at 1000 runs from 62 to 124 ms.
        regions.push_back({start, start + samplesToMs(region.n)});
    });
    return regions;
}

std::vector<Piece> transcribePcmOnDevice(const sherpa::Api& api, const Job& job)
{
    // All of the job's files are checked before the recording is read, except the detector's
    // model, which createDetector() checks.
    requireFile(job.pcmPath, "PCM file");
    requireFile(job.encoder, "encoder");
    requireFile(job.decoder, "decoder");
    if (job.transducer)
        requireFile(job.joiner, "joiner");
    requireFile(job.tokens, "tokens");
    if (job.sampleRate <= 0)
        throw RecognitionError("the PCM file's sample rate is not positive");
    // The detector and the recognizer both work on these resampled samples, so region positions
    // convert to time with the recognizer's rate, not the job's.
    const std::vector<float> samples = resampleTo16k(readWavPcm16(job.pcmPath), job.sampleRate);

    const Detector detector = createDetector(api, job.vadModel);

    // The configuration stores bare pointers into these arrays. They are named variables so that
    // the bytes still exist when the recognizer is created.
    const QByteArray encoder = job.encoder.toUtf8();
    const QByteArray decoder = job.decoder.toUtf8();
    const QByteArray joiner = job.joiner.toUtf8();
    const QByteArray tokens = job.tokens.toUtf8();
    const QByteArray language = job.language.toUtf8();
    // Starts zeroed, so the model paths of the kind not chosen below stay null.
    SherpaOnnxOfflineRecognizerConfig config{};
    config.feat_config.sample_rate = kRecognizerSampleRate;
    config.feat_config.feature_dim = 80;
    if (job.transducer) {
        config.model_config.transducer.encoder = encoder.constData();
        config.model_config.transducer.decoder = decoder.constData();
        config.model_config.transducer.joiner = joiner.constData();
        config.model_config.model_type = "nemo_transducer";
    } else {
        config.model_config.whisper.encoder = encoder.constData();
        config.model_config.whisper.decoder = decoder.constData();
        config.model_config.whisper.language = language.constData();
        config.model_config.whisper.task = "transcribe";
    }
    config.model_config.whisper.tail_paddings = -1;
    config.model_config.tokens = tokens.constData();
    config.model_config.num_threads = 4;
    config.model_config.debug = 0;
    config.model_config.provider = "cpu";
    config.lm_config.scale = 1.0f;
    config.decoding_method = "greedy_search";
    config.max_active_paths = 4;
    config.hotwords_score = 1.5f;
    config.blank_penalty = 0.0f;

    // Released on every way out of the function, including an exception thrown while a region is
    // decoded.
    const std::unique_ptr<const SherpaOnnxOfflineRecognizer, std::function<void(const SherpaOnnxOfflineRecognizer*)>>
        recognizer(api.CreateOfflineRecognizer(&config),
                   [&api](const SherpaOnnxOfflineRecognizer* r) { api.DestroyOfflineRecognizer(r); });
    if (!recognizer)
        throw RecognitionError("the speech model could not be loaded");

    std::vector<Piece> pieces;
    runDetector(api, detector.get(), samples, [&](const SherpaOnnxSpeechSegment& region) {
        // Each region gets a stream of its own, so nothing decoded earlier carries over into it.
        // If none can be made, that region is skipped and the rest go on.
        const SherpaOnnxOfflineStream* stream = api.CreateOfflineStream(recognizer.get());
        if (!stream)
            return;
        api.AcceptWaveformOffline(stream, kRecognizerSampleRate, region.samples, region.n);
        api.DecodeOfflineStream(recognizer.get(), stream);
        QString said;
        if (const SherpaOnnxOfflineRecognizerResult* result = api.GetOfflineStreamResult(stream)) {
            // Copies the text before the result that owns it is destroyed. A missing result or
            // text leaves the string empty, and the region is dropped below.
            said = QString::fromUtf8(result->text ? result->text : "");
            api.DestroyOfflineRecognizerResult(result);
        }
        api.DestroyOfflineStream(stream);

        const QString cleaned = cleanRecognizedText(said);
        // Compares with the last piece kept, not the last region heard. For regions "yes",
        // nothing, "yes", the empty one is not stored, so the second "yes" counts as a repeat and
        // is dropped; the first keeps its own times.
        const bool repeat = !pieces.empty() && hasSameWords(pieces.back().text, cleaned);
        if (cleaned.isEmpty() || repeat)
            return;
        const qint64 start = samplesToMs(region.start);
        pieces.push_back({start, start + samplesToMs(region.n), cleaned});
    });
    // Empty when no region gave any text, which is not an error.
    return pieces;
}

} // namespace brivane::recognition
