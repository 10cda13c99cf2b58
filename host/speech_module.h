#pragma once

// Qt TextToSpeech lives in a module of its own, "libBrivaneSpeech.so" beside the executable,
// loaded with the first call of the speech engine: the start does without the library, which
// only reading aloud needs.

#include "platform/engine/lazy_module.h"
#include "platform/plugins/text_to_speech.h"

#include <memory>

namespace brivane {

// The speech engine as published to the app: the module's engine, made on its first use. Without
// the module it behaves as the engine does without a speech engine installed: what asks the
// engine throws, and a speak ends at once.
class LazyTextToSpeech final : public TextToSpeech {
public:
    LazyTextToSpeech();
    ~LazyTextToSpeech() override;

    QStringList languages() override;
    bool isLanguageAvailable(const QString& locale) override;
    void setLanguage(const QString& locale) override;
    QList<TextToSpeechVoice> voices() override;
    void setVoice(const TextToSpeechVoice& voice) override;
    void awaitSpeakCompletion(bool wait) override;
    void speak(const QString& text, std::function<void()> finished) override;
    void stop() override;

private:
    // The module's engine; throws when the module cannot be loaded.
    TextToSpeech& engine();

    LazyModule module_{QStringLiteral("libBrivaneSpeech.so")};
    std::unique_ptr<TextToSpeech> engine_;
    bool awaitCompletion_ = false;
};

} // namespace brivane

// The module's side: defined in the module, resolved by name.
extern "C" {
using BrivaneNewTextToSpeech = brivane::TextToSpeech* (*)();
}
