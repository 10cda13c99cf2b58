/*
 * Builds the card once in the constructor; after that, showState alone fills the labels and the
 * round button. It has two callers: the ticker, which passes the timer's state and the time, and a
 * listener on the recorded sessions, which reads both from the container. Input goes the other
 * way: a click on the card pushes the focus route, and a click on the button runs runAction, which
 * drives the timer's controller and then the focus lock's. runAction is a coroutine that may
 * outlive the card, so what it needs after a wait is held in locals.
 */
#include "app/focus/study_timer_card.h"

#include "app/base/app_clock.h"
#include "app/base/date_words.h"
#include "app/base/navigator.h"
#include "app/focus/focus_lock.h"
#include "app/focus/focus_stats.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/focus_timer_ticker.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/ui/components/label_style.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

StudyTimerCard::StudyTimerCard(ProviderContainer& container, QWidget* parent)
    : SurfaceCard(nullptr, parent)
    , container_(container)
{
    setObjectName(QStringLiteral("studyTimerCard"));
    setRadius(18);
    setPadding(QMargins(20, 18, 20, 18));
    setTappable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = new QLabel(content);
    // Mouse events pass through the label, so a press on the text counts as a press on the card.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title_);
    auto* row = new QWidget(content);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    time_ = new QLabel(row);
    time_->setObjectName(QStringLiteral("studyTimerTime"));
    caption_ = new QLabel(row);
    caption_->setObjectName(QStringLiteral("studyTimerCaption"));
    for (QLabel* label : {time_, caption_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(time_);
    texts->addWidget(caption_);
    line->addLayout(texts, 1);
    auto* button = new QToolButton(row);
    button->setObjectName(QStringLiteral("studyTimerButton"));
    button->setFixedSize(50, 50);
    button->setAutoRaise(true);
    button_ = button;
    line->addWidget(button, 0, Qt::AlignVCenter);
    column->addWidget(row);
    setContent(content);

    // The ticker only drives the refresh; the row itself stays.
    ticker_ = new FocusTimerTicker(
        container_,
        [this](QWidget*, QWidget*, const FocusTimerState& state, const QDateTime& now) -> QWidget* {
            // The labels and button_ are set before the ticker is made, so this callback finds
            // them however early it first runs.
            showState(state, now);
            return nullptr;
        },
        content);
    ticker_->setFixedSize(0, 0);
    column->addWidget(ticker_);

    // The handler captures the container and not the card, so opening the route does not depend on
    // the card staying alive.
    ProviderContainer* scope = &container_;
    connect(this, &QAbstractButton::clicked, this,
            [scope] { pushDetached(scope->read(navigatorProvider), QStringLiteral("/focus")); });
    connect(button, &QAbstractButton::clicked, this, [this] { runDetached(runAction(), [](std::exception_ptr) {}); });
    // The day's total can change while the timer's state does not, so the sessions need a listener
    // of their own beside the ticker.
    keepWhileAlive(this, container_.listen(focusSessionsProvider, [this](const auto&, const auto&) {
        showState(container_.read(focusTimerProvider), container_.read(appClockProvider)());
    }));
}

void StudyTimerCard::showState(const FocusTimerState& state, const QDateTime& now)
{
    const AppLocalizations* texts = findAppTexts(this);
    // Without texts there is nothing to write; the labels stay as they are until a later call
    // finds some.
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts->focusStudyTimer());
    styleLabel(title_, serifTitleStyle(palette, 18));
    // Read on each call, so a focus length edited while idle shows at the next refresh.
    const FocusSettings settings = container_.read(focusSettingsProvider);
    const bool idle = state.status == FocusStatus::idle;
    time_->setText(
        formatCountdown(idle ? focusPhaseLength(settings, FocusPhase::focus) : remainingFocusTime(state, now)));
    QFont figure = time_->font();
    figure.setPointSizeF(34);
    figure.setWeight(QFont::Normal);
    time_->setFont(figure);
    // Sessions not loaded yet count as none, which leads to the phase caption below.
    const auto today = focusTimeBySubjectForDay(container_.read(focusSessionsProvider).valueOr({}), now);
    QString caption;
    if (idle && today.count() > 0) {
        caption = texts->focusStudiedToday(formatFocusDuration(*texts, today));
    } else {
        const QString phase = state.phase == FocusPhase::focus ? texts->plannerPomodoro()
            : state.phase == FocusPhase::shortBreak            ? texts->focusShortBreak()
                                                               : texts->focusLongBreak();
        caption = phase + QStringLiteral("  •");
    }
    caption_->setText(caption);
    const bool running = state.status == FocusStatus::running;
    // Paused and idle look the same here; runAction tells them apart by the status.
    button_->setText(running ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    button_->setToolTip(running ? texts->focusPause() : texts->focusStart());
    for (QLabel* label : {time_, caption_}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, label == time_ ? palette.title : palette.caption);
        label->setPalette(colours);
    }
}

// Picks one branch from the status at the press. The lock is reapplied after a resume or a start,
// but not after a pause.
QCoro::Task<> StudyTimerCard::runAction()
{
    QPointer<StudyTimerCard> self = this;
    ProviderContainer* scope = &container_;
    const std::shared_ptr<FocusTimerController> timer = scope->readNotifier(focusTimerProvider);
    const std::shared_ptr<FocusLockController> lock = scope->readNotifier(focusLockStatusProvider);
    switch (scope->read(focusTimerProvider).status) {
    case FocusStatus::running:
        co_await timer->pauseFocusTimer();
        break;
    case FocusStatus::paused:
        co_await timer->resumeFocusTimer();
        co_await lock->reapplyFocusLock();
        break;
    case FocusStatus::idle:
        co_await timer->startFocusTimer();
        // The permission request is given the card as its widget, so a card destroyed during the
        // start ends the action here.
        if (!self)
            co_return;
        co_await ensureNotificationPermission(self, scope);
        // Uses only the local shared pointer, so it also works if the card went away during the
        // permission request.
        co_await lock->reapplyFocusLock();
        break;
    }
}

} // namespace brivane
