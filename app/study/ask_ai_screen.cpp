/*
 * Runs a question-and-answer chat over a set of study sources: it builds the page, keeps the turns
 * and drives one request at a time. The field, the send button and the suggestion chips all lead
 * to sendAskQuestion, which passes the cloud notice, appends an unanswered turn, awaits the runner
 * and then fills that turn in or takes it back. The visible list is never patched: rebuild
 * discards it and draws it again from sources_, turns_ and busy_, so state has to change before
 * rebuild is called. Because a request can outlive the page, the coroutine holds a QPointer and
 * checks it after each wait.
 */
#include "app/study/ask_ai_screen.h"

#include "app/ai/ai_generation.h"
#include "app/ai/cloud_ai_notice.h"
#include "app/ai/content_report.h"
#include "app/ai/source_bundle.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/clock_duration.h"
#include "app/base/error_reporting.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/study/ask_runner.h"
#include "app/study/content_report_dialog.h"
#include "app/study/study_navigation.h"
#include "app/ui/art/easing.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/chips.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brivane {

namespace {

constexpr int kChatMaxWidth = 760;
constexpr int kScrollMs = 250;
// Ease-out: (0, 0, 0.58, 1).
constexpr CubicEasing kChatEaseOut{0.0, 0.0, 0.58, 1.0};
constexpr char32_t kAskGlyph = icons::shuffle;
constexpr char32_t kSendGlyph = icons::send;
constexpr char32_t kRestartGlyph = icons::rotateCw;
constexpr char32_t kPlayGlyph = icons::play;
constexpr char32_t kPageGlyph = icons::fileText;
constexpr char32_t kTranscriptGlyph = icons::audioLines;
constexpr char32_t kPdfGlyph = icons::file;
constexpr char32_t kImageGlyph = icons::image;
constexpr char32_t kNoteGlyph = icons::pencil;
constexpr char32_t kFlagGlyph = icons::flag;

// The switch has no default, so a compiler can warn when a new kind lacks a case; a value outside
// the listed kinds falls through to the PDF glyph.
char32_t sourceGlyph(AiSourceKind kind)
{
    switch (kind) {
    case AiSourceKind::transcript:
        return kTranscriptGlyph;
    case AiSourceKind::pdf:
        return kPdfGlyph;
    case AiSourceKind::image:
        return kImageGlyph;
    case AiSourceKind::note:
        return kNoteGlyph;
    }
    return kPdfGlyph;
}

QLabel* bubbleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Questions and answers are arbitrary text. With Qt's automatic format, something like "<b>"
    // in them could be taken for markup; as plain text it appears as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

std::optional<QString> askReferenceLabel(const AppLocalizations& texts, const SourceRef& ref)
{
    // The time is tested first, so a reference that carries both a time and a page is labelled
    // with the time. The chip's icon in rebuild follows the same order.
    if (ref.at)
        return formatClockDuration(*ref.at);
    if (ref.p)
        return texts.studySheetPageShort(*ref.p);
    return std::nullopt;
}

AskQuestionField::AskQuestionField(QWidget* parent)
    : GrowingTextField(4, parent)
{
    setObjectName(QStringLiteral("askQuestionField"));
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
    // textChanged has not fired for the empty field yet, so the starting height needs a call of
    // its own.
    fitHeight();
}

AskAiScreen::AskAiScreen(ProviderContainer& scope, std::optional<StudySource> source, std::optional<QString> docId,
                         std::function<void()> leave, AskNoticeCheck notice, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , leave_(std::move(leave))
    , notice_(std::move(notice))
    , source_(std::move(source))
{
    setObjectName(QStringLiteral("/study/ask"));
    // An empty notice means the caller wants the app's own check. The stored function captures the
    // container and receives the screen as an argument, so a copy of it holds no pointer to this
    // screen.
    if (!notice_) {
        ProviderContainer* container = &scope_;
        notice_ = [container](QWidget* screen) { return confirmCloudAiNotice(screen, container); };
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new PushedPageBar(
        [this] {
            if (leave_)
                leave_();
        },
        this);
    restart_ = appBarButton(glyphText(kRestartGlyph), QString(), bar_);
    restart_->setObjectName(QStringLiteral("askRestart"));
    connect(restart_, &QToolButton::clicked, this, [this] { restart(); });
    bar_->addButton(restart_);
    outer->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_, 1);
    // The holder fills the viewport while list_ stops at kChatMaxWidth, and the box layout centres
    // a widget that cannot fill its cell. In a viewport 1032 wide the margins leave 1000, so the
    // 760 column gets 120 free on either side. The input row below is built the same way to stay
    // in line with it.
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 8, 16, 16);
    list_ = new QWidget(holder);
    list_->setMaximumWidth(kChatMaxWidth);
    centring->addWidget(list_);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    setSeeThroughScrollContent(scroll_, holder);

    auto* inputLine = new QFrame(this);
    inputLine->setObjectName(QStringLiteral("askInputBar"));
    inputLine->setFrameShape(QFrame::HLine);
    outer->addWidget(inputLine);
    auto* inputHolder = new QWidget(this);
    inputBar_ = inputHolder;
    auto* inputCentring = new QHBoxLayout(inputHolder);
    inputCentring->setContentsMargins(16, 8, 16, 12);
    auto* input = new QWidget(inputHolder);
    input->setMaximumWidth(kChatMaxWidth);
    inputCentring->addWidget(input);
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(8);
    field_ = new AskQuestionField(input);
    // The handlers pass a QPointer because the coroutine they start may still be suspended when
    // the screen is destroyed.
    QPointer<AskAiScreen> self(this);
    field_->onSubmit = [self] { runDetached(sendAskQuestion(self)); };
    send_ = new QToolButton(input);
    send_->setObjectName(QStringLiteral("askSend"));
    send_->setText(glyphText(kSendGlyph));
    send_->setFont(components::iconFont(20));
    send_->setFixedSize(44, 44);
    connect(send_, &QToolButton::clicked, this, [self] { runDetached(sendAskQuestion(self)); });
    inputRow->addWidget(field_, 1);
    inputRow->addWidget(send_, 0, Qt::AlignBottom);
    outer->addWidget(inputHolder);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(kScrollMs);
    scrollAnimation_->setEasingCurve(kChatEaseOut.easingCurve());
    // The animation's start and end values are set by scrollChatToEnd as integers, so each step
    // arrives here as a scroll bar position.
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { scroll_->verticalScrollBar()->setValue(value.toInt()); });

    // One ask service lives as long as the screen; the source lists stay loaded for the opener.
    keepWhileAlive(this, scope_.listen(askRunnerProvider, [](const auto&, const auto&) {}));
    for (const auto* list : {&transcriptSourceOptionsProvider, &pdfSourceOptionsProvider, &noteSourceOptionsProvider})
        keepWhileAlive(this, scope_.listen(*list, [](const auto&, const auto&) {}));

    // A source given directly wins, and docId is then not looked at. With neither, sources_ stays
    // empty and the send button stays disabled.
    if (source_) {
        sources_ = {*source_};
    } else if (docId) {
        keepWhileAlive(this,
                       scope_.listen(
                           studyDocProvider(*docId),
                           [this](const auto&, const AsyncValue<std::optional<StudyDoc>>& next) {
                               // A document that has no value, or whose value is absent, becomes
                               // an empty source list, which clears the chips and blocks sending.
                               // Subscribing comes late in the constructor because this callback
                               // rebuilds widgets that must already exist.
                               const std::optional<StudyDoc> doc =
                                   next.hasValue() ? next.value() : std::optional<StudyDoc>();
                               setSources(doc ? doc->sources : QList<StudySource>());
                           },
                           true));
    }
    rebuild();
}

// Replaces the whole list and leaves the turns alone, so a change to the saved material while the
// page is open does not wipe the conversation.
void AskAiScreen::setSources(QList<StudySource> sources)
{
    sources_ = std::move(sources);
    rebuild();
}

void AskAiScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts in reach nothing is changed, and the old labels stay until a later call finds
    // them.
    if (!texts)
        return;
    bar_->restyle(texts->studyQuestionsTitle(), texts->localeName());
    restart_->setToolTip(texts->studyQuestionsStartOver());
    send_->setToolTip(texts->studyOralSend());
    field_->setPlaceholderText(texts->studyQuestionsInputHint());
    // The list's labels take their texts when they are built, so a new language reaches them only
    // through a rebuild.
    rebuild();
}

void AskAiScreen::showEvent(QShowEvent* event)
{
    TranslatedScreen::showEvent(event);
    // The question is typed at once; the window's own choice would be the first button. This
    // runs after the page stack has settled the focus of the page it shows.
    QTimer::singleShot(0, field_, [field = field_] {
        // The field is also the timer's context object, so the call is dropped if the field is
        // destroyed first. The visibility test covers a page hidden again before the timer fires.
        if (field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

// Derives both buttons from the state, so it must run after every change of turns_, busy_ or
// sources_; rebuild does that first. Empty question text does not disable the send button, as
// sendAskQuestion itself turns such text away.
void AskAiScreen::refreshControls()
{
    restart_->setVisible(!turns_.isEmpty() && !busy_);
    send_->setEnabled(!busy_ && !sources_.isEmpty());
}

// Builds the list from nothing: source chips, then the suggestions if no question has been asked,
// then a question row for each turn followed by its answer or a waiting line. It reads the state
// and does not change it.
void AskAiScreen::rebuild()
{
    refreshControls();
    // A layout item does not own its widget, so both are released here. The widget goes through
    // deleteLater because a rebuild can be started from a signal of a widget in this very list;
    // the item itself, including the final stretch, can go at once.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so that the accessors never hand out widgets already
    // marked for deletion.
    chips_.clear();
    suggestions_ = nullptr;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    QPointer<AskAiScreen> self(this);

    auto* chipRow = new QWidget(list_);
    auto* chipFlow = new FlowLayout(chipRow, 8, 8);
    chipFlow->setContentsMargins(0, 0, 0, 12);
    for (const StudySource& source : sources_) {
        auto* chip = new QLabel(glyphText(sourceGlyph(source.kind)) + QStringLiteral("  ") + source.title, chipRow);
        chip->setObjectName(QStringLiteral("askSourceChip"));
        chip->setMaximumWidth(320);
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 4px 10px;")
                                .arg(palette.secondarySoft.name(), palette.onSoft.name()));
        chipFlow->addWidget(chip);
        chips_.append(chip);
    }
    listLayout_->addWidget(chipRow);

    // Suggestions belong to an empty conversation only. They come back after a restart, and also
    // when the first question fails and undoTurn removes its turn.
    if (turns_.isEmpty()) {
        auto* card = new QFrame(list_);
        card->setObjectName(QStringLiteral("askSuggestions"));
        card->setStyleSheet(QStringLiteral("QFrame#askSuggestions { background: %1; border: 1px solid %2;"
                                           " border-radius: 16px; }")
                                .arg(palette.cardSurface.name(), palette.line.name()));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
        auto* titleRow = new QHBoxLayout;
        auto* icon = new QLabel(glyphText(kAskGlyph), card);
        icon->setFont(components::iconFont(20));
        auto* title = new QLabel(texts->studyQuestionsSubtitle(), card);
        styleLabel(title, labelTextStyle(this), palette.title);
        titleRow->addWidget(icon);
        titleRow->addWidget(title, 1);
        column->addLayout(titleRow);
        auto* intro = bubbleLabel(texts->studyQuestionsIntro(), card);
        styleLabel(intro, smallTextStyle(this), palette.secondaryText);
        column->addWidget(intro);
        auto* examples = new QWidget(card);
        auto* flow = new FlowLayout(examples, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& example : {texts->studyQuestionsSuggestMainConcepts(), texts->studyQuestionsSuggestExam(),
                                       texts->studyQuestionsSuggestHardest()}) {
            auto* chip = new ChipButton(example, examples);
            chip->setObjectName(QStringLiteral("askSuggestion"));
            connect(chip, &QAbstractButton::clicked, this, [self, example] {
                // Sending builds the list again, the chip with it: after its click is done.
                QTimer::singleShot(0, self, [self, example] { runDetached(sendAskQuestion(self, example)); });
            });
            flow->addWidget(chip);
        }
        column->addWidget(examples);
        listLayout_->addWidget(card);
        suggestions_ = card;
    }

    for (int index = 0; index < turns_.size(); ++index) {
        const AskTurn& turn = turns_[index];
        auto* questionRow = new QWidget(list_);
        auto* questionLine = new QHBoxLayout(questionRow);
        // The wide left margin and the stretch push the question to the right edge; answers below
        // mirror this with 32 on their right.
        questionLine->setContentsMargins(32, 0, 0, 8);
        questionLine->addStretch(1);
        auto* question = bubbleLabel(turn.question, questionRow);
        question->setObjectName(QStringLiteral("askQuestionBubble"));
        question->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; padding: 10px 14px;")
                                    .arg(palette.secondarySoft.name(), palette.onSoft.name()));
        questionLine->addWidget(question);
        listLayout_->addWidget(questionRow);

        // An unanswered turn is the one still being asked. It shows a waiting line and skips the
        // answer part, which would read an empty optional.
        if (!turn.answer) {
            auto* waiting = new QLabel(texts->studyQuestionsSearching(), list_);
            waiting->setObjectName(QStringLiteral("askWaiting"));
            waiting->setContentsMargins(0, 0, 0, 16);
            styleLabel(waiting, smallTextStyle(this), palette.secondaryText);
            listLayout_->addWidget(waiting);
            continue;
        }
        const AskAnswer& answer = *turn.answer;
        auto* answerRow = new QWidget(list_);
        auto* answerLine = new QHBoxLayout(answerRow);
        answerLine->setContentsMargins(0, 0, 32, 16);
        auto* bubble = new QFrame(answerRow);
        bubble->setObjectName(QStringLiteral("askAnswerBubble"));
        bubble->setStyleSheet(
            QStringLiteral("QFrame#askAnswerBubble { background: %1; border: 1px solid %2; border-radius: 18px; }")
                .arg(palette.cardSurface.name(), palette.line.name()));
        auto* column = new QVBoxLayout(bubble);
        column->setContentsMargins(14, 10, 14, 10);
        auto* text = bubbleLabel(answer.text, bubble);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setObjectName(QStringLiteral("askAnswerText"));
        styleLabel(text, bodyTextStyle(this), answer.found ? palette.title : palette.secondaryText);
        if (!answer.found) {
            // The font is read back after styleLabel, so the italics are added to the style's font
            // instead of replacing it.
            QFont font = text->font();
            font.setItalic(true);
            text->setFont(font);
        }
        column->addWidget(text);
        if (!answer.refs.isEmpty()) {
            auto* refs = new QWidget(bubble);
            auto* flow = new FlowLayout(refs, 8, 4);
            flow->setContentsMargins(0, 4, 0, 0);
            for (const SourceRef& ref : answer.refs) {
                const std::optional<QString> label = askReferenceLabel(*texts, ref);
                // A reference with neither time nor page has no label and gets no chip, though the
                // answer's text is shown all the same.
                if (!label)
                    continue;
                auto* chip =
                    new ChipButton(glyphText(ref.at ? kPlayGlyph : kPageGlyph) + QStringLiteral(" ") + *label, refs);
                chip->setObjectName(QStringLiteral("askReference"));
                chip->setToolTip(ref.t);
                // The handler keeps its own copy of the reference, since the turn it comes from
                // may be cleared while the chip still awaits deletion.
                connect(chip, &QAbstractButton::clicked, this, [self, ref] {
                    if (self)
                        self->openAnswerReference(ref);
                });
                flow->addWidget(chip);
            }
            column->addWidget(refs);
        }
        auto* report = new ThemedButton(texts->aiReportAnswer(), ThemedButton::Kind::text, bubble);
        report->setObjectName(QStringLiteral("askReport"));
        report->setIconGlyph(glyphText(kFlagGlyph));
        // Joined now and captured by value, so the report carries the question, a blank line and
        // the answer exactly as this bubble shows them.
        const QString content = turn.question + QStringLiteral("\n\n") + answer.text;
        connect(report, &QAbstractButton::clicked, this, [self, content] {
            if (self)
                self->reportAnswer(content);
        });
        column->addWidget(report, 0, Qt::AlignRight);
        answerLine->addWidget(bubble, 1);
        listLayout_->addWidget(answerRow);
    }
    // Takes up the spare height, so a short conversation sits at the top of the viewport instead
    // of being spread over it.
    listLayout_->addStretch(1);
}

// Emptying turns_ also empties the history sent with the next question. The button for this is
// hidden while busy_ is set, because a running request writes its answer into the last turn.
void AskAiScreen::restart()
{
    turns_.clear();
    rebuild();
}

void AskAiScreen::openAnswerReference(const SourceRef& ref)
{
    // The number counts from zero: with two sources, 0 and 1 open, while -1 and 2 are ignored. The
    // check is needed because indexing a QList out of range is not allowed.
    if (ref.s < 0 || ref.s >= sources_.size())
        return;
    openStudySourceAt(scope_, this, sources_[ref.s], ref.at, ref.p);
}

void AskAiScreen::reportAnswer(const QString& content)
{
    // The error handler captures the container and not the screen, so a failure that arrives after
    // the page has closed can still be reported.
    ProviderContainer* scope = &scope_;
    runDetached(openAiContentReport(this, scope, content, QStringLiteral("answer"), contentReportDialogFor(scope)),
                [scope](std::exception_ptr error) {
                    if (auto reporter = scope->read(errorReporterProvider))
                        reporter->reportError(error, QString(), QStringLiteral("content_report"));
                });
}

void AskAiScreen::scrollChatToEnd()
{
    QPointer<AskAiScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The timer matters here: right after a rebuild the new rows are not laid out, and
        // maximum() would still describe the old height.
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        // A second call during a running scroll stops it and starts again from the position
        // reached, so the list does not jump back.
        self->scrollAnimation_->stop();
        self->scrollAnimation_->setStartValue(bar->value());
        self->scrollAnimation_->setEndValue(bar->maximum());
        self->scrollAnimation_->start();
    });
}

// Takes a failed question back: its turn goes and its text returns to the field for another try.
// An answered last turn is kept. Callers clear busy_ first, or the rebuild here would leave
// sending disabled.
void AskAiScreen::undoTurn(const QString& question)
{
    if (!turns_.isEmpty() && !turns_.last().answer)
        turns_.removeLast();
    field_->setPlainText(question);
    QTextCursor cursor = field_->textCursor();
    // setPlainText leaves the cursor at the start; moving it lets the user go on typing after the
    // question.
    cursor.movePosition(QTextCursor::End);
    field_->setTextCursor(cursor);
    rebuild();
}

// A static function with a QPointer instead of a method, because it can resume after the screen is
// gone. The text and other values needed after a wait are kept in the coroutine's own frame.
QCoro::Task<> AskAiScreen::sendAskQuestion(QPointer<AskAiScreen> screen, std::optional<QString> question)
{
    if (!screen)
        co_return;
    const QString text = question.value_or(screen->field_->toPlainText()).trimmed();
    // These cases end quietly: blank text, a question already on its way, and no sources to answer
    // from.
    if (text.isEmpty() || screen->busy_ || screen->sources_.isEmpty())
        co_return;
    ProviderContainer* scope = &screen->scope_;
    if (!scope->read(adultFlagProvider))
        co_return;
    // The function is copied into the coroutine, so whatever it captured stays alive during the
    // wait even if the screen and its notice_ are destroyed.
    const AskNoticeCheck notice = screen->notice_;
    auto asking = notice(screen);
    const bool accepted = co_await std::move(asking);
    // The notice can take long: the screen may have gone or started another question.
    if (!accepted || !screen || screen->busy_)
        co_return;

    // Collected before the new turn is appended, so the question is not part of its own history.
    // After two answered questions, the third is sent with two exchanges.
    QList<AskExchange> history;
    for (const AskTurn& turn : screen->turns_)
        if (turn.answer)
            history.append(AskExchange{turn.question, *turn.answer});
    screen->turns_.append(AskTurn{text, std::nullopt});
    screen->busy_ = true;
    screen->field_->clear();
    screen->rebuild();
    screen->scrollChatToEnd();

    const std::shared_ptr<AskRunner> runner = scope->read(askRunnerProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    // A copy, so that a source update during the request cannot alter what was asked about.
    const QList<StudySource> sources = screen->sources_;
    std::optional<QString> failureText;
    try {
        auto answering = runner->ask(history, text, sources);
        AskAnswer answer = co_await std::move(answering);
        if (!screen)
            co_return;
        // The last turn is still the one appended above: busy_ turns away further questions and
        // hides the restart button until this point.
        screen->turns_.last().answer = std::move(answer);
        screen->busy_ = false;
        screen->rebuild();
        screen->scrollChatToEnd();
        co_return;
    } catch (const CloudAiException& error) {
        // Being offline is an ordinary state and is shown to the user without being reported;
        // other cloud failures are reported even if the screen has gone.
        if (error.failure() != CloudAiFailure::offline)
            reporter->reportError(std::current_exception(), QString());
        if (screen)
            failureText = cloudAiFailureMessage(appTextsOf(screen), error.failure());
    } catch (const NoSourceTextException&) {
        if (screen)
            failureText = appTextsOf(screen).aiSourcesHaveNoText();
    } catch (...) {
        reporter->reportError(std::current_exception(), QString());
        if (screen)
            failureText = appTextsOf(screen).somethingWentWrongTryLater();
    }
    if (!screen)
        co_return;
    // Cleared before undoTurn, whose rebuild sets the buttons from it.
    screen->busy_ = false;
    screen->undoTurn(text);
    if (failureText)
        showAppMessage(scope, screen->window(), *failureText, 4000, screen->inputBar_);
}

} // namespace brivane
