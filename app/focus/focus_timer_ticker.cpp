#include "app/focus/focus_timer_ticker.h"

#include "app/base/app_clock.h"
#include "app/base/error_reporting.h"
#include "app/focus/focus_timer_controller.h"
#include "platform/async/task_chain.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace brivane {

namespace {

// Ticks fall this long after the remaining time passes a whole second, so that a countdown
// rounded to whole seconds has already moved on when the content is built again.
constexpr int kTickLagMs = 20;
constexpr int kTickPeriodMs = 1000;

// The part of the remaining time below its whole second, kept in 0..999 also when the end has
// passed already (a build before the controller caught up), plus the lag: 20..1019 ms.
int firstTickDelayMs(const QDateTime& end, const QDateTime& now)
{
    const qint64 remainingMs = now.msecsTo(end);
    qint64 offset = remainingMs % kTickPeriodMs;
    if (offset < 0)
        offset += kTickPeriodMs;
    return int(offset) + kTickLagMs;
}

} // namespace

FocusTimerTicker::FocusTimerTicker(ProviderContainer& container, Builder builder, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , builder_(std::move(builder))
    , reporter_(container.read(errorReporterProvider))
    , tickTimer_(new QTimer(this))
{
    tickTimer_->setObjectName(QStringLiteral("focusTickTimer"));
    // A coarse timer may fire a twentieth of its interval early, which would land a tick before
    // the countdown changed.
    tickTimer_->setTimerType(Qt::PreciseTimer);
    connect(tickTimer_, &QTimer::timeout, this, [this] { onTick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    timerWatch_ = container_.listen(focusTimerProvider, [this](const auto&, const auto&) { build(); });
    startFocusTimerTicker(*this);
    build();
}

FocusTimerTicker::~FocusTimerTicker()
{
    QObject::disconnect(lifecycle_);
    tickTimer_->stop();
}

FocusTimerTicker::Ticking FocusTimerTicker::ticking() const
{
    if (!tickTimer_->isActive())
        return Ticking::no;
    return tickTimer_->isSingleShot() ? Ticking::waitingForFirstTick : Ticking::everySecond;
}

QCoro::Task<> FocusTimerTicker::reconcileFocusTimerOnResume()
{
    const StillShown shown(this);
    const std::shared_ptr<FocusTimerController> controller = container_.readNotifier(focusTimerProvider);
    auto catchingUp = controller->catchUpFocusTimer();
    co_await std::move(catchingUp);
    if (shown)
        build();
}

void FocusTimerTicker::build()
{
    // A build can cause another one (the builder acts on the timer, whose change is heard at
    // once); that one runs after the current build instead of inside it.
    if (building_) {
        buildAgain_ = true;
        return;
    }
    building_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{building_};
    do {
        buildAgain_ = false;
        buildOnce();
    } while (buildAgain_);
}

void FocusTimerTicker::buildOnce()
{
    const FocusTimerState state = container_.read(focusTimerProvider);
    scheduleFocusTicks(state);
    const QDateTime at = now();
    QWidget* previous = content_;
    QWidget* next = builder_ ? builder_(this, previous, state, at) : nullptr;
    if (next == previous)
        return;
    if (previous) {
        layout()->removeWidget(previous);
        previous->hide();
        // Not at once: the build may have started from a signal of the old content.
        previous->deleteLater();
    }
    content_ = next;
    if (next)
        layout()->addWidget(next);
}

void FocusTimerTicker::scheduleFocusTicks(const FocusTimerState& state)
{
    std::optional<QDateTime> end;
    if (state.status == FocusStatus::running)
        end = state.endsAt;
    // The same phase (or still nothing running): a schedule that runs goes on untouched.
    if (end == tickingEnd_)
        return;
    tickTimer_->stop();
    tickingEnd_ = end;
    if (!end)
        return;
    tickTimer_->setSingleShot(true);
    tickTimer_->start(firstTickDelayMs(*end, now()));
}

void FocusTimerTicker::onTick()
{
    // The first tick: one every second from now on. The periodic timer starts before the
    // refresh, so that a refresh answered at once which moves to a new phase can replace it.
    if (tickTimer_->isSingleShot()) {
        tickTimer_->setSingleShot(false);
        tickTimer_->start(kTickPeriodMs);
    }
    startRefresh();
}

void FocusTimerTicker::startRefresh()
{
    if (!timerWatch_.active())
        return;
    runDetached(reconcileFocusTimerOnResume(), [reporter = reporter_](std::exception_ptr error) {
        reporter->reportError(std::move(error), QString(), QStringLiteral("focus_timer_refresh"));
    });
}

void FocusTimerTicker::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        startRefresh();
}

QDateTime FocusTimerTicker::now() const
{
    return container_.read(appClockProvider)();
}

void startFocusTimerTicker(FocusTimerTicker& ticker)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app && !ticker.lifecycle_) {
        FocusTimerTicker* self = &ticker;
        ticker.lifecycle_ =
            QObject::connect(app, &QGuiApplication::applicationStateChanged, self,
                             [self](Qt::ApplicationState state) { self->onApplicationStateChanged(state); });
    }
    ticker.startRefresh();
}

} // namespace brivane
