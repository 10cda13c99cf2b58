// The real engine behind the speech service: flite, in this process, without a speech daemon
// or a display. Without a sound output the engine reports an error, which ends the wait too.

#include "app/ai/speech_service.h"
#include "host/text_to_speech.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

using namespace brivane;
using brivane::testing::await;

TEST(TextToSpeech, FliteSpeaksEnglishAndTheSpeakCompletes)
{
    auto engine = std::make_shared<QtTextToSpeechEngine>();
    EngineSpeechService service(engine);
    ASSERT_TRUE(service.isAvailable());
    EXPECT_TRUE(engine->languages().contains(QStringLiteral("en-US"))) << engine->languages().join(u' ').toStdString();
    for (const TextToSpeechVoice& voice : engine->voices())
        EXPECT_EQ(voice.quality, QString()) << "Qt's voices carry no quality";
    await(service.speak(QStringLiteral("Hello"), QStringLiteral("en")));
    // Stopping after the end is harmless, and a second text speaks as well.
    service.stop();
    await(service.speak(QStringLiteral("Hello again"), QStringLiteral("en")));
}

TEST(TextToSpeech, AStopEndsTheUtteranceBeingWaitedFor)
{
    auto engine = std::make_shared<QtTextToSpeechEngine>();
    EngineSpeechService service(engine);
    bool done = false;
    // The coroutine keeps using the lambda's captures, so the lambda must outlive it.
    const auto body = [&]() -> QCoro::Task<> {
        auto talking = service.speak(QStringLiteral("This is a much longer sentence that takes a few seconds to say "
                                                    "aloud, long enough to be stopped in the middle."),
                                     QStringLiteral("en"));
        co_await std::move(talking);
        done = true;
    };
    auto speaking = body();
    service.stop();
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return done; }));
    await(std::move(speaking));
}
