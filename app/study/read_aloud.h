#pragma once

// Reading a text material aloud, one chunk at a time: how a material is cut into chunks, and the
// bar under the material with listen, previous, play or pause, next and stop. Every control
// raises the bar's generation before it stops the voice, so a reading loop that wakes up after
// its speech ended sees it is no longer the current one and ends without touching anything.

#include "app/ai/study_material.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <memory>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace brivane {

class AppLocalizations;
class FitLineText;
class ProviderContainer;
class SpeechService;
class ThemedButton;

// A summary gives one chunk per section with points (the points joined by a space); any other
// kind one chunk per section: its title (or the numbered fallback) and its points, each ended
// with a full stop unless it ends with . ! ? … : ;
QStringList readAloudChunks(const AppLocalizations& texts, const StudyDoc& doc);

// The language code speech is asked for: the language of the app's locale, canonical ("it").
QString readAloudLanguage(const QString& localeName);

class ReadAloudBar : public TranslatedScreen {
    Q_OBJECT
public:
    // Reads the speech service and the language once, and asks the service whether it speaks.
    ReadAloudBar(ProviderContainer& scope, QStringList chunks, QWidget* parent = nullptr);
    ~ReadAloudBar() override;

    // New chunks of the same material: reading stops only when it is past their end.
    void setChunks(QStringList chunks);

    bool available() const { return available_; }
    bool active() const { return active_; }
    bool speaking() const { return speaking_; }
    int index() const { return index_; }
    const QStringList& chunks() const { return chunks_; }

    void listen() { readFrom(0); }
    void pause();
    void play() { readFrom(index_); }
    void stop();
    void skip(int delta);

    ThemedButton* listenButton() const { return listen_; }
    FitLineText* progressText() const { return progress_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* playPauseButton() const { return playPause_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* stopButton() const { return stop_; }

protected:
    void retranslate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void readFrom(int start);
    static QCoro::Task<> readLoop(QPointer<ReadAloudBar> bar, int generation);
    void refresh();

    ProviderContainer* scope_;
    std::shared_ptr<SpeechService> speech_;
    QString language_;
    QStringList chunks_;
    bool available_ = false;
    bool active_ = false;
    bool speaking_ = false;
    int index_ = 0;
    int generation_ = 0;

    QWidget* idleRow_ = nullptr;
    QWidget* activeRow_ = nullptr;
    ThemedButton* listen_ = nullptr;
    QLabel* headphones_ = nullptr;
    FitLineText* progress_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* stop_ = nullptr;
};

} // namespace brivane
