/*
 * Builds the study timer screen: the timer panel and the study totals in one or two columns, and a
 * sheet for durations and alarm sound. FocusTimerTicker calls a builder that creates the panel
 * once and then feeds it state and time through show, which passes them on to dial, dots, picker
 * and buttons. User actions go to the notifiers in the container, and their results come back
 * through listeners or the next show. Widgets look up texts and theme from their place in the
 * widget tree, so filling methods return early while no texts are found.
 */
#include "app/focus/focus_screen.h"

#include "app/base/app_clock.h"
#include "app/base/app_state.h"
#include "app/base/date_words.h"
#include "app/focus/alarm_sound.h"
#include "app/focus/alarm_sound_section.h"
#include "app/focus/focus_alarm.h"
#include "app/focus/focus_lock.h"
#include "app/focus/focus_timer_controller.h"
#include "app/focus/focus_timer_ticker.h"
#include "app/focus/notification_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner/task_order.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/label_style.h"
#include "app/ui/components/option_switch_row.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane {

namespace {

constexpr int kDotSize = 10;
constexpr int kDotGap = 8;

QColor withAlphaF(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A subject id that is no longer in the table gets the same fallback as no id, so a deleted
// subject still yields a usable colour.
QColor subjectColorOf(const QHash<QString, Subject>& subjects, const std::optional<QString>& id, QColor fallback)
{
    if (id) {
        const auto it = subjects.constFind(*id);
        if (it != subjects.constEnd())
            return QColor::fromRgba(it->colorArgb);
    }
    return fallback;
}

// Starts from the widget's own font, so the family and other traits carry over and just size and
// weight change.
QFont sizedFont(const QWidget* context, double points, int weight)
{
    QFont font = context->font();
    font.setPointSizeF(points);
    font.setWeight(QFont::Weight(weight));
    return font;
}

const AppLocalizations* panelTexts(const QWidget* widget)
{
    return findAppTexts(widget);
}

QString phaseName(const AppLocalizations& texts, FocusPhase phase)
{
    switch (phase) {
    case FocusPhase::focus:
        return texts.focusPhaseStudy();
    case FocusPhase::shortBreak:
        return texts.focusShortBreak();
    case FocusPhase::longBreak:
        return texts.focusLongBreak();
    }
    return texts.focusPhaseStudy();
}

} // namespace

int focusDialSide(int screenHeight)
{
    // The height is the screen's, not the window's, so resizing the window leaves the dial alone.
    // A height of 1080 gives 240, 768 gives 180, and the 0 passed when there is no screen gives
    // 180 too.
    return screenHeight >= 900 ? 240 : 180;
}

// --- Dial and dots -------------------------------------------------------------------------

FocusDial::FocusDial(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusDial"));
    // The dial shares its grid cell with the countdown and takes no input, so mouse events pass
    // through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FocusDial::setValues(double progress, QColor color, QColor track)
{
    // Unchanged values skip the repaint, which matters because the panel hands them over at each
    // show, also when nothing has moved.
    if (progress == progress_ && color == color_ && track == track_)
        return;
    progress_ = progress;
    color_ = color;
    track_ = track;
    update();
}

void FocusDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // The pen is 5 wide and half of it falls outside the ellipse. With a side of 240 the circle is
    // 232 across and inset by 4, so the 2.5 of stroke beyond it still leaves 1.5 to the edge and
    // isn't cut off.
    const QRectF circle((width() - side) / 2 + 4, (height() - side) / 2 + 4, side - 8, side - 8);
    QPen pen(track_, 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawEllipse(circle);
    // The clamp keeps an overrun from drawing past a full turn. At 0.25 the arc below starts at 90
    // * 16 = 1440, twelve o'clock, and spans -1440, which is clockwise to three o'clock. At 0
    // there is just the track.
    const double share = std::clamp(progress_, 0.0, 1.0);
    if (share > 0) {
        pen.setColor(color_);
        painter.setPen(pen);
        // Qt counts sixteenths of a degree anticlockwise from three o'clock.
        painter.drawArc(circle, 90 * 16, -int(std::lround(share * 360 * 16)));
    }
}

FocusCycleDots::FocusCycleDots(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusCycleDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FocusCycleDots::setValues(int cycles, int completed, bool onBreak, QColor color)
{
    // At least one cycle, since fullDots divides by this number.
    cycles_ = std::max(1, cycles);
    completed_ = completed;
    onBreak_ = onBreak;
    color_ = color;
    // The width depends on the number of cycles and the size policy is fixed, so the layout has to
    // ask for the size hint again.
    updateGeometry();
    update();
}

int FocusCycleDots::fullDots() const
{
    // With 4 cycles, 6 completed phases give 2 full dots. After 4 the remainder is 0: during the
    // break that follows the row shows 4 full dots, and once the next focus phase begins it shows
    // none. Adding cycles_ keeps a negative count in range, so -1 gives 3.
    const int g = ((completed_ % cycles_) + cycles_) % cycles_;
    if (g == 0 && onBreak_)
        return cycles_;
    return g;
}

QSize FocusCycleDots::sizeHint() const
{
    // Gaps lie between dots, one fewer than the dots: 4 cycles take 4 * 10 + 3 * 8 = 64 pixels.
    // paintEvent uses the same step of dot plus gap.
    return {cycles_ * kDotSize + std::max(0, cycles_ - 1) * kDotGap, kDotSize};
}

void FocusCycleDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int full = fullDots();
    for (int j = 0; j < cycles_; ++j) {
        painter.setBrush(j < full ? color_ : withAlphaF(color_, 0.2));
        painter.drawEllipse(QRectF(j * (kDotSize + kDotGap), 0, kDotSize, kDotSize));
    }
}

// --- Subject and task ----------------------------------------------------------------------

FocusSubjectTaskPicker::FocusSubjectTaskPicker(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("focusSubjectTaskPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    subjects_ = new QComboBox(this);
    subjects_->setObjectName(QStringLiteral("focusSubject"));
    tasks_ = new QComboBox(this);
    layout->addWidget(subjects_);
    layout->addWidget(tasks_);
    // activated is emitted for the user's choices and not for changes made in code, so refilling
    // the lists in rebuild doesn't come back as a choice.
    connect(subjects_, &QComboBox::activated, this, [this](int index) { chooseSubject(index); });
    connect(tasks_, &QComboBox::activated, this, [this](int index) { chooseTask(index); });
    // New subjects or tasks refill both lists from the last state given to setState.
    keepWhileAlive(this, container_.listen(subjectsProvider, [this](const auto&, const auto&) { rebuild(); }));
    keepWhileAlive(this, container_.listen(plannerTasksProvider, [this](const auto&, const auto&) { rebuild(); }));
}

void FocusSubjectTaskPicker::setState(const FocusTimerState& state)
{
    // The panel calls this at each show, so the lists are refilled just when the choice or the
    // idle flag differs. Refilling each time would disturb a list the user has open. Running to
    // paused doesn't count as a change, since both are not idle.
    const bool changed = state.subject != state_.subject || state.task != state_.task ||
        (state.status == FocusStatus::idle) != (state_.status == FocusStatus::idle);
    state_ = state;
    // An empty subject list means that no rebuild has got through yet, because a finished one
    // leaves at least the "no subject" entry. This retries after an early attempt found no texts.
    if (changed || subjects_->count() == 0)
        rebuild();
}

void FocusSubjectTaskPicker::rebuild()
{
    const AppLocalizations* texts = panelTexts(this);
    if (!texts)
        return;
    // Marks the lists as being refilled; chooseSubject and chooseTask return at once while it is
    // set. It has to be cleared at the end, or later choices would be ignored.
    filling_ = true;
    const bool idle = state_.status == FocusStatus::idle;
    setEnabled(idle);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // The effect is created once and then reused; the widget owns it after setGraphicsEffect.
    if (!dim) {
        dim = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(dim);
    }
    dim->setOpacity(idle ? 1.0 : 0.6);

    const std::vector<Subject> subjects = container_.read(subjectsProvider).valueOr({});
    subjects_->clear();
    // The first entry carries an invalid QVariant, which is how chooseSubject recognises "none".
    // The task list uses the same convention, so index 0 has to stay the empty choice in both.
    subjects_->addItem(texts->focusNoSubject(), QVariant());
    for (const Subject& s : subjects)
        subjects_->addItem(s.name, s.id);
    // findData returns -1 for a subject that is no longer listed; the lower bound of 0 then shows
    // the "none" entry instead of a blank box.
    const int subjectIndex = state_.subject ? subjects_->findData(*state_.subject) : 0;
    subjects_->setCurrentIndex(std::max(0, subjectIndex));

    std::vector<PlannerTask> offered;
    for (const PlannerTask& t : container_.read(plannerTasksProvider).valueOr({})) {
        // Finished tasks are left out except the chosen one, which has to remain in the list to be
        // shown as selected.
        if (t.done && t.id != state_.task)
            continue;
        // With a subject chosen, tasks of other subjects and tasks without one are left out; with
        // no subject, tasks of any subject are offered.
        if (state_.subject && t.subjectId != state_.subject)
            continue;
        offered.push_back(t);
    }
    // In the planner's own order, so the list reads like the task list.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
    // The name follows the selection: subject "a" without a task gives "focus-task-a-null". A
    // lookup by name therefore has to use the current subject and task.
    tasks_->setObjectName(
        QStringLiteral("focus-task-%1-%2")
            .arg(state_.subject.value_or(QStringLiteral("null")), state_.task.value_or(QStringLiteral("null"))));
    tasks_->clear();
    tasks_->addItem(texts->noneOption(), QVariant());
    tasks_->setPlaceholderText(texts->focusTaskOptional());
    tasks_->setToolTip(texts->focusTaskOptional());
    for (const PlannerTask& t : offered)
        tasks_->addItem(t.title, t.id);
    const int taskIndex = state_.task ? tasks_->findData(*state_.task) : 0;
    tasks_->setCurrentIndex(std::max(0, taskIndex));
    filling_ = false;
}

void FocusSubjectTaskPicker::chooseSubject(int index)
{
    if (filling_)
        return;
    const QVariant data = subjects_->itemData(index);
    const std::optional<QString> subject = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    std::optional<QString> task;
    // The chosen task survives a change of subject just if it belongs to the new one. Switching to
    // "no subject" drops it as well, even a task that has no subject itself.
    if (state_.task && subject) {
        for (const PlannerTask& t : container_.read(plannerTasksProvider).valueOr({})) {
            if (t.id == *state_.task && t.subjectId == subject)
                task = t.id;
        }
    }
    // The choice goes to the timer's notifier and state_ isn't touched here; the picker takes on
    // the new choice when it comes back through setState.
    runDetached(container_.readNotifier(focusTimerProvider)->startFocusIfIdle(subject, task),
                [](std::exception_ptr) {});
}

void FocusSubjectTaskPicker::chooseTask(int index)
{
    if (filling_)
        return;
    const QVariant data = tasks_->itemData(index);
    const std::optional<QString> task = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    // Choosing a task brings its subject along, so the two can't disagree. A task without a
    // subject, or the "none" entry, leaves the current subject as it is.
    std::optional<QString> subject = state_.subject;
    if (task) {
        for (const PlannerTask& t : container_.read(plannerTasksProvider).valueOr({})) {
            if (t.id == *task && t.subjectId)
                subject = t.subjectId;
        }
    }
    runDetached(container_.readNotifier(focusTimerProvider)->startFocusIfIdle(subject, task),
                [](std::exception_ptr) {});
}

// --- Lock row ------------------------------------------------------------------------------

FocusLockRow::FocusLockRow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("focusLockRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const AppLocalizations* texts = panelTexts(parent);
    // The actions below capture the container and not the row, so a save or lock request may
    // finish after the row is gone. The container has to outlive them.
    ProviderContainer* scope = &container_;
    auto* row = new OptionSwitchRow(
        texts ? texts->focusBlockOtherApps() : QString(), texts ? texts->focusBlockOtherAppsHint() : QString(),
        container_.read(focusSettingsProvider).lock,
        [scope](bool on) {
            runDetached(
                [](ProviderContainer* scope, bool on) -> QCoro::Task<> {
                    // The settings are read at the click, not when the row was built, so saving
                    // the lock flag doesn't write back old durations. Saving comes before
                    // reapplyFocusLock, which checks the stored setting and would do nothing while
                    // it is still off. Switching off needs no call here: FocusLockController
                    // listens to the settings and releases the lock itself.
                    FocusSettings settings = scope->read(focusSettingsProvider);
                    settings.lock = on;
                    co_await scope->readNotifier(focusSettingsProvider)->saveFocusSettings(settings);
                    if (on)
                        co_await scope->readNotifier(focusLockStatusProvider)->reapplyFocusLock();
                }(scope, on),
                [](std::exception_ptr) {});
        },
        this);
    row->setObjectName(QStringLiteral("focusLockSwitch"));
    switch_ = row;
    column->addWidget(row);
    statusLine_ = new QWidget(this);
    auto* line = new QHBoxLayout(statusLine_);
    line->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(statusLine_);
    status_->setObjectName(QStringLiteral("focusLockStatus"));
    line->addWidget(status_, 1);
    auto* block = new ThemedButton(texts ? texts->focusBlock() : QString(), ThemedButton::Kind::text, statusLine_);
    block->setObjectName(QStringLiteral("focusLockBlock"));
    connect(block, &QPushButton::clicked, block, [scope] {
        runDetached(scope->readNotifier(focusLockStatusProvider)->reapplyFocusLock(), [](std::exception_ptr) {});
    });
    block_ = block;
    line->addWidget(block);
    column->addWidget(statusLine_);
    keepWhileAlive(this, container_.listen(focusLockStatusProvider, [this](const auto&, const auto&) { refresh(); }));
    keepWhileAlive(this, container_.listen(focusSettingsProvider, [this](const auto&, const auto&) { refresh(); }));
    refresh();
}

void FocusLockRow::refresh()
{
    // Follows the stored setting, so a change made elsewhere moves the switch too. The cast holds
    // because the constructor stores an OptionSwitchRow in this member.
    static_cast<OptionSwitchRow*>(switch_)->setOn(container_.read(focusSettingsProvider).lock);
    const FocusLockStatus status = container_.read(focusLockStatusProvider);
    // Off means there is nothing to block at the moment, so the whole line goes, not just its
    // text. This and the switch are set before the texts are looked up and so work without them.
    statusLine_->setVisible(status != FocusLockStatus::off);
    const AppLocalizations* texts = panelTexts(this);
    if (!texts)
        return;
    const bool locked = status == FocusLockStatus::locked;
    status_->setText((locked ? QStringLiteral("🔒 ") : QStringLiteral("🔓 ")) +
                     (locked ? texts->focusOtherAppsBlocked() : texts->focusOtherAppsNotBlocked()));
    QPalette colours = status_->palette();
    colours.setColor(QPalette::WindowText, locked ? appPaletteOf(this).primary : QColor(0xB3, 0x26, 0x1E));
    status_->setPalette(colours);
    // The button appears just while the lock is wanted but the device reports none, which is when
    // a new request has a use.
    block_->setVisible(status == FocusLockStatus::unlocked);
}

// --- Timer panel ---------------------------------------------------------------------------

FocusTimerPanel::FocusTimerPanel(ProviderContainer& container, std::function<void()> onStop, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , onStop_(std::move(onStop))
{
    setObjectName(QStringLiteral("focusTimerPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    phase_ = new QLabel(this);
    phase_->setObjectName(QStringLiteral("focusPhase"));
    phase_->setAlignment(Qt::AlignCenter);
    layout->addWidget(phase_);
    dots_ = new FocusCycleDots(this);
    layout->addWidget(dots_, 0, Qt::AlignHCenter);

    dialBox_ = new QWidget(this);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the height counts as 0, which selects the smaller dial. The side is fixed
    // for the panel's lifetime, and show later reads it back from dialBox_ to pick the figure
    // size.
    const int side = focusDialSide(screen ? screen->availableGeometry().height() : 0);
    dialBox_->setFixedSize(side, side);
    auto* stack = new QGridLayout(dialBox_);
    stack->setContentsMargins(0, 0, 0, 0);
    dial_ = new FocusDial(dialBox_);
    countdown_ = new QLabel(dialBox_);
    countdown_->setObjectName(QStringLiteral("focusCountdown"));
    countdown_->setAlignment(Qt::AlignCenter);
    // Both widgets go into the same grid cell, so the countdown lies on top of the ring. It is
    // created second, which puts it above the dial in the stacking order.
    stack->addWidget(dial_, 0, 0);
    stack->addWidget(countdown_, 0, 0);
    layout->addWidget(dialBox_, 0, Qt::AlignHCenter);

    picker_ = new FocusSubjectTaskPicker(container_, this);
    layout->addWidget(picker_);
    // Support is asked once, at construction; with an unsupported service the row doesn't exist at
    // all, so lockRow_ can't be taken for granted.
    if (container_.read(focusLockServiceProvider)->isSupported()) {
        lockRow_ = new FocusLockRow(container_, this);
        layout->addWidget(lockRow_);
    }
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    layout->addWidget(buttons_, 0, Qt::AlignHCenter);
}

// Breaks share one mint colour whatever the subject is. A focus phase takes the subject's colour,
// or the theme's primary colour when there is no subject or it isn't found. show uses the result
// for the phase name, dots and dial alike.
QColor FocusTimerPanel::phaseColor(const FocusTimerState& state) const
{
    const AppPalette& palette = appPaletteOf(this);
    if (state.phase != FocusPhase::focus)
        return palette.tint(AppTint::mint).icon;
    return subjectColorOf(container_.read(subjectsById), state.subject, palette.primary);
}

// Brings the whole panel up to date for one moment in time. Progress and countdown are worked out
// from the same state and time, so ring and figures agree. The early return also protects
// rebuildButtons, which uses the texts without checking them.
void FocusTimerPanel::show(const FocusTimerState& state, const QDateTime& now)
{
    const AppLocalizations* texts = panelTexts(this);
    if (!texts)
        return;
    const QColor color = phaseColor(state);
    phase_->setText(phaseName(*texts, state.phase));
    styleLabel(phase_, appThemeOrLight(this).appBarTitle, color);
    const FocusSettings settings = container_.read(focusSettingsProvider);
    dots_->setValues(settings.cycles, state.completed, state.phase != FocusPhase::focus, color);
    dial_->setValues(focusProgress(state, now), color, withAlphaF(color, 0.15));
    countdown_->setText(formatCountdown(remainingFocusTime(state, now)));
    // The figures follow the dial: 40 points in the 240 pixel one, 32 in the 180 pixel one.
    const QFont figures = sizedFont(this, dialBox_->width() >= 240 ? 40 : 32, 700);
    countdown_->setFont(figures);
    QPalette colours = countdown_->palette();
    colours.setColor(QPalette::WindowText, appPaletteOf(this).title);
    countdown_->setPalette(colours);
    picker_->setState(state);
    rebuildButtons(state);
}

void FocusTimerPanel::rebuildButtons(const FocusTimerState& state)
{
    const auto key = std::make_pair(state.status, state.phase);
    // Status and phase alone decide which buttons are shown. Skipping an unchanged pair keeps a
    // button alive through the ticks, so one that is pressed isn't replaced before its click
    // arrives.
    if (buttonsFor_ == key)
        return;
    buttonsFor_ = key;
    const AppLocalizations& texts = *panelTexts(this);
    auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
    // takeAt hands over the layout item but not its widget, so both have to be removed. The widget
    // goes through deleteLater because this can run as a result of its own click, while its signal
    // is still being delivered.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    ProviderContainer* scope = &container_;
    // The start action continues after awaits, when the panel may be gone; the guarded pointer
    // then reads as null. The container is passed as a plain pointer and has to outlive the
    // action.
    QPointer<FocusTimerPanel> self = this;
    auto add = [&](const QString& name, const QString& label, ThemedButton::Kind kind, std::function<void()> action) {
        auto* button = new ThemedButton(label, kind, buttons_);
        button->setObjectName(name);
        // The button is also the connection's context, so the stored action goes away together
        // with it.
        connect(button, &QPushButton::clicked, button, std::move(action));
        row->addWidget(button);
    };
    switch (state.status) {
    case FocusStatus::idle:
        add(QStringLiteral("focusStart"), texts.focusStart(), ThemedButton::Kind::filled, [scope, self] {
            runDetached(
                [](ProviderContainer* scope, QPointer<FocusTimerPanel> self) -> QCoro::Task<> {
                    // The timer starts first, so the phase runs while permissions are still being
                    // asked for. The lock comes last and depends on this order too:
                    // reapplyFocusLock does nothing unless a focus phase is already running.
                    co_await scope->readNotifier(focusTimerProvider)->startFocusTimer();
                    // The permission request below needs the panel, so a panel closed meanwhile
                    // ends the sequence here. The timer keeps running.
                    if (!self)
                        co_return;
                    co_await ensureNotificationPermission(self, scope);
                    if (scope->read(alarmSoundChoiceProvider).kind != AlarmSoundKind::none) {
                        // A failed permission request for the alarm is swallowed so that the lock
                        // request after it still goes out.
                        try {
                            co_await scope->read(alarmSoundRegistryProvider)->requestAlarmPermission();
                        } catch (...) {
                        }
                    }
                    co_await scope->readNotifier(focusLockStatusProvider)->reapplyFocusLock();
                }(scope, self),
                [](std::exception_ptr) {});
        });
        break;
    case FocusStatus::running:
        add(QStringLiteral("focusPause"), texts.focusPause(), ThemedButton::Kind::filled, [scope] {
            runDetached(scope->readNotifier(focusTimerProvider)->pauseFocusTimer(), [](std::exception_ptr) {});
        });
        break;
    case FocusStatus::paused:
        add(QStringLiteral("focusResume"), texts.focusResume(), ThemedButton::Kind::filled, [scope] {
            runDetached(
                [](ProviderContainer* scope) -> QCoro::Task<> {
                    // Resuming has to finish before the lock is asked for, since a paused phase
                    // doesn't count as engaged.
                    co_await scope->readNotifier(focusTimerProvider)->resumeFocusTimer();
                    co_await scope->readNotifier(focusLockStatusProvider)->reapplyFocusLock();
                }(scope),
                [](std::exception_ptr) {});
        });
        break;
    }
    // A started break offers skipping and a started focus phase offers stopping, next to pause or
    // resume. Idle shows the start button alone, whatever the phase is.
    if (state.status != FocusStatus::idle) {
        if (state.phase != FocusPhase::focus) {
            add(QStringLiteral("focusSkipBreak"), texts.focusSkipBreak(), ThemedButton::Kind::outlined, [scope] {
                runDetached(scope->readNotifier(focusTimerProvider)->skipFocusBreak(), [](std::exception_ptr) {});
            });
        } else {
            add(QStringLiteral("focusStop"), texts.focusStop(), ThemedButton::Kind::outlined, [this] {
                if (onStop_)
                    onStop_();
            });
        }
    }
}

// --- Totals --------------------------------------------------------------------------------

FocusStatsPanel::FocusStatsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("focusStatsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    title_ = new QLabel(this);
    layout->addWidget(title_);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The two labels are passed as references to member pointers, so each call builds a card and
    // also fills the members that refresh writes to later.
    auto card = [&](QLabel*& label, QLabel*& figure, const char* name) {
        auto* box = new QWidget(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(16, 14, 16, 14);
        label = new QLabel(box);
        figure = new QLabel(box);
        column->addWidget(label);
        column->addWidget(figure);
        cards->addWidget(box, 1);
    };
    card(todayLabel_, today_, "focusTodayCard");
    card(weekLabel_, week_, "focusWeekCard");
    layout->addLayout(cards);
    subjects_ = new QVBoxLayout;
    subjects_->setSpacing(10);
    layout->addLayout(subjects_);
    layout->addStretch(1);
    // Changes to sessions or subjects redraw the totals. The first fill, and one after a change of
    // language, comes from FocusScreen::retranslate.
    keepWhileAlive(this, container_.listen(focusSessionsProvider, [this](const auto&, const auto&) { refresh(); }));
    keepWhileAlive(this, container_.listen(subjectsById, [this](const auto&, const auto&) { refresh(); }));
}

void FocusStatsPanel::refresh()
{
    const AppLocalizations* texts = panelTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    const AppTheme& theme = appThemeOrLight(this);
    const std::vector<FocusSession> sessions = container_.read(focusSessionsProvider).valueOr({});
    // One reading of the clock serves both figures, so today and this week can't fall on different
    // sides of midnight.
    const QDateTime now = container_.read(appClockProvider)();
    const std::vector<SubjectFocusTotal> week = focusTimeBySubjectForWeek(sessions, now);

    title_->setText(texts->focusStudyTime());
    styleLabel(title_, theme.appBarTitle, palette.title);
    const QFont figure = sizedFont(this, 22, 800);
    todayLabel_->setText(texts->plannerToday());
    weekLabel_->setText(texts->plannerSectionThisWeek());
    today_->setText(formatFocusDuration(*texts, focusTimeBySubjectForDay(sessions, now)));
    week_->setText(formatFocusDuration(*texts, sumFocusTotals(week)));
    for (QLabel* label : {todayLabel_, weekLabel_, today_, week_}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, palette.onSoft);
        label->setPalette(colours);
        // The background belongs to the card around the label, so it is set on the parent. Each
        // card is visited twice, once for each of its labels, with the same result.
        QWidget* box = label->parentWidget();
        QPalette back = box->palette();
        back.setColor(QPalette::Window, palette.secondarySoft);
        box->setPalette(back);
    }
    today_->setFont(figure);
    week_->setFont(figure);

    // Rows are built anew at each refresh. The layout items are deleted at once, their widgets
    // when control returns to the event loop.
    while (QLayoutItem* item = subjects_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    rows_.clear();
    if (week.empty()) {
        auto* notice = new QLabel(texts->focusNoSessionsThisWeek(), this);
        notice->setObjectName(QStringLiteral("focusNoSessions"));
        notice->setWordWrap(true);
        QPalette colours = notice->palette();
        colours.setColor(QPalette::WindowText, palette.caption);
        notice->setPalette(colours);
        subjects_->addWidget(notice);
        // Returning here also keeps an empty list away from week.front() below, which would be
        // undefined.
        return;
    }
    const QHash<QString, Subject> subjects = container_.read(subjectsById);
    // The first total serves as the full-length bar, so the list has to arrive with the longest
    // time first. A longer one further down would give a share above 1 and a negative stretch
    // factor for the rest of its bar.
    const qint64 largest = std::chrono::duration_cast<std::chrono::seconds>(week.front().total).count();
    for (const SubjectFocusTotal& total : week) {
        const Subject* subject = nullptr;
        // Time without a subject, and time whose subject is no longer in the table, appear under
        // the "no subject" name in a muted colour.
        if (total.subjectId) {
            const auto it = subjects.constFind(*total.subjectId);
            if (it != subjects.constEnd())
                subject = &*it;
        }
        const QString name = subject ? subject->name : texts->focusNoSubject();
        const QColor color = subject ? QColor::fromRgba(subject->colorArgb) : palette.controlMuted;
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(total.total).count();
        // With 3600 s as the largest, a subject with 1800 s gets 0.5. The check avoids a division
        // by zero when even the largest total is under a second.
        const double share = largest > 0 ? double(seconds) / double(largest) : 0.0;
        rows_ << std::make_pair(name, share);

        auto* row = new QWidget(this);
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* line = new QHBoxLayout;
        auto* nameLabel = new QLabel(name, row);
        auto* minutes = new QLabel(formatFocusDuration(*texts, total.total), row);
        line->addWidget(nameLabel, 1);
        line->addWidget(minutes);
        column->addLayout(line);
        auto* bar = new QWidget(row);
        bar->setFixedHeight(6);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        barLayout->setSpacing(0);
        auto* filled = new QWidget(bar);
        filled->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(color.name()));
        auto* rest = new QWidget(bar);
        // The name is written with its alpha part; the plain form would drop it and paint the rest
        // of the bar in the full colour.
        rest->setStyleSheet(
            QStringLiteral("background:%1;border-radius:3px;").arg(withAlphaF(color, 0.15).name(QColor::HexArgb)));
        // Box layouts take whole stretch factors, so the share is scaled to thousandths: 0.5
        // becomes 500 to 500, and a third becomes 333 to 667. The two parts add up to 1000, which
        // makes the bars comparable from row to row.
        const int fill = int(std::lround(share * 1000));
        barLayout->addWidget(filled, fill);
        barLayout->addWidget(rest, 1000 - fill);
        // At either end one part has a stretch factor of 0; it is hidden so that no trace of it
        // shows in a full or empty bar.
        if (fill == 0)
            filled->hide();
        if (fill == 1000)
            rest->hide();
        column->addWidget(bar);
        subjects_->addWidget(row);
    }
}

// --- Durations -----------------------------------------------------------------------------

FocusDurationsSheet::FocusDurationsSheet(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    setObjectName(QStringLiteral("focusDurationsSheet"));
    // The lengths and the end sound outgrow a short window: the column scrolls.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    setSeeThroughScrollContent(scroll, body);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 24);
    layout->setSpacing(8);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("focusDurationsTitle"));
    layout->addWidget(title);
    // Study minutes, short break, long break and cycles before a long break. The field pointers in
    // the slider handler, and the values and labels in refresh, use the same order, so a change to
    // one has to be made in the others.
    const int ranges[4][2] = {{5, 90}, {1, 30}, {5, 60}, {2, 8}};
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(this);
        sliders_[i] = new QSlider(Qt::Horizontal, this);
        sliders_[i]->setObjectName(QStringLiteral("focusDurationSlider%1").arg(i));
        sliders_[i]->setRange(ranges[i][0], ranges[i][1]);
        sliders_[i]->setSingleStep(1);
        sliders_[i]->setPageStep(1);
        layout->addWidget(labels_[i]);
        layout->addWidget(sliders_[i]);
        connect(sliders_[i], &QSlider::valueChanged, this, [this, i](int value) {
            // Reads the stored settings at each move and changes one field, so the other three
            // sliders' values aren't overwritten. A value equal to the stored one isn't saved
            // again.
            FocusSettings settings = container_.read(focusSettingsProvider);
            int* fields[4] = {&settings.focus, &settings.shortBreak, &settings.longBreak, &settings.cycles};
            if (*fields[i] == value)
                return;
            *fields[i] = value;
            runDetached(container_.readNotifier(focusSettingsProvider)->saveFocusSettings(settings),
                        [](std::exception_ptr) {});
        });
    }
    layout->addSpacing(32);
    soundSection_ = new AlarmSoundSection(container_, this);
    layout->addWidget(soundSection_);
    layout->addStretch(1);
    keepWhileAlive(this, container_.listen(focusSettingsProvider, [this](const auto&, const auto&) { refresh(); }));
    // openDurations creates the sheet without a parent, so texts and theme can't be looked up from
    // the window yet. The first fill waits for the event loop, when the sheet has been handed to
    // its window. Using the sheet as context cancels the call if it is deleted before then.
    QTimer::singleShot(0, this, [this, title] {
        if (const AppLocalizations* texts = panelTexts(this))
            title->setText(texts->focusDurationsHeading());
        styleLabel(title, appThemeOrLight(this).appBarTitle, appPaletteOf(this).title);
        refresh();
    });
}

void FocusDurationsSheet::refresh()
{
    const AppLocalizations* texts = panelTexts(this);
    if (!texts)
        return;
    const FocusSettings settings = container_.read(focusSettingsProvider);
    const int values[4] = {settings.focus, settings.shortBreak, settings.longBreak, settings.cycles};
    labels_[0]->setText(texts->focusStudyMinutes(values[0]));
    labels_[1]->setText(texts->focusShortBreakMinutes(values[1]));
    labels_[2]->setText(texts->focusLongBreakMinutes(values[2]));
    labels_[3]->setText(texts->focusLongBreakEvery(values[3]));
    for (int i = 0; i < 4; ++i) {
        // Without the blocker setValue would run the save handler. A stored study time of 120
        // would be cut to the slider's limit of 90 and saved as 90 just by opening the sheet.
        const QSignalBlocker blocker(sliders_[i]);
        sliders_[i]->setValue(values[i]);
    }
}

// --- Screen --------------------------------------------------------------------------------

FocusScreen::FocusScreen(ProviderContainer& container, std::optional<QString> subject, std::optional<QString> task,
                         std::function<void()> back, QWidget* parent)
    : TranslatedScreen(parent)
    , container_(container)
    , back_(std::move(back))
{
    setObjectName(QStringLiteral("focusScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    backButton_ = appBarBackButton(QStringLiteral("en"), this);
    connect(backButton_, &QToolButton::clicked, this, [this] {
        if (back_)
            back_();
    });
    title_ = new QLabel(this);
    // The app bar's own icon button (the Material "tune" glyph at 22 px in a 40 px target), named
    // for screen readers, rather than a text cog in the body font.
    durationsButton_ = appBarButton(QStringLiteral("tune"), QString(), this);
    durationsButton_->setObjectName(QStringLiteral("focusDurationsButton"));
    connect(durationsButton_, &QToolButton::clicked, this, [this] { openDurations(); });
    bar->addWidget(backButton_);
    bar->addWidget(title_, 1);
    bar->addWidget(durationsButton_);
    outer->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    columns_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    columns_->setContentsMargins(20, 8, 20, 24);
    columns_->setSpacing(24);
    // The callbacks below hold a guarded pointer. The stop action checks it, since the panel can
    // outlast the screen for a moment while widgets are being destroyed.
    QPointer<FocusScreen> self = this;
    ticker_ = new FocusTimerTicker(
        container_,
        [self](QWidget* context, QWidget* current, const FocusTimerState& state, const QDateTime& now) -> QWidget* {
            // The first call has no current widget and creates the panel; later calls update that
            // same one. The cast holds because this builder returns nothing but a FocusTimerPanel.
            auto* panel = current ? static_cast<FocusTimerPanel*>(current)
                                  : new FocusTimerPanel(
                                        self->container_,
                                        [self] {
                                            if (self)
                                                runDetached(self->stopFromScreen(), [](std::exception_ptr) {});
                                        },
                                        context);
            panel->show(state, now);
            return panel;
        },
        content);
    stats_ = new FocusStatsPanel(container_, content);
    columns_->addWidget(ticker_, 1, Qt::AlignTop);
    columns_->addWidget(stats_, 1, Qt::AlignTop);
    // The content widget was created without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    keepWhileAlive(this,
                   container_.listen(focusTimerProvider,
                                     [this](const std::optional<FocusTimerState>& previous,
                                            const FocusTimerState& next) { onTimerChange(previous, next); }));

    if (subject || task) {
        // After the first frame: the route's choice, only while nothing runs.
        QTimer::singleShot(0, this, [this, subject, task] {
            if (container_.read(focusTimerProvider).status == FocusStatus::idle)
                runDetached(container_.readNotifier(focusTimerProvider)->startFocusIfIdle(subject, task),
                            [](std::exception_ptr) {});
        });
    }
}

FocusTimerPanel* FocusScreen::timerPanel() const
{
    // The ticker's builder creates the panel, so it is looked up among the ticker's children. The
    // result is null until the builder has run, and callers have to check.
    return ticker_->findChild<FocusTimerPanel*>();
}

void FocusScreen::retranslate()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    const AppPalette& palette = appPaletteOf(this);
    title_->setText(texts->focusStudyTimer());
    styleLabel(title_, appThemeOrLight(this).appBarTitle, palette.title);
    backButton_->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).back);
    durationsButton_->setToolTip(texts->focusDurationsHeading());
    durationsButton_->setAccessibleName(texts->focusDurationsHeading());
    QPalette colours = backButton_->palette();
    colours.setColor(QPalette::ButtonText, palette.title);
    backButton_->setPalette(colours);
    durationsButton_->setPalette(colours);
    // Shows the current state at once in the new language, without waiting for the next tick.
    if (FocusTimerPanel* panel = timerPanel())
        panel->show(container_.read(focusTimerProvider), container_.read(appClockProvider)());
    stats_->refresh();
}

void FocusScreen::resizeEvent(QResizeEvent* event)
{
    TranslatedScreen::resizeEvent(event);
    arrange();
}

void FocusScreen::arrange()
{
    // The screen's own width decides, so narrowing the window stacks the columns again, with the
    // timer above the totals.
    const bool two = width() >= kFocusTwoColumnWidth;
    // The direction is set again just when it changes. opened_ lets the first call through even if
    // the width matches the initial value of twoColumns_.
    if (two == twoColumns_ && opened_)
        return;
    opened_ = true;
    twoColumns_ = two;
    columns_->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void FocusScreen::onTimerChange(const std::optional<FocusTimerState>& previous, const FocusTimerState& next)
{
    // The message belongs to the end of a running focus phase, so breaks, pauses and a first state
    // without a predecessor are passed over.
    if (!previous || previous->status != FocusStatus::running || previous->phase != FocusPhase::focus)
        return;
    // An end shows as a new completed count or a move to another phase. Pausing changes neither
    // and gives no message, while going from 1 to 2 completed counts even if the next state is a
    // focus phase again.
    if (next.completed == previous->completed && next.phase == FocusPhase::focus)
        return;
    // While an alarm is ringing the app already shows its own note about the ended phase, so a
    // second message is left out.
    if (container_.read(focusAlarmProvider).has_value())
        return;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    showAppMessage(&container_, this,
                   next.phase == FocusPhase::focus ? texts->focusSessionCompleted() : texts->focusWellDoneTakeBreak(),
                   4000);
}

QCoro::Task<> FocusScreen::stopFromScreen()
{
    QPointer<FocusScreen> self = this;
    ProviderContainer* scope = &container_;
    // State and time are taken before the timer is stopped, because afterwards the length and end
    // of this phase can no longer be read from it.
    const FocusTimerState state = scope->read(focusTimerProvider);
    const QDateTime now = scope->read(appClockProvider)();
    // A phase of 25 minutes with 10 remaining gives 15 minutes studied. Working from the remaining
    // time leaves paused stretches out.
    const std::chrono::milliseconds elapsed = state.length - remainingFocusTime(state, now);
    co_await scope->readNotifier(focusTimerProvider)->stopFocusTimer();
    // No message follows if the screen was closed during the await, if this was a break, or if
    // less than a minute was studied: 59 s stays silent, 60 s is reported.
    if (!self || state.phase != FocusPhase::focus || elapsed < std::chrono::seconds(60))
        co_return;
    const AppLocalizations* texts = findAppTexts(self);
    if (!texts)
        co_return;
    showAppMessage(scope, self, texts->focusSessionSaved(formatFocusDuration(*texts, elapsed)), 4000);
}

void FocusScreen::openDurations()
{
    // The sheet opens over the top-level window, so it isn't confined to this screen's own area.
    QWidget* window = this->window();
    auto* sheet = new FocusDurationsSheet(container_);
    ModalBottomSheet::open(window, sheet);
}

} // namespace brivane
