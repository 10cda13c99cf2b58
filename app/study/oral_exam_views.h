#pragma once

// The pieces the oral exam is drawn from: the setup page's introduction and style cards, the
// examiner's and the student's bubbles, the waiting row, the final report card and the answer
// bar. They show what they are given and call back; the exam screen owns every state.

#include "app/ai/oral_examiner.h"
#include "app/study/oral_answer_recorder.h"
#include "app/ui/components/growing_text_field.h"
#include "app/ui/components/surfaces.h"
#include "app/ui/theme/app_palette.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class AppLocalizations;
class ThemedButton;

// The palette accent a verdict is shown on.
// Takes a widget of the exam's pages out of the tree at once, so nothing finds it any more, and
// deletes it once its events are done (its button may be the one whose click is running).
void discardOralWidget(QWidget* widget);

AppTint oralVerdictTint(OralVerdict verdict);
QString oralVerdictLabel(const AppLocalizations& texts, OralVerdict verdict);
// Below 6 peach, 6 and 7 sky, from 8 mint.
AppTint oralScoreTint(int score);
// The model size in whole megabytes of 1,000,000 bytes, rounded: 160,600,000 gives "161 MB".
QString oralModelSizeText(qint64 bytes);
// The download progress as a whole percentage, rounded down.
int oralDownloadPercent(double progress);

class OralIntroCard : public SurfaceCard {
    Q_OBJECT
public:
    explicit OralIntroCard(QWidget* parent = nullptr);
};

class OralStyleCard : public QFrame {
    Q_OBJECT
public:
    OralStyleCard(OralExamStyle style, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    OralExamStyle style() const { return style_; }
    bool isSelected() const { return selected_; }
    // Runs the tap action, as a click does.
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    OralExamStyle style_;
    bool selected_ = false;
    std::function<void()> onTap_;
};

class OralExaminerBubble : public QWidget {
    Q_OBJECT
public:
    OralExaminerBubble(const OralExaminerReply& reply, int number, int questions,
                       std::function<void(const SourceRef&)> openRef, std::function<void()> report,
                       std::function<void()> readAloud = {}, QWidget* parent = nullptr);

    QLabel* verdictChip() const { return verdict_; }
    QLabel* heading() const { return heading_; }
    QFrame* divider() const { return divider_; }
    ThemedButton* listenButton() const { return listen_; }
    QToolButton* reportButton() const { return report_; }
    QList<QAbstractButton*> referenceChips() const { return refs_; }

private:
    QLabel* verdict_ = nullptr;
    QLabel* heading_ = nullptr;
    QFrame* divider_ = nullptr;
    ThemedButton* listen_ = nullptr;
    QToolButton* report_ = nullptr;
    QList<QAbstractButton*> refs_;
};

class OralAnswerBubble : public QWidget {
    Q_OBJECT
public:
    explicit OralAnswerBubble(const QString& answer, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_ = nullptr;
};

class OralWaitingRow : public QWidget {
    Q_OBJECT
public:
    explicit OralWaitingRow(const QString& text, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* label_ = nullptr;
};

class OralReportCard : public SurfaceCard {
    Q_OBJECT
public:
    OralReportCard(const OralExamReport& report, std::function<void()> onReport, std::function<void()> onRestart,
                   std::function<void()> onClose, QWidget* parent = nullptr);
    QLabel* scoreCircle() const { return circle_; }
    QLabel* scoreText() const { return scoreText_; }
    ThemedButton* restartButton() const { return restart_; }
    ThemedButton* closeButton() const { return close_; }

private:
    QLabel* circle_ = nullptr;
    QLabel* scoreText_ = nullptr;
    ThemedButton* restart_ = nullptr;
    ThemedButton* close_ = nullptr;
};

// The typed answer: it grows from one to five lines, Enter sends, Shift+Enter breaks the line,
// and it takes no more than the examiner's answer limit.
class OralAnswerField : public GrowingTextField {
    Q_OBJECT
public:
    explicit OralAnswerField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    qsizetype room() const;
    void capitaliseSentenceStart();
    void enforceLimit();
};

// What the answer bar shows; the exam screen fills it from its state.
struct OralAnswerBarState {
    bool listening = false;
    bool transcribing = false;
    bool speaking = false;
    bool typing = false;
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::unavailable;
    qint64 downloadSize = 0;
    std::optional<double> downloadProgress;
    bool downloadFailed = false;
    double level = 0;
};

struct OralAnswerBarActions {
    std::function<void()> startSpokenAnswer;
    std::function<void()> finishSpokenAnswer;
    std::function<void()> skip;
    std::function<void(bool)> setTyping;
    std::function<void()> sendTyped;
    std::function<void()> stopSpeaking;
    std::function<void()> downloadModel;
};

// The band under the conversation. It keeps one answer field for its whole life, so the text
// and the focus outlast every change of what the band shows.
class OralAnswerBar : public QWidget {
    Q_OBJECT
public:
    explicit OralAnswerBar(OralAnswerBarActions actions, QWidget* parent = nullptr);

    void setState(const OralAnswerBarState& state);
    const OralAnswerBarState& state() const { return state_; }
    OralAnswerField* field() const { return field_; }

    // The controls of the current state; none when not shown.
    ThemedButton* stopReadingButton() const { return stopReading_; }
    QProgressBar* levelBar() const { return level_; }
    ThemedButton* finishButton() const { return finish_; }
    QToolButton* voiceToggle() const { return voiceToggle_; }
    QToolButton* sendButton() const { return send_; }
    ThemedButton* skipButton() const { return skip_; }
    ThemedButton* voiceButton() const { return voice_; }
    ThemedButton* typeButton() const { return type_; }
    ThemedButton* downloadButton() const { return download_; }
    QProgressBar* downloadBar() const { return downloadBar_; }
    QLabel* message() const { return message_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    OralAnswerBarActions actions_;
    OralAnswerBarState state_;
    QWidget* band_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    OralAnswerField* field_ = nullptr;
    QWidget* fieldRow_ = nullptr;
    QPointer<ThemedButton> stopReading_;
    QPointer<QProgressBar> level_;
    QPointer<ThemedButton> finish_;
    QPointer<QToolButton> voiceToggle_;
    QPointer<QToolButton> send_;
    QPointer<ThemedButton> skip_;
    QPointer<ThemedButton> voice_;
    QPointer<ThemedButton> type_;
    QPointer<ThemedButton> download_;
    QPointer<QProgressBar> downloadBar_;
    QPointer<QLabel> message_;
};

} // namespace brivane
