// The entry points of "libBrivaneMedia.so", which the host loads on first use.

#include "host/audio_capture.h"
#include "host/media_module.h"

extern "C" __attribute__((visibility("default"))) brivane::AudioRecorder* brivane_media_new_audio_recorder()
{
    return new brivane::AudioCapture();
}
