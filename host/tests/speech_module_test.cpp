// The speech engine the host publishes: Qt TextToSpeech stays out of the process until the
// engine's first call, which loads the speech module and answers as the engine itself would.

#include "host/speech_module.h"
#include "platform/testing/loaded_libraries.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::isLibraryLoaded;

TEST(SpeechModule, TheFirstCallLoadsTheEngine)
{
    LazyTextToSpeech speech;
    speech.awaitSpeakCompletion(false); // kept for the engine still to be made
    speech.stop();                      // nothing to stop yet: loads nothing
    EXPECT_FALSE(isLibraryLoaded("libQt6TextToSpeech.so")) << "the host brought Qt TextToSpeech at its start";

    const QStringList languages = speech.languages();
    EXPECT_TRUE(isLibraryLoaded("libQt6TextToSpeech.so"));
    EXPECT_TRUE(languages.contains(QStringLiteral("en-US"))) << languages.join(u' ').toStdString();
    bool finished = false;
    speech.speak(QStringLiteral("Hello"), [&] { finished = true; });
    EXPECT_TRUE(finished) << "without waiting for the end, a speak finishes once queued";
}
