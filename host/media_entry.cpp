// The entry points of "libBrivaneMedia.so", which the host loads on first use.

#include "host/audio_capture.h"
#include "host/audio_decoder.h"
#include "host/audio_import.h"
#include "host/audio_playback.h"
#include "host/handwriting_channel.h"
#include "host/media_module.h"

#include <cstring>

// MediaModule looks these functions up by name: extern "C" keeps the names unmangled and the
// visibility attribute keeps them exported. Their signatures must match the pointer types in
// media_module.h, because the cast made there checks nothing.
extern "C" __attribute__((visibility("default"))) brivane::AudioRecorder* brivane_media_new_audio_recorder()
{
    return new brivane::AudioCapture();
}

extern "C" __attribute__((visibility("default"))) brivane::AudioPlayer* brivane_media_new_audio_player()
{
    // The caller owns the raw pointer; the host wraps it in a unique_ptr at once.
    return new brivane::FfmpegAudioPlayer();
}

extern "C" __attribute__((visibility("default"))) bool brivane_media_register_channel(const char* channel,
                                                                                      brivane::MessengerEnd* messenger)
{
    if (std::strcmp(channel, brivane::AudioDecoder::kName) == 0) {
        brivane::AudioDecoder::registerChannel(*messenger);
        return true;
    }
    if (std::strcmp(channel, brivane::AudioImport::kName) == 0) {
        brivane::AudioImport::registerChannel(*messenger);
        return true;
    }
    if (std::strcmp(channel, brivane::HandwritingChannel::kName) == 0) {
        brivane::HandwritingChannel::registerChannel(*messenger);
        return true;
    }
    return false;
}
