#pragma once

// Time for the animated drawings. Widgets never read the system clock themselves: they take an
// AnimationClock, so a test or the benchmark can put any moment on screen. An
// AnimationController turns that time into a value from 0 to 1 the way the drawings need it
// (one run forward, a loop, a forth-and-back pulse, or a fixed value).
//
// Reduced motion: Linux has no portable desktop setting for it, so the app reads the
// environment variable BRIVANE_REDUCE_MOTION ("1", "true", "yes" or "on" turn it on; anything
// else, or nothing, leaves animations on). setAnimationsDisabled overrides that for the process
// (tests, or a future settings switch) and tells every animated widget through
// ReducedMotion::instance().

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace brivane {

// Milliseconds on a monotonic time line of the clock's own choosing.
using AnimationClock = std::function<qint64()>;

// The process's monotonic clock.
AnimationClock systemAnimationClock();

// True when animations must stand still.
bool animationsDisabled();
// Forces the flag on or off; nullopt goes back to the environment variable.
void setAnimationsDisabled(std::optional<bool> disabled);

// Signals when the flag may have changed, so animated widgets re-check it.
class ReducedMotion : public QObject {
    Q_OBJECT
public:
    static ReducedMotion& instance();
signals:
    void changed();
};

// An animation value over a clock. Not running, it holds a fixed value (0 at first).
class AnimationController {
public:
    AnimationController(AnimationClock clock, qint64 durationMs);

    // Runs once from `from` up to 1 and holds 1 there.
    void forward(double from = 0);
    // Loops from the current value to 1, jumping back to 0, endlessly.
    void repeat();
    // Runs forth to 1 and back to 0, endlessly, starting from the current value upwards.
    void repeatReverse();
    // Holds the current value.
    void stop();
    // Holds `value` (clamped to 0..1).
    void setValue(double value);

    double value() const;
    // Running and not yet at the end of a single run.
    bool isAnimating() const;
    // Whether it was ever started.
    bool hasRun() const { return m_hasRun; }
    qint64 durationMs() const { return m_duration; }
    qint64 now() const { return m_clock(); }

private:
    enum class Mode { still, once, loop, pulse };
    double valueAt(qint64 now) const;

    AnimationClock m_clock;
    qint64 m_duration;
    Mode m_mode = Mode::still;
    qint64 m_start = 0;
    double m_from = 0;
    bool m_hasRun = false;
};

} // namespace brivane
