#pragma once
// The conversation at "/study/ask": free questions about one source or about the sources of a
// saved material, answered only from them, each answer with references that open the source at
// the cited minute or page. The conversation lives only as long as the screen.

#include "app/ai/ask_ai.h"
#include "app/ui/components/growing_text_field.h"
#include "app/ui/translated_screen.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class PushedPageBar;

// The text of a reference chip: the position as "m:ss" or "h:mm:ss", else the page label; none
// for a reference with neither.
std::optional<QString> askReferenceLabel(const AppLocalizations& texts, const SourceRef& ref);

// One question of the conversation; the answer is absent while it is on its way.
struct AskTurn {
    QString question;
    std::optional<AskAnswer> answer;
};

// The question field: it grows from one to four lines; Enter sends, Shift+Enter breaks the line.
class AskQuestionField : public GrowingTextField {
    Q_OBJECT
public:
    explicit AskQuestionField(QWidget* parent = nullptr);
};

// Asks whether online AI may be used now; the screen's default is the app's cloud notice.
using AskNoticeCheck = std::function<QCoro::Task<bool>(QWidget* screen)>;

class AskAiScreen : public TranslatedScreen {
    Q_OBJECT
public:
    AskAiScreen(ProviderContainer& scope, std::optional<StudySource> source, std::optional<QString> docId,
                std::function<void()> leave, AskNoticeCheck notice = {}, QWidget* parent = nullptr);

    const QList<AskTurn>& turns() const { return turns_; }
    bool busy() const { return busy_; }
    const QList<StudySource>& sources() const { return sources_; }

    // The question flow; without a question the field's text is sent.
    static QCoro::Task<> sendAskQuestion(QPointer<AskAiScreen> screen, std::optional<QString> question = std::nullopt);
    void restart();
    // Opens the source an answer cites; a number outside the current sources does nothing.
    void openAnswerReference(const SourceRef& ref);
    // Reports an answer, its question ahead of it, through the content report flow.
    void reportAnswer(const QString& content);
    // After the next frame, scrolls the conversation to its end over 250 ms.
    void scrollChatToEnd();

    AskQuestionField* field() const { return field_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* restartButton() const { return restart_; }
    QWidget* suggestions() const { return suggestions_; }
    QList<QWidget*> sourceChips() const { return chips_; }
    QVariantAnimation* scrollAnimation() const { return scrollAnimation_; }

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void refreshControls();
    void undoTurn(const QString& question);
    void setSources(QList<StudySource> sources);

    ProviderContainer& scope_;
    std::function<void()> leave_;
    AskNoticeCheck notice_;
    std::optional<StudySource> source_;
    QList<StudySource> sources_;
    QList<AskTurn> turns_;
    bool busy_ = false;
    PushedPageBar* bar_ = nullptr;
    QToolButton* restart_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* suggestions_ = nullptr;
    QList<QWidget*> chips_;
    AskQuestionField* field_ = nullptr;
    QWidget* inputBar_ = nullptr; // the question field's bar: notices stand above it
    QToolButton* send_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
};

} // namespace brivane
