/*
 * Mirrors the library's plain C data and gathers its entry points into one table of function
 * pointers, so callers reach it without linking against it. Settings travel in as nested structs
 * held by value, with strings as borrowed pointers whose buffers must live at least until the
 * create call returns. Create functions give opaque handles, which the matching destroy functions
 * take back. Samples pass either through a detector, which queues speech segments, or through a
 * stream, which is decoded and then asked for its text.
 */
#pragma once

// The part of sherpa-onnx's C interface that recognition uses, declared here for version
// 1.13.8 of the library, which is loaded at run time from beside the executable. The structs
// must match that version's layout field for field: the library reads them by offset, so a
// field missing here shifts every later one. The loader refuses any other version.

#include <cstdint>

extern "C" {

struct SherpaOnnxFeatureConfig {
    int32_t sample_rate;
    int32_t feature_dim;
};

struct SherpaOnnxHomophoneReplacerConfig {
    const char* dict_dir;
    const char* lexicon;
    const char* rule_fsts;
};

struct SherpaOnnxOfflineTransducerModelConfig {
    const char* encoder;
    const char* decoder;
    const char* joiner;
};

struct SherpaOnnxOfflineParaformerModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineNemoEncDecCtcModelConfig {
    const char* model;
};

// On a 64-bit build the four pointers take 32 bytes and the three integers 12, padded to 48. With
// one integer fewer the size would be 40, and the members after this struct in the model
// configuration would move by 8.
struct SherpaOnnxOfflineWhisperModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    const char* task;
    int32_t tail_paddings;
    int32_t enable_token_timestamps;
    int32_t enable_segment_timestamps;
};

struct SherpaOnnxOfflineCanaryModelConfig {
    const char* encoder;
    const char* decoder;
    const char* src_lang;
    const char* tgt_lang;
    int32_t use_pnc;
};

struct SherpaOnnxOfflineCohereTranscribeModelConfig {
    const char* encoder;
    const char* decoder;
    const char* language;
    int32_t use_punct;
    int32_t use_itn;
};

struct SherpaOnnxOfflineFireRedAsrModelConfig {
    const char* encoder;
    const char* decoder;
};

struct SherpaOnnxOfflineFireRedAsrCtcModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineMoonshineModelConfig {
    const char* preprocessor;
    const char* encoder;
    const char* uncached_decoder;
    const char* cached_decoder;
    const char* merged_decoder;
};

struct SherpaOnnxOfflineTdnnModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineLMConfig {
    const char* model;
    float scale;
};

struct SherpaOnnxOfflineSenseVoiceModelConfig {
    const char* model;
    const char* language;
    int32_t use_itn;
};

struct SherpaOnnxOfflineDolphinModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineZipformerCtcModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineWenetCtcModelConfig {
    const char* model;
};

struct SherpaOnnxOfflineOmnilingualAsrCtcModelConfig {
    const char* model;
};

// Integers and pointers alternate near the end, so padding matters: on a 64-bit build language
// sits at offset 64, itn at 72 and hotwords at 80, after four bytes of padding.
struct SherpaOnnxOfflineFunASRNanoModelConfig {
    const char* encoder_adaptor;
    const char* llm;
    const char* embedding;
    const char* tokenizer;
    const char* system_prompt;
    const char* user_prompt;
    int32_t max_new_tokens;
    float temperature;
    float top_p;
    int32_t seed;
    const char* language;
    int32_t itn;
    const char* hotwords;
};

struct SherpaOnnxOfflineQwen3ASRModelConfig {
    const char* conv_frontend;
    const char* encoder;
    const char* decoder;
    const char* tokenizer;
    int32_t max_total_len;
    int32_t max_new_tokens;
    float temperature;
    float top_p;
    int32_t seed;
    const char* hotwords;
};

struct SherpaOnnxOfflineMedAsrCtcModelConfig {
    const char* model;
};

// Member order is what counts here, not the order in which the types are declared above: canary is
// declared before moonshine but stored after it. Every model family occupies its place even when
// only one is filled in.
struct SherpaOnnxOfflineModelConfig {
    SherpaOnnxOfflineTransducerModelConfig transducer;
    SherpaOnnxOfflineParaformerModelConfig paraformer;
    SherpaOnnxOfflineNemoEncDecCtcModelConfig nemo_ctc;
    SherpaOnnxOfflineWhisperModelConfig whisper;
    SherpaOnnxOfflineTdnnModelConfig tdnn;
    // On a 64-bit build this sits at offset 96: 24 for transducer, 8 each for paraformer and
    // nemo_ctc, 48 for whisper and 8 for tdnn.
    const char* tokens;
    int32_t num_threads;
    int32_t debug;
    const char* provider;
    const char* model_type;
    const char* modeling_unit;
    const char* bpe_vocab;
    const char* telespeech_ctc;
    SherpaOnnxOfflineSenseVoiceModelConfig sense_voice;
    SherpaOnnxOfflineMoonshineModelConfig moonshine;
    SherpaOnnxOfflineFireRedAsrModelConfig fire_red_asr;
    SherpaOnnxOfflineDolphinModelConfig dolphin;
    SherpaOnnxOfflineZipformerCtcModelConfig zipformer_ctc;
    SherpaOnnxOfflineCanaryModelConfig canary;
    SherpaOnnxOfflineWenetCtcModelConfig wenet_ctc;
    SherpaOnnxOfflineOmnilingualAsrCtcModelConfig omnilingual;
    SherpaOnnxOfflineMedAsrCtcModelConfig medasr;
    SherpaOnnxOfflineFunASRNanoModelConfig funasr_nano;
    SherpaOnnxOfflineFireRedAsrCtcModelConfig fire_red_asr_ctc;
    SherpaOnnxOfflineQwen3ASRModelConfig qwen3_asr;
    SherpaOnnxOfflineCohereTranscribeModelConfig cohere_transcribe;
};

struct SherpaOnnxOfflineRecognizerConfig {
    SherpaOnnxFeatureConfig feat_config;
    SherpaOnnxOfflineModelConfig model_config;
    SherpaOnnxOfflineLMConfig lm_config;
    const char* decoding_method;
    // Matters for modified_beam_search, which keeps several hypotheses; greedy_search follows a
    // single one.
    int32_t max_active_paths;
    const char* hotwords_file;
    float hotwords_score;
    const char* rule_fsts;
    const char* rule_fars;
    float blank_penalty;
    SherpaOnnxHomophoneReplacerConfig hr;
};

// Only the recognized text is read; the rest of the result stays opaque.
struct SherpaOnnxOfflineRecognizerResult {
    // Being the first member, it is found at offset 0 whatever follows it in the library's larger
    // struct. Use this type only through pointers the library returns: a copy or sizeof would
    // cover just this field. The text goes away with DestroyOfflineRecognizerResult, so copy it
    // before.
    const char* text;
};

struct SherpaOnnxSileroVadModelConfig {
    const char* model;
    float threshold;
    float min_silence_duration;
    float min_speech_duration;
    // Counted in samples, while the durations around it are in seconds: 512 at 16 kHz spans 32 ms.
    int32_t window_size;
    float max_speech_duration;
};

struct SherpaOnnxTenVadModelConfig {
    const char* model;
    float threshold;
    float min_silence_duration;
    float min_speech_duration;
    int32_t window_size;
    float max_speech_duration;
};

struct SherpaOnnxVadModelConfig {
    SherpaOnnxSileroVadModelConfig silero_vad;
    int32_t sample_rate;
    int32_t num_threads;
    const char* provider;
    int32_t debug;
    SherpaOnnxTenVadModelConfig ten_vad;
};

// Position and length are in samples, counted from the first one the detector was given: at 16
// kHz, start 32000 with n 16000 means 2000 to 3000 ms. The samples are freed with the segment by
// DestroySpeechSegment.
struct SherpaOnnxSpeechSegment {
    int32_t start;
    float* samples;
    int32_t n;
};

// Left incomplete so that handles can only be passed around, while the compiler still refuses a
// stream where a recognizer is expected.
struct SherpaOnnxOfflineRecognizer;
struct SherpaOnnxOfflineStream;
struct SherpaOnnxVoiceActivityDetector;

} // extern "C"

namespace brivane::sherpa {

// The functions, resolved by name from the loaded library.
struct Api {
    // Takes no struct, so it can be called before the layouts are known to match.
    const char* (*GetVersionStr)();
    const SherpaOnnxOfflineRecognizer* (*CreateOfflineRecognizer)(const SherpaOnnxOfflineRecognizerConfig*);
    void (*DestroyOfflineRecognizer)(const SherpaOnnxOfflineRecognizer*);
    const SherpaOnnxOfflineStream* (*CreateOfflineStream)(const SherpaOnnxOfflineRecognizer*);
    void (*DestroyOfflineStream)(const SherpaOnnxOfflineStream*);
    // n counts floats, not bytes; samples are expected in the range -1 to 1.
    void (*AcceptWaveformOffline)(const SherpaOnnxOfflineStream*, int32_t sampleRate, const float* samples, int32_t n);
    void (*DecodeOfflineStream)(const SherpaOnnxOfflineRecognizer*, const SherpaOnnxOfflineStream*);
    const SherpaOnnxOfflineRecognizerResult* (*GetOfflineStreamResult)(const SherpaOnnxOfflineStream*);
    void (*DestroyOfflineRecognizerResult)(const SherpaOnnxOfflineRecognizerResult*);
    const SherpaOnnxVoiceActivityDetector* (*CreateVoiceActivityDetector)(const SherpaOnnxVadModelConfig*,
                                                                          float bufferSizeInSeconds);
    void (*DestroyVoiceActivityDetector)(const SherpaOnnxVoiceActivityDetector*);
    void (*VoiceActivityDetectorAcceptWaveform)(const SherpaOnnxVoiceActivityDetector*, const float* samples,
                                                int32_t n);
    int32_t (*VoiceActivityDetectorEmpty)(const SherpaOnnxVoiceActivityDetector*);
    // Leaves the segment in the queue. Draining therefore takes a loop: while Empty gives 0, take
    // Front, use it, destroy that segment and Pop; without Pop the same segment would come again.
    const SherpaOnnxSpeechSegment* (*VoiceActivityDetectorFront)(const SherpaOnnxVoiceActivityDetector*);
    void (*DestroySpeechSegment)(const SherpaOnnxSpeechSegment*);
    void (*VoiceActivityDetectorPop)(const SherpaOnnxVoiceActivityDetector*);
    // Ends the speech still open when the samples run out. Drain the queue once more afterwards,
    // or a region reaching the end of the audio is lost.
    void (*VoiceActivityDetectorFlush)(const SherpaOnnxVoiceActivityDetector*);
};

// Compared as a whole string, so even 1.13.9 is refused. Change it only together with the struct
// layouts above.
inline constexpr const char* kSupportedVersion = "1.13.8";

} // namespace brivane::sherpa
