#pragma once

// Reading texts aloud in the app's language with the best installed voice for it. The provider's
// own value is silent; start-up installs the service over the platform's engine.

#include "platform/plugins/text_to_speech.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brivane {

class SpeechService {
public:
    virtual ~SpeechService() = default;
    // Whether the engine speaks any language at all.
    virtual bool isAvailable() = 0;
    // Completes when the text has been spoken; at once for a blank text or a language without
    // an installed voice.
    virtual QCoro::Task<> speak(QString text, QString language) = 0;
    // Ends the current utterance (and so the speak waiting for it).
    virtual void stop() = 0;
    // Whether a text in `language` would be heard: there is a voice for it now. A language
    // found without one is looked for again at the next question, since an engine may list
    // its voices only some time after it started.
    virtual bool speaksLanguage(const QString& language)
    {
        Q_UNUSED(language);
        return isAvailable();
    }
};

class SilentSpeechService final : public SpeechService {
public:
    bool isAvailable() override { return false; }
    QCoro::Task<> speak(QString text, QString language) override;
    void stop() override { }
};

// The locales tried for a language code, in order ("en": en-US, en-GB); any other code is its
// own single candidate.
QStringList speechLocaleCandidates(const QString& language);
// "premium" 2, "enhanced" 1, anything else 0 (never chosen).
int speechVoiceRank(const QString& quality);

class EngineSpeechService final : public SpeechService {
public:
    explicit EngineSpeechService(std::shared_ptr<TextToSpeech> engine);
    bool isAvailable() override;
    QCoro::Task<> speak(QString text, QString language) override;
    void stop() override;
    bool speaksLanguage(const QString& language) override;

private:
    void selectLanguage(const QString& language);
    void chooseVoice(const QString& locale);

    std::shared_ptr<TextToSpeech> engine_;
    bool completionConfigured_ = false;
    std::optional<QString> currentLanguage_;
    bool ready_ = false;
};

inline const Provider<std::shared_ptr<SpeechService>> speechServiceProvider{
    [](Ref&) -> std::shared_ptr<SpeechService> { return std::make_shared<SilentSpeechService>(); }, KeepAlive::yes,
    "speechService"};

} // namespace brivane
