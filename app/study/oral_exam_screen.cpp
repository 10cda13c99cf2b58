#include "app/study/oral_exam_screen.h"

#include "app/ai/ai_generation.h"
#include "app/ai/ai_providers.h"
#include "app/ai/cloud_ai_notice.h"
#include "app/ai/content_report.h"
#include "app/ai/source_bundle.h"
#include "app/ai/speech_service.h"
#include "app/ai/study_run.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/core/json_text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/settings/ai_switches.h"
#include "app/settings/preference_store.h"
#include "app/settings/preference_store_provider.h"
#include "app/study/content_report_dialog.h"
#include "app/study/oral_exam_views.h"
#include "app/study/study_navigation.h"
#include "app/study/study_selection.h"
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

#include <nlohmann/json.hpp>

namespace brivane {

namespace {

constexpr char kOralSettingsKey[] = "oral.settings";
constexpr int kContentMaxWidth = 760;
constexpr int kScrollMs = 250;
constexpr CubicEasing kChatEaseOut{0.0, 0.0, 0.58, 1.0};
constexpr char32_t kMicGlyph = icons::mic;
constexpr std::array<int, 3> kQuestionCounts{3, 5, 10};
constexpr std::array<OralExamStyle, 3> kStyles{OralExamStyle::sources, OralExamStyle::deep, OralExamStyle::brief};

QLabel* heading(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setContentsMargins(0, 16, 0, 4);
    label->setWordWrap(true);
    return label;
}

} // namespace

OralExamChoice oralChoiceFromStored(const QString& text, OralExamChoice current)
{
    try {
        const nlohmann::ordered_json value = nlohmann::ordered_json::parse(text.toStdString());
        if (!value.is_object())
            return current;
        OralExamChoice next = current;
        next.style = OralExamStyle::sources;
        if (const auto style = value.find("style"); style != value.end() && style->is_string())
            next.style = enumMember(oralExamStyleNames, QString::fromStdString(style->get<std::string>()))
                             .value_or(OralExamStyle::sources);
        if (const auto count = value.find("questions");
            count != value.end() && count->is_number_integer() && !count->is_number_float()) {
            const auto n = count->get<long long>();
            if (n == 3 || n == 5 || n == 10)
                next.questions = static_cast<int>(n);
        }
        const auto voice = value.find("voice");
        next.voice = !(voice != value.end() && voice->is_boolean() && !voice->get<bool>());
        return next;
    } catch (...) {
        return current;
    }
}

QString oralChoiceText(const OralExamChoice& choice)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["style"] = enumName(oralExamStyleNames, choice.style).toStdString();
    value["questions"] = choice.questions;
    value["voice"] = choice.voice;
    return QString::fromStdString(value.dump());
}

OralExamScreen::OralExamScreen(ProviderContainer& scope, std::optional<QString> docId, std::function<void()> leave,
                               OralNoticeCheck notice, QWidget* parent)
    : TranslatedScreen(parent)
    , scope_(scope)
    , leave_(std::move(leave))
    , notice_(std::move(notice))
    , docId_(std::move(docId))
{
    setObjectName(QStringLiteral("/study/oral"));
    if (!notice_) {
        ProviderContainer* container = &scope_;
        notice_ = [container](QWidget* screen) { return confirmCloudAiNotice(screen, container); };
    }
    speech_ = scope_.read(speechServiceProvider);
    recorder_ = scope_.read(oralAnswerRecorderProvider);
    // The examiner keeps the prepared sources between turns while the screen is shown.
    keepWhileAlive(this, scope_.listen(oralExaminerProvider, [](const auto&, const auto&) {}));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    bar_ = new PushedPageBar([this] { requestBack(); }, this);
    endExam_ = new QToolButton(bar_);
    endExam_->setObjectName(QStringLiteral("oralEndExam"));
    endExam_->setAutoRaise(true);
    endExam_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    endExam_->setCursor(Qt::PointingHandCursor);
    connect(endExam_, &QToolButton::clicked, this, [this] { stopOralExam(); });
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
    sources_ = new StudySourceList(
        scope_, [this](const StudySource& s) { return isOralSourceSelected(s); },
        [this](const StudySource& s) { toggleOralSource(s); },
        [this](const QList<StudySource>& group) { toggleOralSourceGroup(group); }, [this] { refresh(); }, content);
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
    connect(questionChoice_, &SegmentedButtons::currentChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kQuestionCounts.size()))
            setQuestions(kQuestionCounts[index]);
    });
    list->addWidget(questionChoice_, 0, Qt::AlignLeft);
    voiceSlot_ = new QVBoxLayout;
    voiceSlot_->setContentsMargins(0, 8, 0, 0);
    list->addLayout(voiceSlot_);
    start_ = new ThemedButton(QString(), ThemedButton::Kind::filled, content);
    start_->setObjectName(QStringLiteral("oralStart"));
    start_->setMinimumHeight(48);
    start_->setIconGlyph(glyphText(kMicGlyph));
    connect(start_, &QPushButton::clicked, this,
            [this] { runDetached(startOralExam(QPointer<OralExamScreen>(this))); });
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

    QPointer<OralExamScreen> self(this);
    OralAnswerBarActions actions;
    actions.startSpokenAnswer = [self] { runDetached(startSpokenAnswer(self)); };
    actions.finishSpokenAnswer = [self] { runDetached(finishSpokenAnswer(self)); };
    actions.skip = [self] {
        if (self)
            self->skipOralQuestion();
    };
    actions.setTyping = [self](bool on) {
        if (self)
            self->setOralTypingMode(on);
    };
    actions.sendTyped = [self] {
        if (self)
            self->sendTypedOralAnswer();
    };
    actions.stopSpeaking = [self] { runDetached(stopOralSpeaking(self)); };
    actions.downloadModel = [self] { runDetached(downloadAnswerModel(self)); };
    answerBar_ = new OralAnswerBar(std::move(actions), this);
    answerBar_->hide();
    outer->addWidget(answerBar_);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(kScrollMs);
    scrollAnimation_->setEasingCurve(kChatEaseOut.easingCurve());
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { chatScroll_->verticalScrollBar()->setValue(value.toInt()); });

    answerTimer_ = new QTimer(this);
    answerTimer_->setObjectName(QStringLiteral("oralAnswerTimer"));
    answerTimer_->setSingleShot(true);
    answerTimer_->setInterval(kOralAnswerSeconds * 1000);
    connect(answerTimer_, &QTimer::timeout, this, [self] { runDetached(finishSpokenAnswer(self)); });

    if (const std::shared_ptr<Router> router = scope_.read(navigatorProvider))
        router->setBackRequestHandler(this, [this] { requestBack(); });

    if (!docId_) {
        preselected_ = true;
    } else {
        keepWhileAlive(this,
                       scope_.listen(
                           studyDocProvider(*docId_),
                           [this](const auto&, const AsyncValue<std::optional<StudyDoc>>& next) {
                               if (next.hasValue())
                                   applyPreselection(next.value());
                           },
                           true));
    }

    voiceAvailable_ = speech_ && speech_->isAvailable();
    runDetached(loadOralSettings(self));
    refresh();
}

OralExamScreen::~OralExamScreen()
{
    if (speaking_ && speech_)
        speech_->stop();
    answerTimer_->stop();
    levels_.cancel();
    if (recorder_)
        runDetached(recorder_->releaseOralAudio(), [](std::exception_ptr) {});
}

void OralExamScreen::applyPreselection(const std::optional<StudyDoc>& doc)
{
    if (preselected_ || !doc)
        return;
    preselected_ = true;
    for (const StudySource& source : doc->sources)
        if (!isStudySourceSelected(selected_, source))
            selected_.append(source);
    refresh();
}

bool OralExamScreen::examInProgress() const
{
    return reply_.has_value() && phase_ != OralExamPhase::setup && phase_ != OralExamPhase::report;
}

QCoro::Task<> OralExamScreen::loadOralSettings(QPointer<OralExamScreen> screen)
{
    if (!screen)
        co_return;
    const std::shared_ptr<PreferenceStore> store = screen->scope_.read(preferenceStoreProvider);
    std::optional<QString> stored;
    try {
        auto reading = store->readPreference(QString::fromLatin1(kOralSettingsKey));
        stored = co_await std::move(reading);
    } catch (...) {
        co_return;
    }
    if (!screen || !stored)
        co_return;
    screen->choice_ = oralChoiceFromStored(*stored, screen->choice_);
    screen->rebuildSetupChoices();
    screen->refresh();
}

void OralExamScreen::saveOralSettings()
{
    const QString text = oralChoiceText(choice_);
    runDetached(
        [](std::shared_ptr<PreferenceStore> store, QString value) -> QCoro::Task<> {
            auto writing = store->writePreference(QString::fromLatin1(kOralSettingsKey), value);
            co_await std::move(writing);
        }(scope_.read(preferenceStoreProvider), text),
        [](std::exception_ptr) {});
}

bool OralExamScreen::isOralSourceSelected(const StudySource& source) const
{
    return isStudySourceSelected(selected_, source);
}

void OralExamScreen::toggleOralSource(const StudySource& source)
{
    selected_ = toggleStudySource(selected_, source);
    refresh();
}

void OralExamScreen::toggleOralSourceGroup(const QList<StudySource>& sources)
{
    selected_ = toggleStudySourceGroup(selected_, sources);
    refresh();
}

void OralExamScreen::setStyle(OralExamStyle style)
{
    choice_.style = style;
    rebuildSetupChoices();
}

void OralExamScreen::setQuestions(int questions)
{
    if (std::find(kQuestionCounts.begin(), kQuestionCounts.end(), questions) == kQuestionCounts.end())
        return;
    choice_.questions = questions;
    rebuildSetupChoices();
}

void OralExamScreen::setVoice(bool on)
{
    choice_.voice = on;
    if (voiceRow_)
        voiceRow_->setOn(on);
}

QList<OralStyleCard*> OralExamScreen::styleCards() const
{
    QList<OralStyleCard*> cards;
    for (int i = 0; i < styleSlot_->count(); ++i)
        if (auto* card = qobject_cast<OralStyleCard*>(styleSlot_->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

void OralExamScreen::showEvent(QShowEvent* event)
{
    TranslatedScreen::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle && handle != watchedWindow_) {
        if (watchedWindow_)
            disconnect(watchedWindow_, nullptr, this, nullptr);
        watchedWindow_ = handle;
        lastVisibility_ = handle->visibility();
        connect(handle, &QWindow::visibilityChanged, this,
                [this](QWindow::Visibility visibility) { windowVisibilityChanged(visibility); });
    }
}

void OralExamScreen::windowVisibilityChanged(QWindow::Visibility visibility)
{
    const bool wasAway = lastVisibility_ == QWindow::Minimized || lastVisibility_ == QWindow::Hidden;
    lastVisibility_ = visibility;
    if (wasAway && visibility != QWindow::Minimized && visibility != QWindow::Hidden)
        pauseOralExam();
}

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
    while (QLayoutItem* item = introSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    introSlot_->addWidget(new OralIntroCard(setupScroll_->widget()));
    rebuildSetupChoices();
    refresh();
}

void OralExamScreen::rebuildSetupChoices()
{
    QWidget* content = start_->parentWidget();
    while (QLayoutItem* item = styleSlot_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardOralWidget(widget);
        delete item;
    }
    if (findAppTexts(this)) {
        QPointer<OralExamScreen> self(this);
        for (const OralExamStyle style : kStyles) {
            auto* card = new OralStyleCard(
                style, style == choice_.style,
                [self, style] {
                    // The card goes with the rebuild: after its click is done.
                    QTimer::singleShot(0, self, [self, style] {
                        if (self)
                            self->setStyle(style);
                    });
                },
                content);
            styleSlot_->addWidget(card);
        }
    }
    const auto index = std::find(kQuestionCounts.begin(), kQuestionCounts.end(), choice_.questions);
    questionChoice_->setCurrentIndex(static_cast<int>(index - kQuestionCounts.begin()));
    if (voiceRow_) {
        discardOralWidget(voiceRow_);
        voiceRow_ = nullptr;
    }
    const AppLocalizations* texts = findAppTexts(this);
    if (voiceAvailable_ && texts) {
        voiceRow_ = new OptionSwitchRow(
            texts->studyOralReadAloud(), QString(), choice_.voice, [this](bool on) { setVoice(on); }, content);
        voiceRow_->setObjectName(QStringLiteral("oralVoiceSwitch"));
        voiceSlot_->addWidget(voiceRow_);
    }
}

void OralExamScreen::refresh()
{
    if (!answerBar_)
        return; // the lists answer while the screen is still being built
    const bool setup = phase_ == OralExamPhase::setup;
    setupScroll_->setVisible(setup);
    chatScroll_->setVisible(!setup);
    endExam_->setVisible(!turns_.isEmpty() && (phase_ == OralExamPhase::waiting || phase_ == OralExamPhase::listening));
    sources_->refresh(static_cast<int>(selected_.size()));
    start_->setEnabled(!selected_.isEmpty());
    if (!setup)
        rebuildConversation();
    refreshAnswerBar();
}

void OralExamScreen::refreshAnswerBar()
{
    const bool shown =
        phase_ == OralExamPhase::waiting || phase_ == OralExamPhase::listening || phase_ == OralExamPhase::transcribing;
    answerBar_->setVisible(shown);
    if (!shown)
        return;
    OralAnswerBarState state;
    state.listening = phase_ == OralExamPhase::listening;
    state.transcribing = phase_ == OralExamPhase::transcribing;
    state.speaking = speaking_;
    state.typing = typing_;
    state.readiness = readiness_;
    state.downloadSize = recorder_ ? recorder_->answerModelDownloadSize() : 0;
    state.downloadProgress = downloadProgress_;
    state.downloadFailed = downloadFailed_;
    state.level = level_;
    answerBar_->setState(state);
}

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
    const int questions = settings_ ? settings_->questions : choice_.questions;
    const auto openRef = [self](const SourceRef& ref) {
        if (self)
            self->openOralSourceRef(ref);
    };
    const auto reportOf = [self](const OralExaminerReply& reply) {
        return [self, reply] {
            if (self)
                self->reportOralReply(reply);
        };
    };
    for (int i = 0; i < turns_.size(); ++i) {
        const OralTurn& turn = turns_[i];
        listLayout_->addWidget(
            new OralExaminerBubble(turn.reply, i + 1, questions, openRef, reportOf(turn.reply), {}, list_));
        if (!turn.stopped)
            listLayout_->addWidget(new OralAnswerBubble(turn.answer, list_));
    }
    if (reply_ && phase_ != OralExamPhase::thinking && (!reply_->feedback.isEmpty() || !reply_->question.isEmpty())) {
        std::function<void()> readAloud;
        if (voiceAvailable_ && phase_ == OralExamPhase::waiting && !reply_->question.isEmpty()) {
            const QString question = reply_->question;
            readAloud = [self, question] { runDetached(speakOralTexts(self, {question}, true)); };
        }
        auto* bubble = new OralExaminerBubble(*reply_, static_cast<int>(turns_.size()) + 1, questions, openRef,
                                              reportOf(*reply_), readAloud, list_);
        bubble->setObjectName(QStringLiteral("oralCurrentBubble"));
        listLayout_->addWidget(bubble);
    }
    if (phase_ == OralExamPhase::thinking)
        listLayout_->addWidget(
            new OralWaitingRow(reply_ ? texts->studyOralChecking() : texts->studyOralPreparingFirstQuestion(), list_));
    if (phase_ == OralExamPhase::report && reply_ && reply_->report) {
        const OralExaminerReply last = *reply_;
        listLayout_->addWidget(new OralReportCard(
            *reply_->report,
            [self, last] {
                if (self)
                    self->reportOralReply(last);
            },
            [self] {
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
    listLayout_->addStretch(1);
}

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
        self->scrollAnimation_->stop();
        self->scrollAnimation_->setStartValue(scroll->value());
        self->scrollAnimation_->setEndValue(scroll->maximum());
        self->scrollAnimation_->start();
    });
}

QCoro::Task<> OralExamScreen::startOralExam(QPointer<OralExamScreen> screen)
{
    if (!screen || screen->selected_.isEmpty() || screen->phase_ != OralExamPhase::setup)
        co_return;
    ProviderContainer* scope = &screen->scope_;
    if (!scope->read(adultFlagProvider))
        co_return;
    const OralNoticeCheck notice = screen->notice_;
    auto asking = notice(screen);
    const bool accepted = co_await std::move(asking);
    if (!accepted || !screen || screen->phase_ != OralExamPhase::setup || screen->selected_.isEmpty())
        co_return;
    screen->saveOralSettings();
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::unavailable;
    if (const std::shared_ptr<OralAnswerRecorder> recorder = screen->recorder_) {
        try {
            auto asking = recorder->oralAnswerReadiness();
            readiness = co_await std::move(asking);
        } catch (...) {
            readiness = VoiceAnswerReadiness::unavailable;
        }
        if (!screen)
            co_return;
    }
    const QString language = appTextsOf(screen).localeName().section(QLatin1Char('_'), 0, 0);
    screen->settings_ = OralExamSettings{screen->choice_.style, screen->choice_.questions, language};
    screen->examSources_ = screen->selected_;
    screen->turns_.clear();
    screen->reply_.reset();
    screen->readiness_ = readiness;
    screen->typing_ = readiness == VoiceAnswerReadiness::unavailable;
    auto sending = sendOralAnswer(screen, std::nullopt);
    co_await std::move(sending);
}

QCoro::Task<> OralExamScreen::sendOralAnswer(QPointer<OralExamScreen> screen, std::optional<QString> answer, bool stop)
{
    if (!screen || !screen->settings_)
        co_return;
    std::optional<OralTurn> turn;
    if (screen->reply_ && stop)
        turn = OralTurn{true, *screen->reply_, QString()};
    else if (screen->reply_ && answer)
        turn = OralTurn{false, *screen->reply_, *answer};
    auto stopping = stopOralSpeaking(screen);
    co_await std::move(stopping);
    if (!screen)
        co_return;
    if (turn)
        screen->turns_.append(*turn);
    screen->phase_ = OralExamPhase::thinking;
    screen->refresh();
    screen->scrollChatToEnd();

    ProviderContainer* scope = &screen->scope_;
    const std::shared_ptr<OralExaminer> examiner = scope->read(oralExaminerProvider);
    const std::shared_ptr<const ErrorReporter> reporter = scope->read(errorReporterProvider);
    const QList<OralTurn> turns = screen->turns_;
    const OralExamSettings settings = *screen->settings_;
    const QList<StudySource> sources = screen->examSources_;
    std::optional<QString> note;
    try {
        auto asking = examiner->nextExaminerTurn(stop, turns, settings, sources);
        OralExaminerReply reply = co_await std::move(asking);
        if (!screen)
            co_return;
        screen->reply_ = reply;
        screen->phase_ = reply.report ? OralExamPhase::report : OralExamPhase::waiting;
        screen->refresh();
        screen->scrollChatToEnd();
        if (screen->typing_ && screen->phase_ == OralExamPhase::waiting)
            screen->focusFieldSoon();
        auto speaking = speakOralTexts(screen, {reply.feedback, reply.report ? reply.report->summary : reply.question});
        co_await std::move(speaking);
        co_return;
    } catch (const NoSourceTextException&) {
        if (screen)
            note = appTextsOf(screen).aiSourcesHaveNoText();
    } catch (const CloudAiException& error) {
        if (error.failure() != CloudAiFailure::offline && reporter)
            reporter->reportError(std::current_exception(), QString());
        if (screen)
            note = cloudAiFailureMessage(appTextsOf(screen), error.failure());
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
        if (screen)
            note = appTextsOf(screen).somethingWentWrongTryLater();
    }
    if (!screen)
        co_return;
    screen->undoTurn(turn.has_value(), answer);
    if (note)
        screen->showOralNote(*note);
}

void OralExamScreen::undoTurn(bool madeTurn, const std::optional<QString>& answer)
{
    if (madeTurn && !turns_.isEmpty())
        turns_.removeLast();
    if (answer && !answer->isEmpty()) {
        OralAnswerField* field = answerBar_->field();
        field->setPlainText(*answer);
        field->moveCursor(QTextCursor::End);
        typing_ = true;
    }
    phase_ = reply_ ? OralExamPhase::waiting : OralExamPhase::setup;
    refresh();
}

void OralExamScreen::sendTypedOralAnswer()
{
    OralAnswerField* field = answerBar_->field();
    const QString text = field->toPlainText().trimmed();
    if (text.isEmpty() || phase_ != OralExamPhase::waiting)
        return;
    field->clear();
    field->clearFocus();
    runDetached(sendOralAnswer(QPointer<OralExamScreen>(this), text));
}

void OralExamScreen::setOralTypingMode(bool on)
{
    typing_ = on;
    refreshAnswerBar();
    if (on)
        focusFieldSoon();
    else
        answerBar_->field()->clearFocus();
}

void OralExamScreen::focusFieldSoon()
{
    QPointer<OralExamScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->answerBar_->field()->isVisible())
            self->answerBar_->field()->setFocus();
    });
}

void OralExamScreen::skipOralQuestion()
{
    if (phase_ != OralExamPhase::waiting)
        return;
    runDetached(sendOralAnswer(QPointer<OralExamScreen>(this), QString()));
}

void OralExamScreen::endListening()
{
    answerTimer_->stop();
    levels_.cancel();
}

QCoro::Task<> OralExamScreen::startSpokenAnswer(QPointer<OralExamScreen> screen)
{
    if (!screen || !screen->recorder_ || screen->phase_ != OralExamPhase::waiting)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = screen->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = screen->scope_.read(errorReporterProvider);
    VoiceAnswerReadiness readiness = VoiceAnswerReadiness::unavailable;
    try {
        auto asking = recorder->oralAnswerReadiness();
        readiness = co_await std::move(asking);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!screen || screen->phase_ != OralExamPhase::waiting)
        co_return;
    switch (readiness) {
    case VoiceAnswerReadiness::unavailable:
        screen->setOralTypingMode(true);
        co_return;
    case VoiceAnswerReadiness::busy:
        screen->setOralTypingMode(true);
        screen->showOralNote(appTextsOf(screen).studyOralMicBusy());
        co_return;
    case VoiceAnswerReadiness::needsModel:
        screen->readiness_ = readiness;
        screen->refreshAnswerBar();
        co_return;
    case VoiceAnswerReadiness::ready:
        break;
    }
    screen->readiness_ = readiness;
    auto stopping = stopOralSpeaking(screen);
    co_await std::move(stopping);
    if (!screen || screen->phase_ != OralExamPhase::waiting)
        co_return;
    bool started = false;
    try {
        auto starting = recorder->startOralAnswerRecording();
        started = co_await std::move(starting);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!screen || screen->phase_ != OralExamPhase::waiting) {
        // Gone, or moved on, while the microphone opened: nobody would ever stop it.
        if (started)
            runDetached(recorder->releaseOralAudio(), [](std::exception_ptr) {});
        co_return;
    }
    if (!started) {
        screen->setOralTypingMode(true);
        screen->showOralNote(appTextsOf(screen).studyOralNoMicPermission());
        co_return;
    }
    QPointer<OralExamScreen> self = screen;
    screen->levels_ = recorder->answerLevels().listen([self](const double& value) {
        if (!self || self->phase_ != OralExamPhase::listening)
            return;
        self->level_ = value;
        self->refreshAnswerBar();
    });
    screen->answerTimer_->start();
    screen->level_ = 0;
    screen->phase_ = OralExamPhase::listening;
    screen->refresh();
}

QCoro::Task<> OralExamScreen::finishSpokenAnswer(QPointer<OralExamScreen> screen)
{
    if (!screen || !screen->recorder_ || screen->phase_ != OralExamPhase::listening)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = screen->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = screen->scope_.read(errorReporterProvider);
    screen->endListening();
    screen->phase_ = OralExamPhase::transcribing;
    screen->refresh();
    QString text;
    try {
        auto transcribing = recorder->transcribeOralAnswer();
        text = co_await std::move(transcribing);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
        text.clear();
    }
    if (!screen || screen->phase_ != OralExamPhase::transcribing)
        co_return;
    text = text.trimmed();
    if (!text.isEmpty()) {
        auto sending = sendOralAnswer(screen, text);
        co_await std::move(sending);
        co_return;
    }
    screen->phase_ = OralExamPhase::waiting;
    screen->refresh();
    screen->showOralNote(appTextsOf(screen).studyOralNothingHeard());
}

QCoro::Task<> OralExamScreen::downloadAnswerModel(QPointer<OralExamScreen> screen)
{
    if (!screen || !screen->recorder_ || screen->downloadProgress_)
        co_return;
    const std::shared_ptr<OralAnswerRecorder> recorder = screen->recorder_;
    const std::shared_ptr<const ErrorReporter> reporter = screen->scope_.read(errorReporterProvider);
    screen->downloadProgress_ = 0.0;
    screen->downloadFailed_ = false;
    screen->refreshAnswerBar();
    QPointer<OralExamScreen> self = screen;
    bool ok = false;
    try {
        auto downloading = recorder->downloadAnswerSpeechModel([self](double progress) {
            if (!self)
                return;
            self->downloadProgress_ = progress;
            self->refreshAnswerBar();
        });
        co_await std::move(downloading);
        ok = true;
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!screen)
        co_return;
    if (ok)
        screen->readiness_ = VoiceAnswerReadiness::ready;
    else
        screen->downloadFailed_ = true;
    screen->downloadProgress_.reset();
    screen->refreshAnswerBar();
}

QCoro::Task<> OralExamScreen::speakOralTexts(QPointer<OralExamScreen> screen, QStringList texts, bool force)
{
    if (!screen || !screen->settings_ || !screen->voiceAvailable_ || !screen->speech_)
        co_return;
    if (!screen->choice_.voice && !force)
        co_return;
    QStringList kept;
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            kept.append(text);
    const QString joined = kept.join(QLatin1Char('\n'));
    if (joined.isEmpty())
        co_return;
    const std::shared_ptr<SpeechService> speech = screen->speech_;
    const std::shared_ptr<const ErrorReporter> reporter = screen->scope_.read(errorReporterProvider);
    const QString language = screen->settings_->language;
    screen->speaking_ = true;
    screen->refreshAnswerBar();
    try {
        auto speaking = speech->speak(joined, language);
        co_await std::move(speaking);
    } catch (...) {
        if (reporter)
            reporter->reportError(std::current_exception(), QString());
    }
    if (!screen)
        co_return;
    screen->speaking_ = false;
    screen->refreshAnswerBar();
}

QCoro::Task<> OralExamScreen::stopOralSpeaking(QPointer<OralExamScreen> screen)
{
    if (!screen || !screen->speaking_)
        co_return;
    screen->speaking_ = false;
    screen->refreshAnswerBar();
    if (screen->speech_)
        screen->speech_->stop();
    co_return;
}

void OralExamScreen::stopOralExam()
{
    if (turns_.isEmpty() || (phase_ != OralExamPhase::waiting && phase_ != OralExamPhase::listening))
        return;
    if (phase_ == OralExamPhase::listening) {
        endListening();
        if (recorder_)
            runDetached(recorder_->releaseOralAudio(), [](std::exception_ptr) {});
    }
    runDetached(sendOralAnswer(QPointer<OralExamScreen>(this), std::nullopt, true));
}

void OralExamScreen::restartOralExam()
{
    runDetached(stopOralSpeaking(QPointer<OralExamScreen>(this)));
    phase_ = OralExamPhase::setup;
    turns_.clear();
    reply_.reset();
    answerBar_->field()->clear();
    refresh();
}

void OralExamScreen::pauseOralExam()
{
    runDetached(stopOralSpeaking(QPointer<OralExamScreen>(this)));
    if (phase_ != OralExamPhase::listening)
        return;
    endListening();
    if (recorder_)
        runDetached(recorder_->releaseOralAudio(), [](std::exception_ptr) {});
    phase_ = OralExamPhase::waiting;
    refresh();
}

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
    if (!examInProgress()) {
        if (leave_)
            leave_();
        return;
    }
    runDetached([](QPointer<OralExamScreen> screen) -> QCoro::Task<> {
        auto asking = confirmLeaveOralExam(screen);
        const bool leave = co_await std::move(asking);
        if (!leave || !screen)
            co_return;
        screen->reply_.reset();
        if (screen->leave_)
            screen->leave_();
    }(QPointer<OralExamScreen>(this)));
}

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
    if (ref.s < 0 || ref.s >= examSources_.size())
        return;
    openStudySourceAt(scope_, this, examSources_[ref.s], ref.at, ref.p);
}

void OralExamScreen::showOralNote(const QString& text)
{
    showAppMessage(&scope_, window(), text);
}

} // namespace brivane
