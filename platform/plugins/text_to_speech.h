#pragma once

// The platform's text-to-speech engine, on the UI thread. Languages and voices are told by
// locale tags ("en-US"); a voice's quality is the engine's own word for it, empty when the
// engine does not rate its voices.

#include "platform/engine/plugin_registry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace brivane {

struct TextToSpeechVoice {
    QString name;
    QString locale;
    QString identifier;
    QString quality;
    bool operator==(const TextToSpeechVoice&) const = default;
};

class TextToSpeech : public PlatformPlugin {
public:
    // The locale tags the engine speaks; throws when the engine cannot start.
    virtual QStringList languages() = 0;
    virtual bool isLanguageAvailable(const QString& locale) = 0;
    virtual void setLanguage(const QString& locale) = 0;
    virtual QList<TextToSpeechVoice> voices() = 0;
    virtual void setVoice(const TextToSpeechVoice& voice) = 0;
    // From now on `finished` of a speak runs when its utterance has ended rather than once it
    // was queued.
    virtual void awaitSpeakCompletion(bool wait) = 0;
    // Speaks `text`; `finished` runs once, on the UI thread, when the utterance ended, was
    // stopped, or the engine failed.
    virtual void speak(const QString& text, std::function<void()> finished) = 0;
    virtual void stop() = 0;
};

} // namespace brivane
