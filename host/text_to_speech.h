#pragma once

// The desktop's text-to-speech engine on Qt TextToSpeech, preferring the flite engine, which
// speaks in-process without a speech daemon. Qt's voices carry no quality rating, so every voice
// reports "" and the engine's default voice for a language speaks.

#include "platform/plugins/text_to_speech.h"

#include <QObject>

#include <functional>
#include <memory>

class QTextToSpeech;

namespace brivane {

class QtTextToSpeechEngine final : public QObject, public TextToSpeech {
    Q_OBJECT
public:
    QtTextToSpeechEngine();
    ~QtTextToSpeechEngine() override;

    QStringList languages() override;
    bool isLanguageAvailable(const QString& locale) override;
    void setLanguage(const QString& locale) override;
    QList<TextToSpeechVoice> voices() override;
    void setVoice(const TextToSpeechVoice& voice) override;
    void awaitSpeakCompletion(bool wait) override { awaitCompletion_ = wait; }
    void speak(const QString& text, std::function<void()> finished) override;
    void stop() override;

private:
    // The engine, made on first use so the start stays free of the speech libraries.
    QTextToSpeech* engine();
    void endUtterance();

    QTextToSpeech* engine_ = nullptr;
    bool awaitCompletion_ = false;
    bool speaking_ = false; // the pending utterance has started
    bool closed_ = false;   // the application quit and took the engine with it
    std::function<void()> pending_;
};

} // namespace brivane
