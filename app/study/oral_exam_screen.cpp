/*
 * Runs the oral exam's page: a setup form first, then a conversation of examiner and answer
 * bubbles with an answer bar below. The session object holds the exam's state; clicks are passed
 * to it, and its signals make the screen read that state again and redraw. refresh() chooses
 * between form and conversation by phase, while narrower signals redraw just the answer bar or the
 * setup choices. Texts are filled in by retranslate(), so the constructor leaves most labels
 * blank. Work that outlives a click runs in detached coroutines or zero timers that hold guarded
 * pointers, because the screen may be closed before they resume.
 */
#include "app/study/oral_exam_screen.h"

#include "app/ai/ai_generation.h"
#include "app/ai/cloud_ai_notice.h"
#include "app/ai/content_report.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/study/content_report_dialog.h"
#include "app/study/oral_exam_views.h"
#include "app/study/study_navigation.h"
#include "app/study/study_views.h"
#include "app/ui/art/easing.h"
#include "app/ui/components/component_support.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/components/pushed_page_bar.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/router/router.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/segmented_buttons.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brivane {

namespace {

constexpr int kContentMaxWidth = 760;
constexpr int kScrollMs = 250;
constexpr CubicEasing kChatEaseOut{0.0, 0.0, 0.58, 1.0};
constexpr char32_t kMicGlyph = icons::mic;
// The position in this array is also the segment index of the question count control, so the
// segments set in the constructor must keep the same order.
constexpr std::array<int, 3> kQuestionCounts{3, 5, 10};
constexpr std::array<OralExamStyle, 3> kStyles{OralExamStyle::sources, OralExamStyle::deep, OralExamStyle::brief};

// Makes a heading without text, font or colour; retranslate() supplies all three, so a change of
// language or theme needs no new label.
QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setContentsMargins(0, 16, 0, 4);
    label->setWordWrap(true);
    return label;
}

// The notice is asked over the screen while it is still there.
QCoro::Task<bool> askOralNotice(OralNoticeCheck notice, QPointer<QWidget> screen)
{
    // With the screen gone the notice is not asked at all, and the answer is no.
    if (!screen)
        co_return false;
    auto asking = notice(screen);
    co_return co_await std::move(asking);
}

} // namespace

// The order matters: the session comes first because the widgets' callbacks point to it, the
// answer bar comes last because refresh() takes it as the sign that the widgets exist, and the
// session is opened once its signals are connected.
OralExamScreen::OralExamScreen(ProviderContainer& scope, std::optional<QString> docId, std::function<void()> leave,
                               OralNoticeCheck notice, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , leave_(std::move(leave))
{
    setObjectName(QStringLiteral("/study/oral"));
    // A caller may pass its own notice check; an empty one falls back to the cloud AI
    // confirmation.
    if (!notice) {
        ProviderContainer* container = &scope_;
        notice = [container](QWidget* screen) { return confirmCloudAiNotice(screen, container); };
    }
    QPointer<OralExamScreen> self(this);
    // The session gets callbacks rather than the screen itself. The language is read at each call,
    // so it follows a change of locale, and is cut at the first underscore: "pt_BR" gives "pt" and
    // "de" stays "de". Once the screen is gone it is an empty string.
    session_ = std::make_unique<OralExamSession>(
        scope_, std::move(docId),
        [notice = std::move(notice), self] { return askOralNotice(notice, QPointer<QWidget>(self)); },
        [self] { return self ? appTextsOf(self).localeName().section(QLatin1Char('_'), 0, 0) : QString(); });
    OralExamSession* session = session_.get();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new PushedPageBar([this] { requestBack(); }, this);
    endExam_ = new QToolButton(bar_);
    endExam_->setObjectName(QStringLiteral("oralEndExam"));
    endExam_->setAutoRaise(true);
    endExam_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    endExam_->setCursor(Qt::PointingHandCursor);
    connect(endExam_, &QToolButton::clicked, this, [session] { session->finish(); });
    bar_->addButton(endExam_);
    outer->addWidget(bar_);

    // The setup page.
    setupScroll_ = new QScrollArea(this);
    setupScroll_->setObjectName(QStringLiteral("oralSetup"));
    setupScroll_->setWidgetResizable(true);
    setupScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setupScroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(setupScroll_, 1);
    auto* content = setCentredScrollColumn(setupScroll_, kContentMaxWidth);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(20, 8, 20, 32);
    list->setSpacing(6);

    introSlot_ = new QVBoxLayout;
    introSlot_->setContentsMargins(0, 0, 0, 0);
    list->addLayout(introSlot_);
    sourcesHeading_ = heading(content);
    list->addWidget(sourcesHeading_);
    // The session owns the selection; the list asks it what is selected and passes toggles on. The
    // last callback can reach refresh() before the constructor has finished.
    sources_ = new StudySourceList(
        scope_, [session](const StudySource& s) { return session->isSourceSelected(s); },
        [session](const StudySource& s) { session->toggleSource(s); },
        [session](const QList<StudySource>& group) { session->toggleSourceGroup(group); }, [this] { refresh(); },
        content);
    list->addWidget(sources_);
    styleHeading_ = heading(content);
    list->addWidget(styleHeading_);
    styleSlot_ = new QVBoxLayout;
    styleSlot_->setContentsMargins(0, 0, 0, 0);
    styleSlot_->setSpacing(8);
    list->addLayout(styleSlot_);
    questionsHeading_ = heading(content);
    list->addWidget(questionsHeading_);
    questionChoice_ = new SegmentedButtons(SegmentedButtons::Mode::single, content);
    questionChoice_->setObjectName(QStringLiteral("oralQuestionCount"));
    questionChoice_->setSegments(
        {{QStringLiteral("3"), QString()}, {QStringLiteral("5"), QString()}, {QStringLiteral("10"), QString()}});
    // The range check keeps an index outside the three counts from reading past the array. Index 1
    // sets 5 questions.
    connect(questionChoice_, &SegmentedButtons::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kQuestionCounts.size()))
            session_->setQuestions(kQuestionCounts[index]);
    });
    list->addWidget(questionChoice_, 0, Qt::AlignLeft);
    voiceSlot_ = new QVBoxLayout;
    voiceSlot_->setContentsMargins(0, 8, 0, 0);
    list->addLayout(voiceSlot_);
    start_ = new ThemedButton(QString(), ThemedButton::Kind::filled, content);
    start_->setObjectName(QStringLiteral("oralStart"));
    start_->setMinimumHeight(48);
    start_->setIconGlyph(glyphText(kMicGlyph));
    // The coroutine is static and takes a guarded pointer, so it can notice after a wait that the
    // session has gone with the screen.
    connect(start_, &QPushButton::clicked, this,
            [session] { runDetached(OralExamSession::start(QPointer<OralExamSession>(session))); });
    list->addSpacing(16);
    list->addWidget(start_);
    list->addStretch(1);

    // The conversation.
    chatScroll_ = new QScrollArea(this);
    chatScroll_->setObjectName(QStringLiteral("oralConversation"));
    chatScroll_->setWidgetResizable(true);
    chatScroll_->setFrameShape(QFrame::NoFrame);
    chatScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(chatScroll_, 1);
    // The column stops growing at 760 pixels and the layout centres it. In a view 1000 pixels
    // wide, the margins leave 968, so 104 pixels stay free on either side of it.
    auto* chatHolder = new QWidget;
    auto* chatCentring = new QHBoxLayout(chatHolder);
    chatCentring->setContentsMargins(16, 8, 16, 16);
    list_ = new QWidget(chatHolder);
    list_->setMaximumWidth(kContentMaxWidth);
    chatCentring->addWidget(list_);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    setSeeThroughScrollContent(chatScroll_, chatHolder);
    chatScroll_->hide();

    // Actions that concern the exam alone hold the session, while those that need the text field
    // or go through a screen method hold the screen. Both are guarded pointers: direct calls check
    // them first, and the coroutines receive them as they are.
    QPointer<OralExamSession> state(session);
    OralAnswerBarActions actions;
    actions.startSpokenAnswer = [state] { runDetached(OralExamSession::startSpokenAnswer(state)); };
    actions.finishSpokenAnswer = [state] { runDetached(OralExamSession::finishSpokenAnswer(state)); };
    actions.skip = [state] {
        if (state)
            state->skip();
    };
    actions.setTyping = [self](bool on) {
        if (self)
            self->setOralTypingMode(on);
    };
    actions.sendTyped = [self] {
        if (self)
            self->sendTypedOralAnswer();
    };
    actions.stopSpeaking = [state] {
        if (state)
            state->stopSpeaking();
    };
    actions.downloadModel = [state] { runDetached(OralExamSession::downloadAnswerModel(state)); };
    answerBar_ = new OralAnswerBar(std::move(actions), this);
    answerBar_->hide();
    outer->addWidget(answerBar_);

    // A single animation is reused for scrolling, so a new scroll can stop the one under way
    // instead of competing with it for the scroll bar.
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(kScrollMs);
    scrollAnimation_->setEasingCurve(kChatEaseOut.easingCurve());
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { chatScroll_->verticalScrollBar()->setValue(value.toInt()); });

    // The router's back request takes the same path as the bar's back button, so an exam in
    // progress asks before leaving in both cases.
    if (const std::shared_ptr<Router> router = scope_.read(navigatorProvider))
        router->setBackRequestHandler(this, [this] { requestBack(); });

    // Connected before open(), so that signals sent while opening are not lost.
    connect(session, &OralExamSession::changed, this, [this] { refresh(); });
    // Kept apart from changed, because refresh() would also rebuild the bubbles of the whole
    // conversation.
    connect(session, &OralExamSession::answerBarChanged, this, [this] { refreshAnswerBar(); });
    connect(session, &OralExamSession::choicesChanged, this, [this] { rebuildSetupChoices(); });
    // The switch is set in place and not rebuilt. There is no row while the session offers no
    // voice or no texts have been found.
    connect(session, &OralExamSession::voiceChanged, this, [this](bool on) {
        if (voiceRow_)
            voiceRow_->setOn(on);
    });
    connect(session, &OralExamSession::conversationGrew, this, [this] { scrollChatToEnd(); });
    connect(session, &OralExamSession::typedAnswerAwaited, this, [this] { focusFieldSoon(); });
    connect(session, &OralExamSession::typingChanged, this, [this](bool on) {
        if (on)
            focusFieldSoon();
        else
            answerBar_->field()->clearFocus();
    });
    connect(session, &OralExamSession::answerReturned, this, [this](const QString& text) { returnAnswer(text); });
    connect(session, &OralExamSession::noteRequested, this, [this](const OralExamNote& note) { showOralNote(note); });
    session->open();
    // Earlier calls returned at once because the answer bar did not exist yet; this one draws the
    // first real state.
    refresh();
}

// The session is a member, so it is destroyed after this body but before QWidget deletes the child
// widgets. The body is therefore the place to cut the connections.
OralExamScreen::~OralExamScreen()
{
    // The session stops the voice and the microphone as it goes; what it still says then would
    // reach widgets on their way out.
    session_->disconnect(this);
}

// Reads the layout in display order, so cards that a rebuild has taken out are not returned.
QList<OralStyleCard*> OralExamScreen::styleCards() const
{
    QList<OralStyleCard*> cards;
    for (int i = 0; i < styleSlot_->count(); ++i)
        if (auto* card = qobject_cast<OralStyleCard*>(styleSlot_->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

// The native window may not exist before the screen is shown, so it is looked up here and not in
// the constructor. Showing again in the same window changes nothing, which avoids a second
// connection; after a move to another window the old one is let go first.
void OralExamScreen::showEvent(QShowEvent* event)
{
    TranslatedScreen::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle && handle != watchedWindow_) {
        if (watchedWindow_)
            disconnect(watchedWindow_, nullptr, this, nullptr);
        watchedWindow_ = handle;
        // The signal reports only later changes, so the session is told the present visibility
        // once by hand.
        session_->setWindowVisibility(handle->visibility());
        connect(handle, &QWindow::visibilityChanged, this,
                [this](QWindow::Visibility visibility) { windowVisibilityChanged(visibility); });
    }
}

void OralExamScreen::windowVisibilityChanged(QWindow::Visibility visibility)
{
    session_->windowVisibilityChanged(visibility);
}

// Gives the fixed labels their texts and styles, then replaces the parts that are built with their
// texts. Without texts it leaves the screen as it is, so it has to run again once they can be
// found.
void OralExamScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    bar_->restyle(texts->studyOralTitle(), texts->localeName());
    endExam_->setText(texts->studyOralFinish());
    endExam_->setFont(theme.text.labelLarge.font());
    for (QLabel* label : {sourcesHeading_, styleHeading_, questionsHeading_})
        styleLabel(label, theme.text.titleMedium.withSize(16), palette.title);
    sourcesHeading_->setText(texts->studyOralSourcesQuestion());
    styleHeading_->setText(texts->studyOralStyleQuestion());
    questionsHeading_->setText(texts->studyOralQuestionCount());
    sources_->retranslate();
    start_->setText(texts->studyOralStart());
    // The slot is emptied before the new card goes in, otherwise each run would add another intro
    // card.
    while (QLayoutItem* item = introSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    introSlot_->addWidget(new OralIntroCard(setupScroll_->widget()));
    // The style cards, the voice row and the conversation are drawn anew too, so they do not stay
    // in the former language.
    rebuildSetupChoices();
    refresh();
}

// Draws the choices from the session, which is the one place they are kept. A style card learns at
// construction whether it is selected, so choosing another style means new cards.
void OralExamScreen::rebuildSetupChoices()
{
    // The start button sits directly on the setup column, so its parent serves as the parent of
    // the new widgets.
    QWidget* content = start_->parentWidget();
    while (QLayoutItem* item = styleSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    const OralExamChoice& choice = session_->choice();
    if (findAppTexts(this)) {
        QPointer<OralExamScreen> self(this);
        for (const OralExamStyle style : kStyles) {
            auto* card = new OralStyleCard(
                style, style == choice.style,
                [self, style] {
                    // The card goes with the rebuild: after its click is done.
                    QTimer::singleShot(0, self, [self, style] {
                        if (self)
                            self->session_->setStyle(style);
                    });
                },
                content);
            styleSlot_->addWidget(card);
        }
    }
    // Turns the count back into a segment index: 5 gives 1. A count not in the array gives 3, one
    // past the last segment, which the change handler's range check would ignore.
    const auto index = std::find(kQuestionCounts.begin(), kQuestionCounts.end(), choice.questions);
    questionChoice_->setCurrentIndex(static_cast<int>(index - kQuestionCounts.begin()));
    // The old row goes even when no new one follows. The pointer must be null then, as the
    // voiceChanged handler tests it before use.
    if (voiceRow_) {
        discardOralWidget(voiceRow_);
        voiceRow_ = nullptr;
    }
    const AppLocalizations* texts = findAppTexts(this);
    if (session_->voiceAvailable() && texts) {
        OralExamSession* session = session_.get();
        voiceRow_ = new OptionSwitchRow(
            texts->studyOralReadAloud(), QString(), choice.voice, [session](bool on) { session->setVoice(on); },
            content);
        voiceRow_->setObjectName(QStringLiteral("oralVoiceSwitch"));
        voiceSlot_->addWidget(voiceRow_);
    }
}

// Brings the whole page in line with the session. It may be called at any time and any number of
// times, since it keeps no state of its own.
void OralExamScreen::refresh()
{
    if (!answerBar_)
        return; // the lists answer while the screen is still being built
    const OralExamSession& session = *session_;
    const bool setup = session.phase() == OralExamPhase::setup;
    setupScroll_->setVisible(setup);
    chatScroll_->setVisible(!setup);
    endExam_->setVisible(session.endOffered());
    sources_->refresh(static_cast<int>(session.selectedSources().size()));
    start_->setEnabled(session.canStart());
    // During setup the hidden conversation keeps its old rows; the next refresh in another phase
    // replaces them.
    if (!setup)
        rebuildConversation();
    refreshAnswerBar();
}

// Hands the bar a complete snapshot, so the bar need not know the session. A hidden bar gets none,
// which leaves nothing stale: the call that shows it passes a full state again.
void OralExamScreen::refreshAnswerBar()
{
    const OralExamSession& session = *session_;
    const bool shown = session.answerBarShown();
    answerBar_->setVisible(shown);
    if (!shown)
        return;
    OralAnswerBarState state;
    state.listening = session.phase() == OralExamPhase::listening;
    state.transcribing = session.phase() == OralExamPhase::transcribing;
    state.speaking = session.speaking();
    state.typing = session.typing();
    state.readiness = session.readiness();
    state.downloadSize = session.answerModelDownloadSize();
    state.downloadProgress = session.downloadProgress();
    state.downloadFailed = session.downloadFailed();
    state.level = session.level();
    answerBar_->setState(state);
}

// Removes all rows and lays them out again in a fixed order: finished turns, the current examiner
// reply, the waiting row, the report, then a stretch. Row widgets must therefore not be kept
// across calls.
void OralExamScreen::rebuildConversation()
{
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    QPointer<OralExamScreen> self(this);
    const OralExamSession& session = *session_;
    const QList<OralTurn>& turns = session.turns();
    const std::optional<OralExaminerReply>& reply = session.reply();
    const int questions = session.questionCount();
    const auto openRef = [self](const SourceRef& ref) {
        if (self)
            self->openOralSourceRef(ref);
    };
    // Each handler keeps a copy of its own reply, so a report sends the bubble's content even
    // after the session has moved on to another reply.
    const auto reportOf = [self](const OralExaminerReply& reply) {
        return [self, reply] {
            if (self)
                self->reportOralReply(reply);
        };
    };
    // Numbers shown start at 1. With two finished turns the bubbles carry 1 and 2, and the current
    // reply below gets 3.
    for (int i = 0; i < turns.size(); ++i) {
        const OralTurn& turn = turns[i];
        listLayout_->addWidget(
            new OralExaminerBubble(turn.reply, i + 1, questions, openRef, reportOf(turn.reply), {}, list_));
        // A stopped turn shows the examiner's bubble without an answer under it.
        if (!turn.stopped)
            listLayout_->addWidget(new OralAnswerBubble(turn.answer, list_));
    }
    // The reply is dereferenced below without a check, so currentReplyShown() may be true only
    // while a reply exists.
    if (session.currentReplyShown()) {
        // Stays empty unless a replay is offered; the finished turns above pass an empty function
        // as well.
        std::function<void()> readAloud;
        if (session.replayOffered()) {
            const QString question = reply->question;
            QPointer<OralExamSession> state(session_.get());
            readAloud = [state, question] { runDetached(OralExamSession::speak(state, {question}, true)); };
        }
        auto* bubble = new OralExaminerBubble(*reply, static_cast<int>(turns.size()) + 1, questions, openRef,
                                              reportOf(*reply), readAloud, list_);
        bubble->setObjectName(QStringLiteral("oralCurrentBubble"));
        listLayout_->addWidget(bubble);
    }
    if (session.phase() == OralExamPhase::thinking)
        listLayout_->addWidget(new OralWaitingRow(
            session.preparingFirstQuestion() ? texts->studyOralPreparingFirstQuestion() : texts->studyOralChecking(),
            list_));
    // Copied, because the button handlers run long after this function and the session's reply may
    // have changed by then.
    if (session.phase() == OralExamPhase::report && reply && reply->report) {
        const OralExaminerReply last = *reply;
        listLayout_->addWidget(new OralReportCard(
            *reply->report,
            [self, last] {
                if (self)
                    self->reportOralReply(last);
            },
            [self] {
                // Waits for the next turn of the event loop, so the card's own click has been
                // handled before the restart changes the page around it. The screen is checked
                // again, as it may close in between.
                if (self)
                    QTimer::singleShot(0, self, [self] {
                        if (self)
                            self->restartOralExam();
                    });
            },
            [self] {
                if (self && self->leave_)
                    self->leave_();
            },
            list_));
    }
    // Takes up the spare height, so a short conversation stays at the top instead of spreading
    // over the view.
    listLayout_->addStretch(1);
}

// Deferred by one turn of the event loop, so rows added in the current turn are counted as well.
void OralExamScreen::scrollChatToEnd()
{
    QPointer<OralExamScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The list just changed: its layout requests are still queued, and until they are
        // done the scroll range ends above the new rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar* scroll = self->chatScroll_->verticalScrollBar();
        // Starts from where the view is now. If the bar stands at 400 with a maximum of 900, it
        // glides from 400 to 900; should the list grow again when it has reached 650, it sets off
        // from 650 to the new maximum without jumping back.
        self->scrollAnimation_->stop();
        self->scrollAnimation_->setStartValue(scroll->value());
        self->scrollAnimation_->setEndValue(scroll->maximum());
        self->scrollAnimation_->start();
    });
}

// The session decides whether the text will do before anything is cleared, so a refused answer
// stays in the field for the user to change.
void OralExamScreen::sendTypedOralAnswer()
{
    OralAnswerField* field = answerBar_->field();
    const QString text = field->toPlainText();
    if (!session_->acceptsAnswer(text))
        return;
    // Cleared first: an answer that fails comes back into the field.
    field->clear();
    field->clearFocus();
    session_->answer(text);
}

void OralExamScreen::setOralTypingMode(bool on)
{
    session_->setTyping(on);
}

// The field may become visible only through a bar refresh later in the same turn, hence the delay.
// If it is still hidden by then, the focus stays where it is.
void OralExamScreen::focusFieldSoon()
{
    QPointer<OralExamScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->answerBar_->field()->isVisible())
            self->answerBar_->field()->setFocus();
    });
}

// The counterpart of the clearing in sendTypedOralAnswer(). It replaces whatever the field holds
// and puts the cursor at the end, so the user can go on writing.
void OralExamScreen::returnAnswer(const QString& text)
{
    OralAnswerField* field = answerBar_->field();
    field->setPlainText(text);
    field->moveCursor(QTextCursor::End);
}

// The field belongs to the screen and not to the session, so a draft from the old exam has to be
// removed here.
void OralExamScreen::restartOralExam()
{
    answerBar_->field()->clear();
    session_->restart();
}

// Answers false when the screen is already gone. The texts are used before the first suspension,
// so the reference to them is not needed while the dialog is open.
QCoro::Task<bool> OralExamScreen::confirmLeaveOralExam(QPointer<OralExamScreen> screen)
{
    if (!screen)
        co_return false;
    const AppLocalizations& texts = appTextsOf(screen);
    auto asking = askQuestion(screen,
                              {QStringLiteral("oralLeave"), texts.studyOralLeaveQuestion(), texts.studyOralLeaveHint(),
                               texts.studyOralLeave()});
    co_return co_await std::move(asking);
}

void OralExamScreen::requestBack()
{
    // With no exam in progress there is nothing to lose, so the screen leaves without asking.
    if (!session_->examInProgress()) {
        if (leave_)
            leave_();
        return;
    }
    // The lambda captures nothing and takes the screen as a parameter: a coroutine keeps its
    // parameters, but captures would die with the temporary lambda at the first suspension.
    runDetached([](QPointer<OralExamScreen> screen) -> QCoro::Task<> {
        auto asking = confirmLeaveOralExam(screen);
        const bool leave = co_await std::move(asking);
        // The screen may have closed while the question was open, so the pointer is checked again
        // before use.
        if (!leave || !screen)
            co_return;
        // The exam is ended before leave_ runs, because leave_ may take the screen and its session
        // away.
        screen->session_->abandon();
        if (screen->leave_)
            screen->leave_();
    }(QPointer<OralExamScreen>(this)));
}

// Gathers the texts of the reply, with those of the report if there is one, drops the empty ones
// and joins the rest with a blank line. Empty feedback with the question "Why?" gives just "Why?",
// with no leading gap.
void OralExamScreen::reportOralReply(const OralExaminerReply& reply)
{
    QStringList parts{reply.feedback, reply.question};
    if (reply.report) {
        parts.append(reply.report->summary);
        parts.append(reply.report->strengths);
        parts.append(reply.report->review);
    }
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    // The error handler holds the container and not the screen, since the report can fail after
    // the screen has closed.
    ProviderContainer* scope = &scope_;
    runDetached(openAiContentReport(this, scope, kept.join(QStringLiteral("\n\n")), QStringLiteral("oral"),
                                    contentReportDialogFor(scope)),
                [scope](std::exception_ptr error) {
                    if (auto reporter = scope->read(errorReporterProvider))
                        reporter->reportError(error, QString(), QStringLiteral("content_report"));
                });
}

void OralExamScreen::openOralSourceRef(const SourceRef& ref)
{
    const QList<StudySource>& sources = session_->examSources();
    // An index outside the exam's sources opens nothing: with two sources, 0 and 1 are accepted,
    // while -1 and 2 are ignored.
    if (ref.s < 0 || ref.s >= sources.size())
        return;
    openStudySourceAt(scope_, this, sources[ref.s], ref.at, ref.p);
}

void OralExamScreen::showOralNote(const OralExamNote& note)
{
    const AppLocalizations& texts = appTextsOf(this);
    QString text;
    // There is no default case: a kind added to the enum needs its own case here, or the message
    // would be empty.
    switch (note.kind) {
    case OralExamNote::Kind::sourcesHaveNoText:
        text = texts.aiSourcesHaveNoText();
        break;
    case OralExamNote::Kind::cloudFailure:
        text = cloudAiFailureMessage(texts, note.failure);
        break;
    case OralExamNote::Kind::somethingWentWrong:
        text = texts.somethingWentWrongTryLater();
        break;
    case OralExamNote::Kind::micBusy:
        text = texts.studyOralMicBusy();
        break;
    case OralExamNote::Kind::noMicPermission:
        text = texts.studyOralNoMicPermission();
        break;
    case OralExamNote::Kind::nothingHeard:
        text = texts.studyOralNothingHeard();
        break;
    }
    showAppMessage(&scope_, window(), text);
}

} // namespace brivane
