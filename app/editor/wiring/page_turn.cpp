#include "app/editor/wiring/page_turn.h"

#include "app/ink/canvas/viewport_navigation.h"
#include "app/ui/art/easing.h"

#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace brivane {

namespace {

// Neighbouring pages are drawn this far beyond the current page's edge.
constexpr double kPageGap = 24;

} // namespace

int stepPageTarget(int current, int delta, int pageCount)
{
    if (pageCount <= 0)
        return current;
    const qint64 target = qint64(current) + delta;
    return int(std::clamp<qint64>(target, 0, pageCount - 1));
}

double pageTurnThreshold(double viewHeight)
{
    return std::clamp(viewHeight / 7, 64.0, 160.0);
}

double pageTurnTarget(const InkViewport& viewport, QSizeF neighbourSize, bool forward)
{
    // The neighbour as the current page of this very view: its scale and where its top lands.
    InkViewport shown;
    shown.viewSize = viewport.viewSize;
    shown.bottomInset = viewport.bottomInset;
    shown.zoom = viewport.zoom;
    shown.pageSize = neighbourSize.width() > 0 && neighbourSize.height() > 0 ? neighbourSize : viewport.pageSize;
    const double far = std::numeric_limits<double>::infinity();
    const double top = shown.clampPanOffset(QPointF(0, forward ? far : -far)).y();
    const double neighbourHeight = shown.pageSize.height() * shown.viewScale();
    const double currentHeight = viewport.pageSize.height() * viewport.viewScale();
    if (forward)
        return top - viewport.pan.y() - currentHeight - kPageGap;
    return top + neighbourHeight + kPageGap - viewport.pan.y();
}

PageTurnSettler::PageTurnSettler(InkViewport* viewport, QObject* parent)
    : QObject(parent)
    , viewport_(viewport)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(kEaseOutCubic.easingCurve());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (running_)
            setViewportOverscroll(*viewport_, value.toDouble()); // notifies only on a change
    });
    connect(animation_, &QAbstractAnimation::finished, this, [this] { finish(); });
}

PageTurnSettler::~PageTurnSettler()
{
    cancel();
}

void PageTurnSettler::settleIfNeeded(std::function<std::optional<QSizeF>(bool forward)> neighbour,
                                     std::function<void(bool forward)> turn)
{
    if (running_ || !viewport_ || viewport_->interacting)
        return;
    const double overscroll = viewport_->pageTurnOffset;
    if (overscroll == 0 || !std::isfinite(overscroll))
        return;
    const bool forward = overscroll < 0; // pushed up past the bottom edge: the next page
    const std::optional<QSizeF> next = neighbour ? neighbour(forward) : std::nullopt;
    turning_ = next && std::abs(overscroll) >= pageTurnThreshold(viewport_->viewSize.height());
    forward_ = forward;
    turn_ = std::move(turn);
    goal_ = turning_ ? pageTurnTarget(*viewport_, *next, forward) : 0.0;
    running_ = true; // before the flag's notification, which reaches the caller's listener again
    ++generation_;
    animation_->stop();
    animation_->setStartValue(overscroll);
    animation_->setEndValue(goal_);
    setViewportInteracting(*viewport_, true);
    if (running_)
        animation_->start();
}

void PageTurnSettler::finish()
{
    if (!running_)
        return;
    running_ = false;
    setViewportOverscroll(*viewport_, goal_); // exactly, so no sliver of overscroll is left to settle
    if (!turning_) {
        setViewportInteracting(*viewport_, false);
        return;
    }
    const int generation = generation_;
    if (auto turn = std::exchange(turn_, {}))
        turn(forward_);
    // The new page takes its place at its edge when it is first laid out; only then may the
    // flag's notification (with no overscroll left) reach the listeners.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_)
            setViewportInteracting(*viewport_, false);
    });
}

void PageTurnSettler::cancel()
{
    ++generation_;
    running_ = false;
    turn_ = {};
    animation_->stop(); // stopping early emits no finished()
}

} // namespace brivane
