/*
 * Reads texts aloud through a text-to-speech engine, choosing a locale and a voice for a bare
 * language code. Questions about a language and requests to speak share one selection step, whose
 * outcome is kept in currentLanguage_ and ready_, so the engine is searched again only when the
 * language changes or the last search failed. Speaking hands the text to the engine and suspends
 * on an UtteranceWatch until the engine's callback ends it.
 */
#include "app/ai/speech_service.h"

#include <QCoro/QCoroSignal>
#include <QObject>

namespace brivane {

namespace {

// Turns the engine's one-time callback into something a coroutine can wait for, also when the
// engine calls back before the wait begins.
class UtteranceWatch final : public QObject {
    Q_OBJECT
public:
    // Repeated calls are ignored, so over() is emitted at most once. The flag is set before the
    // signal because emitting may resume the waiting coroutine at once.
    void finish()
    {
        if (ended_)
            return;
        ended_ = true;
        emit over();
    }
    bool ended() const { return ended_; }

signals:
    void over();

private:
    bool ended_ = false;
};

} // namespace

QCoro::Task<> SilentSpeechService::speak(QString, QString)
{
    co_return;
}

// The order is a preference, since selectLanguage takes the first locale the engine has. Codes are
// compared exactly: "en" gives two candidates, while "en-AU" is tried only as itself.
QStringList speechLocaleCandidates(const QString& language)
{
    if (language == u"it")
        return {QStringLiteral("it-IT")};
    if (language == u"en")
        return {QStringLiteral("en-US"), QStringLiteral("en-GB")};
    if (language == u"es")
        return {QStringLiteral("es-ES"), QStringLiteral("es-MX"), QStringLiteral("es-US")};
    if (language == u"fr")
        return {QStringLiteral("fr-FR"), QStringLiteral("fr-CA")};
    if (language == u"de")
        return {QStringLiteral("de-DE")};
    if (language == u"pt")
        return {QStringLiteral("pt-BR"), QStringLiteral("pt-PT")};
    if (language == u"ro")
        return {QStringLiteral("ro-RO")};
    if (language == u"pl")
        return {QStringLiteral("pl-PL")};
    return {language};
}

int speechVoiceRank(const QString& quality)
{
    if (quality == u"premium")
        return 2;
    if (quality == u"enhanced")
        return 1;
    return 0;
}

EngineSpeechService::EngineSpeechService(std::shared_ptr<TextToSpeech> engine)
    : engine_(std::move(engine))
{
}

bool EngineSpeechService::isAvailable()
{
    if (!engine_)
        return false;
    try {
        return !engine_->languages().isEmpty();
    } catch (...) {
        return false;
    }
}

void EngineSpeechService::chooseVoice(const QString& locale)
{
    try {
        const QList<TextToSpeechVoice> voices = engine_->voices();
        const TextToSpeechVoice* best = nullptr;
        // Starting at 0 with a strict comparison means an unranked voice is never picked, and
        // among equals the first listed stays. With enhanced A, premium B and premium C, B is
        // chosen.
        int bestRank = 0;
        for (const TextToSpeechVoice& voice : voices) {
            const int rank = speechVoiceRank(voice.quality);
            if (voice.locale == locale && rank > bestRank) {
                best = &voice;
                bestRank = rank;
            }
        }
        if (best)
            engine_->setVoice(TextToSpeechVoice{best->name, locale, best->identifier, QString()});
    } catch (...) {
        // the engine's default voice for the language speaks
    }
}

void EngineSpeechService::selectLanguage(const QString& language)
{
    ready_ = false;
    for (const QString& locale : speechLocaleCandidates(language)) {
        bool available = false;
        try {
            available = engine_->isLanguageAvailable(locale);
            if (available)
                engine_->setLanguage(locale);
        } catch (...) {
            // setLanguage may throw after available became true; clearing it moves the search on
            // to the next locale.
            available = false;
        }
        if (available) {
            chooseVoice(locale);
            ready_ = true;
            break;
        }
    }
    // A language found without a voice is asked about again next time: the engine may not
    // have listed its voices yet, or one was installed since.
    if (ready_)
        currentLanguage_ = language;
    else
        currentLanguage_.reset();
}

bool EngineSpeechService::speaksLanguage(const QString& language)
{
    if (!engine_)
        return false;
    // An empty currentLanguage_ differs from any language, so a failed search is repeated here. A
    // new search also switches the engine's language.
    if (currentLanguage_ != language)
        selectLanguage(language);
    return ready_;
}

QCoro::Task<> EngineSpeechService::speak(QString text, QString language)
{
    if (!engine_ || text.trimmed().isEmpty())
        co_return;
    if (!completionConfigured_) {
        engine_->awaitSpeakCompletion(true);
        completionConfigured_ = true;
    }
    if (currentLanguage_ != language)
        selectLanguage(language);
    if (!ready_)
        co_return;
    auto watch = std::make_shared<UtteranceWatch>();
    // The engine may keep the callback longer than this coroutine lives. A weak pointer makes a
    // late call do nothing.
    std::weak_ptr<UtteranceWatch> weak = watch;
    engine_->speak(text, [weak] {
        if (const auto alive = weak.lock())
            alive->finish();
    });
    // If the callback already ran inside speak, the signal is gone and waiting for it would never
    // end.
    if (!watch->ended())
        co_await qCoro(watch.get(), &UtteranceWatch::over);
}

void EngineSpeechService::stop()
{
    // completionConfigured_ is set by the first speak that gets past the blank check; before that
    // this service has started no utterance.
    if (!completionConfigured_ || !engine_)
        return;
    try {
        engine_->stop();
    } catch (...) {
        // nothing is speaking that could be stopped
    }
}

} // namespace brivane

#include "speech_service.moc"
