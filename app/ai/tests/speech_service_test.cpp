// Reading aloud over a scripted engine: which locale and voice are chosen, what is asked of the
// engine and when a speak completes.

#include "app/ai/speech_service.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivane;
using brivane::testing::await;

namespace {

// Writes each call into one list of texts, so a test can compare the whole exchange with the
// engine, order included. What it answers is set through the public fields before the service uses
// it.
class FakeEngine final : public TextToSpeech {
public:
    QStringList installed;
    QList<TextToSpeechVoice> installedVoices;
    // Makes languages() throw after the call has been recorded; the other methods are not
    // affected.
    bool failing = false;
    // When true, `finished` is called from inside speak(), before speak() returns. When false, the
    // utterance stays open until the test or stop() ends it.
    bool finishAtOnce = true;
    QStringList calls;
    // The completion of the open utterance, empty when there is none. A further speak() overwrites
    // it without calling it.
    std::function<void()> pending;

    QStringList languages() override
    {
        calls << QStringLiteral("languages");
        if (failing)
            throw std::runtime_error("engine down");
        return installed;
    }
    // Matches the exact code: with only "en-GB" installed, "en-US" is refused.
    bool isLanguageAvailable(const QString& locale) override
    {
        calls << QStringLiteral("available ") + locale;
        return installed.contains(locale);
    }
    void setLanguage(const QString& locale) override { calls << QStringLiteral("language ") + locale; }
    QList<TextToSpeechVoice> voices() override
    {
        calls << QStringLiteral("voices");
        return installedVoices;
    }
    void setVoice(const TextToSpeechVoice& voice) override
    {
        // An empty identifier still leaves its bar, as in "voice P1|it-IT|".
        calls << QStringLiteral("voice %1|%2|%3").arg(voice.name, voice.locale, voice.identifier);
    }
    void awaitSpeakCompletion(bool wait) override { calls << (wait ? "complete at end" : "complete at once"); }
    void speak(const QString& text, std::function<void()> finished) override
    {
        calls << QStringLiteral("speak ") + text;
        if (finishAtOnce)
            finished();
        else
            pending = std::move(finished);
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        // Emptied before it is called, so an utterance ends once at most and a callback that
        // starts a new one does not have its completion wiped afterwards.
        if (auto finished = std::exchange(pending, nullptr))
            finished();
    }
};

// Quality comes before the identifier here, so the identifier can be left out; the struct itself
// takes them the other way round.
TextToSpeechVoice voice(const char* name, const char* locale, const char* quality, const char* id = "")
{
    return {QString::fromLatin1(name), QString::fromLatin1(locale), QString::fromLatin1(id),
            QString::fromLatin1(quality)};
}

} // namespace

TEST(SpeechService, ChoosesTheFirstInstalledLocaleAndItsBestVoice)
{
    // Candidates are tried in the service's order, not the engine's: "pt-BR" is asked first though
    // "pt-PT" is installed first. The search stops at the first hit. For "it", voice C wins over A
    // and B by its quality, while D is premium too but of another locale. Without a better rated
    // voice no "voice" call is made, and without a locale there is no "speak".
    const struct {
        const char* name;
        QStringList installed;
        QList<TextToSpeechVoice> voices;
        QString language;
        QStringList calls; // after "complete at end"
    } cases[] = {
        {"en-GB after en-US is refused",
         {"en-GB"},
         {},
         "en",
         {"available en-US", "available en-GB", "language en-GB", "voices", "speak Ciao "}},
        {"pt-BR before pt-PT",
         {"pt-PT", "pt-BR"},
         {},
         "pt",
         {"available pt-BR", "language pt-BR", "voices", "speak Ciao "}},
        {"premium over enhanced and default",
         {"it-IT"},
         {voice("A", "it-IT", "default", "a"), voice("B", "it-IT", "enhanced", "b"),
          voice("C", "it-IT", "premium", "c"), voice("D", "en-US", "premium", "d")},
         "it",
         {"available it-IT", "language it-IT", "voices", "voice C|it-IT|c", "speak Ciao "}},
        {"the first of two premium voices, without identifier",
         {"it-IT"},
         {voice("P1", "it-IT", "premium"), voice("P2", "it-IT", "premium", "p2")},
         "it",
         {"available it-IT", "language it-IT", "voices", "voice P1|it-IT|", "speak Ciao "}},
        {"unrated voices leave the engine's default",
         {"de-DE"},
         {voice("X", "de-DE", ""), voice("Y", "de-DE", "default")},
         "de",
         {"available de-DE", "language de-DE", "voices", "speak Ciao "}},
        {"another code is its own candidate",
         {"nl"},
         {},
         "nl",
         {"available nl", "language nl", "voices", "speak Ciao "}},
        {"no installed candidate: silent", {"en-US"}, {}, "fr", {"available fr-FR", "available fr-CA"}},
    };
    // A new engine and service for each case, since a service remembers the language it chose
    // last.
    for (const auto& c : cases) {
        auto engine = std::make_shared<FakeEngine>();
        engine->installed = c.installed;
        engine->installedVoices = c.voices;
        EngineSpeechService service(engine);
        await(service.speak(QStringLiteral("Ciao "), c.language));
        EXPECT_EQ(engine->calls, QStringList{"complete at end"} + c.calls) << c.name;
    }
}

TEST(SpeechService, TheLanguageIsChosenOncePerChange)
{
    auto engine = std::make_shared<FakeEngine>();
    engine->installed = {QStringLiteral("it-IT"), QStringLiteral("en-US")};
    EngineSpeechService service(engine);
    // The first text pays for the search of locale and voice; the second in the same language adds
    // just "speak due". A change to "en" starts a new search.
    await(service.speak(QStringLiteral("uno"), QStringLiteral("it")));
    await(service.speak(QStringLiteral("due"), QStringLiteral("it")));
    await(service.speak(QStringLiteral("three"), QStringLiteral("en")));
    EXPECT_EQ(engine->calls,
              (QStringList{"complete at end", "available it-IT", "language it-IT", "voices", "speak uno", "speak due",
                           "available en-US", "language en-US", "voices", "speak three"}));

    // A language without a voice is silent, and looked for again at the next text: the voice
    // may have come meanwhile (an engine can list its voices only after it started).
    engine->calls.clear();
    await(service.speak(QStringLiteral("un"), QStringLiteral("fr")));
    // This question searches too, so it adds another "available fr-FR" and "available fr-CA" to
    // the calls expected below.
    EXPECT_FALSE(service.speaksLanguage(QStringLiteral("fr")));
    engine->installed.append(QStringLiteral("fr-CA"));
    await(service.speak(QStringLiteral("deux"), QStringLiteral("fr")));
    // "fr-CA" was found for the text before, so this one and the question after it add no search:
    // three searches for French in all, two of them in vain.
    await(service.speak(QStringLiteral("trois"), QStringLiteral("fr")));
    EXPECT_TRUE(service.speaksLanguage(QStringLiteral("fr")));
    // Only the latest language is remembered, so going back to "it" searches again.
    await(service.speak(QStringLiteral("tre"), QStringLiteral("it")));
    EXPECT_EQ(engine->calls,
              (QStringList{"available fr-FR", "available fr-CA", "available fr-FR", "available fr-CA",
                           "available fr-FR", "available fr-CA", "language fr-CA", "voices", "speak deux",
                           "speak trois", "available it-IT", "language it-IT", "voices", "speak tre"}));
}

TEST(SpeechService, BlankTextsAndEarlyStopsLeaveTheEngineAlone)
{
    auto engine = std::make_shared<FakeEngine>();
    engine->installed = {QStringLiteral("en-US")};
    EngineSpeechService service(engine);
    // Not even "complete at end" may appear: the engine is first touched by a text that has
    // something to say.
    service.stop();
    await(service.speak(QStringLiteral(" \n\t "), QStringLiteral("en")));
    EXPECT_TRUE(engine->calls.isEmpty()) << engine->calls.join(u',').toStdString();

    SilentSpeechService silent;
    EXPECT_FALSE(silent.isAvailable());
    // Has to complete without an engine, or whoever waits for the end of a text would hang.
    await(silent.speak(QStringLiteral("Hello"), QStringLiteral("en")));
}

TEST(SpeechService, ASpeakLastsUntilTheUtteranceEndsOrIsStopped)
{
    auto engine = std::make_shared<FakeEngine>();
    engine->installed = {QStringLiteral("en-US")};
    engine->finishAtOnce = false;
    EngineSpeechService service(engine);
    int spoken = 0;
    // The count rises only after speak() has completed. The lambda captures by reference, so it
    // and the locals must outlive its coroutines, which holds as both are awaited in this test.
    auto run = [&](QString text) -> QCoro::Task<> {
        auto speaking = service.speak(text, QStringLiteral("en"));
        co_await std::move(speaking);
        ++spoken;
    };
    auto first = run(QStringLiteral("one"));
    // Lets the coroutine run as far as it can; a count of zero then means it waits for the
    // utterance and not just for its turn.
    brivane::testing::drainEvents();
    EXPECT_EQ(spoken, 0);
    // Calling an empty std::function throws, so this line also fails if the text never reached the
    // engine.
    std::exchange(engine->pending, nullptr)(); // the engine reports the end
    await(std::move(first));
    EXPECT_EQ(spoken, 1);

    auto second = run(QStringLiteral("two"));
    brivane::testing::drainEvents();
    EXPECT_EQ(spoken, 1);
    // FakeEngine::stop() calls the open completion, and that ends the second speak.
    service.stop();
    await(std::move(second));
    EXPECT_EQ(spoken, 2);
    EXPECT_EQ(engine->calls.last(), u"stop");
}

TEST(SpeechService, AvailableOnlyWithLanguagesListed)
{
    // In the last case a language is installed but listing it throws: isAvailable() has to answer
    // false and not let the exception out.
    const struct {
        QStringList installed;
        bool failing;
        bool available;
    } cases[] = {{{"en-US"}, false, true}, {{}, false, false}, {{"en-US"}, true, false}};
    for (const auto& c : cases) {
        auto engine = std::make_shared<FakeEngine>();
        engine->installed = c.installed;
        engine->failing = c.failing;
        EXPECT_EQ(EngineSpeechService(engine).isAvailable(), c.available);
    }
    // A service without an engine may be built, and it answers instead of failing on the null
    // pointer.
    EXPECT_FALSE(EngineSpeechService(nullptr).isAvailable());
}
