/*
 * Puts off loading the speech library until a call needs its engine, then forwards to that one
 * engine, which the object owns. Asking for languages or voices makes the engine, and so does
 * speaking; stopping and choosing whether to wait do not.
 */
#include "host/speech_module.h"

#include <stdexcept>
#include <utility>

namespace brivane {

LazyTextToSpeech::LazyTextToSpeech() = default;

LazyTextToSpeech::~LazyTextToSpeech() = default;

TextToSpeech& LazyTextToSpeech::engine()
{
    if (!engine_) {
        // Nothing is stored when the lookup fails, so the next call asks the module again.
        auto make = reinterpret_cast<BrivaneNewTextToSpeech>(module_.resolve("brivane_speech_new_text_to_speech"));
        if (!make)
            throw std::runtime_error("the speech engine cannot be loaded: " + module_.error().toStdString());
        engine_.reset(make());
        engine_->awaitSpeakCompletion(awaitCompletion_);
    }
    return *engine_;
}

QStringList LazyTextToSpeech::languages()
{
    return engine().languages();
}

bool LazyTextToSpeech::isLanguageAvailable(const QString& locale)
{
    return engine().isLanguageAvailable(locale);
}

void LazyTextToSpeech::setLanguage(const QString& locale)
{
    engine().setLanguage(locale);
}

QList<TextToSpeechVoice> LazyTextToSpeech::voices()
{
    return engine().voices();
}

void LazyTextToSpeech::setVoice(const TextToSpeechVoice& voice)
{
    engine().setVoice(voice);
}

void LazyTextToSpeech::awaitSpeakCompletion(bool wait)
{
    // Kept for the engine still to be made.
    awaitCompletion_ = wait;
    if (engine_)
        engine_->awaitSpeakCompletion(wait);
}

void LazyTextToSpeech::speak(const QString& text, std::function<void()> finished)
{
    TextToSpeech* target = nullptr;
    // Only the making is guarded: what the engine's own speak throws goes on to the caller.
    // `finished` is still whole in the handler, since it is moved only after the engine was had.
    try {
        target = &engine();
    } catch (const std::exception&) {
        if (finished)
            finished();
        return;
    }
    target->speak(text, std::move(finished));
}

void LazyTextToSpeech::stop()
{
    // Nothing speaks before the engine is made.
    if (engine_)
        engine_->stop();
}

} // namespace brivane
