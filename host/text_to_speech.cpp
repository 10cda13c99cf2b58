/*
 * Speaks through a QTextToSpeech made on the first call that needs it. A caller's `finished`
 * either runs straight after say() or, when completion is awaited, waits in pending_ until the
 * engine's signals, stop(), a newer speak, the application's quit or the destructor ends the
 * utterance. All of these go through endUtterance(), which runs it once.
 */
#include "host/text_to_speech.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <stdexcept>
#include <utility>

namespace brivane {

namespace {

// QLocale names use an underscore: "en_US" becomes "en-US". Tags are compared as text here, so
// callers have to use the hyphen form.
QString localeTag(const QLocale& locale)
{
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

QtTextToSpeechEngine::QtTextToSpeechEngine() = default;

QtTextToSpeechEngine::~QtTextToSpeechEngine()
{
    // A speak still waiting ends with the engine.
    endUtterance();
}

QTextToSpeech* QtTextToSpeechEngine::engine()
{
    if (engine_)
        return engine_;
    // After the quit engine_ is null again, and without this check a late call would make a second
    // engine.
    if (closed_)
        throw std::runtime_error("the application has quit");
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty())
        throw std::runtime_error("no text-to-speech engine is installed");
    const QString name = engines.contains(QStringLiteral("flite")) ? QStringLiteral("flite") : engines.front();
    engine_ = new QTextToSpeech(name, this);
    // The engine's synthesis thread and audio output go with the application, not at the exit
    // of the process that outlives it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        endUtterance();
        // engine_ is already null while the engine is being destroyed.
        delete std::exchange(engine_, nullptr);
        closed_ = true;
    });
    // Ready ends the utterance only once Speaking was seen; a Ready that belongs to the time
    // before it started must not complete it.
    connect(engine_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (state == QTextToSpeech::Speaking) {
            speaking_ = true;
        } else if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && speaking_)) {
            endUtterance();
        }
    });
    connect(engine_, &QTextToSpeech::errorOccurred, this, [this] { endUtterance(); });
    return engine_;
}

void QtTextToSpeechEngine::endUtterance()
{
    speaking_ = false;
    // Emptied before the call, because `finished` may start another speak, whose own callback must
    // not be lost.
    if (auto finished = std::exchange(pending_, nullptr))
        finished();
}

QStringList QtTextToSpeechEngine::languages()
{
    QTextToSpeech* tts = engine();
    if (tts->state() == QTextToSpeech::Error)
        throw std::runtime_error(tts->errorString().toStdString());
    QStringList tags;
    for (const QLocale& locale : tts->availableLocales())
        tags.append(localeTag(locale));
    return tags;
}

bool QtTextToSpeechEngine::isLanguageAvailable(const QString& locale)
{
    // An exact match, and it throws where languages() does.
    return languages().contains(locale);
}

void QtTextToSpeechEngine::setLanguage(const QString& locale)
{
    engine()->setLocale(QLocale(locale));
}

QList<TextToSpeechVoice> QtTextToSpeechEngine::voices()
{
    QList<TextToSpeechVoice> list;
    for (const QVoice& voice : engine()->availableVoices())
        list.append(TextToSpeechVoice{voice.name(), localeTag(voice.locale()), voice.name(), QString()});
    return list;
}

// Name and locale must both match; with no match the current voice stays and no error is raised.
void QtTextToSpeechEngine::setVoice(const TextToSpeechVoice& wanted)
{
    QTextToSpeech* tts = engine();
    for (const QVoice& voice : tts->availableVoices()) {
        if (voice.name() == wanted.name && localeTag(voice.locale()) == wanted.locale) {
            tts->setVoice(voice);
            return;
        }
    }
}

void QtTextToSpeechEngine::speak(const QString& text, std::function<void()> finished)
{
    // Unlike the other methods, a missing engine does not throw here: the text is dropped and the
    // caller told it is finished, so it does not wait for ever.
    QTextToSpeech* tts = nullptr;
    try {
        tts = engine();
    } catch (...) {
        if (finished)
            finished();
        return;
    }
    endUtterance(); // a new utterance replaces the one speaking
    // An engine already in error may send no further state change, so its caller is not made to
    // wait.
    if (!awaitCompletion_ || tts->state() == QTextToSpeech::Error) {
        tts->say(text);
        if (finished)
            finished();
        return;
    }
    // Stored before say(), so that a signal sent during that call finds it.
    pending_ = std::move(finished);
    tts->say(text);
}

void QtTextToSpeechEngine::stop()
{
    // Uses engine_ directly, so stopping before any speech does not create an engine.
    if (engine_)
        engine_->stop();
    endUtterance();
}

} // namespace brivane
