// The entry point of "libBrivaneSpeech.so", which the host loads with the speech engine's first use.

#include "host/speech_module.h"
#include "host/text_to_speech.h"

extern "C" __attribute__((visibility("default"))) brivane::TextToSpeech* brivane_speech_new_text_to_speech()
{
    return new brivane::QtTextToSpeechEngine();
}
