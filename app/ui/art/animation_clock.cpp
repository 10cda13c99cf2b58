/*
 * Maps elapsed clock time to a value from 0 to 1 and holds the process-wide switch for reduced
 * motion. A controller stores a mode, a start time and a start value, and each read computes the
 * result afresh, so it needs no timer and skipped reads lose nothing. repeat(), repeatReverse()
 * and stop() take the current value as the new start, which avoids a jump.
 */
#include "app/ui/art/animation_clock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brivane {

namespace {

std::optional<bool>& forcedFlag()
{
    static std::optional<bool> flag;
    return flag;
}

bool environmentFlag()
{
    // Read once, on first use; later changes to the variable have no effect.
    static const bool value = [] {
        const QString text = qEnvironmentVariable("BRIVANE_REDUCE_MOTION").trimmed().toLower();
        return text == "1" || text == "true" || text == "yes" || text == "on";
    }();
    return value;
}

} // namespace

AnimationClock systemAnimationClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // Copies of the returned function share one timer, so they agree on the time.
    return [timer] { return timer->elapsed(); };
}

bool animationsDisabled()
{
    const std::optional<bool>& forced = forcedFlag();
    // A forced false also wins over the environment.
    return forced ? *forced : environmentFlag();
}

void setAnimationsDisabled(std::optional<bool> disabled)
{
    forcedFlag() = disabled;
    emit ReducedMotion::instance().changed();
}

ReducedMotion& ReducedMotion::instance()
{
    static ReducedMotion* instance = new ReducedMotion; // lives for the process
    return *instance;
}

AnimationController::AnimationController(AnimationClock clock, qint64 durationMs)
    : m_clock(std::move(clock))
    , m_duration(std::max<qint64>(1, durationMs))
{
}

void AnimationController::forward(double from)
{
    m_from = std::clamp(from, 0.0, 1.0);
    m_start = m_clock();
    m_mode = Mode::once;
    m_hasRun = true;
}

void AnimationController::repeat()
{
    // Read before m_start and m_mode change, since value() depends on both.
    m_from = value();
    m_start = m_clock();
    m_mode = Mode::loop;
    m_hasRun = true;
}

void AnimationController::repeatReverse()
{
    m_from = value();
    m_start = m_clock();
    m_mode = Mode::pulse;
    m_hasRun = true;
}

void AnimationController::stop()
{
    m_from = value();
    m_mode = Mode::still;
}

void AnimationController::setValue(double value)
{
    m_from = std::clamp(value, 0.0, 1.0);
    m_mode = Mode::still;
}

double AnimationController::value() const
{
    return valueAt(m_clock());
}

double AnimationController::valueAt(qint64 now) const
{
    // A clock reading before m_start counts as no progress. With a duration of 1400 ms, 350 ms
    // after the start gives 0.25.
    const double progress = double(std::max<qint64>(0, now - m_start)) / double(m_duration);
    switch (m_mode) {
    case Mode::still:
        return m_from;
    case Mode::once:
        return std::min(1.0, m_from + progress);
    case Mode::loop: {
        const double v = m_from + progress;
        return v - std::floor(v);
    }
    case Mode::pulse: {
        // Position on a forth-and-back line of length 2: up over 0..1, down over 1..2.
        const double v = std::fmod(m_from + progress, 2.0);
        // From 0.4 with progress 1 the position is 1.4, so the value is 0.6 on the way down.
        return v <= 1 ? v : 2 - v;
    }
    }
    return m_from;
}

bool AnimationController::isAnimating() const
{
    switch (m_mode) {
    case Mode::still:
        return false;
    case Mode::once:
        return valueAt(m_clock()) < 1;
    case Mode::loop:
    case Mode::pulse:
        return true;
    }
    return false;
}

} // namespace brivane
