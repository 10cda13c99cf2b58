#pragma once

// The moving accents: AnimatedBrandBadge (the badge whose book turns three pages when shown or
// tapped), AnimatedBrandMark (the two-colour mark, turning two pages, optionally again after a
// pause) and PulsingDot (the recording indicator). Each takes its time from an AnimationClock
// and stands still while animationsDisabled() is true.

#include "app/ui/art/animation_clock.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

namespace brivane {

class FrameTicker;

// Shared by the two book widgets: a 1.4 s run, ticked by a frame timer while it moves.
class BrandBookWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRunMs = 1400;

    // Starts a run from the book at rest, unless reduced motion is on.
    virtual void play();
    // Re-reads the clock: repaints and, when a run has just ended, finishes it.
    void advance();
    double animationValue() const { return m_controller.value(); }
    bool isAnimating() const { return m_controller.isAnimating(); }
    virtual std::vector<double> pageAngles() const = 0;
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    BrandBookWidget(int size, AnimationClock clock, QWidget* parent);
    virtual void runFinished() { }
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hasRun() const { return m_controller.hasRun(); }

private:
    void reducedMotionChanged();

    int m_size;
    AnimationController m_controller;
    QTimer m_frames;
    bool m_running = false;
};

class AnimatedBrandBadge : public BrandBookWidget {
    Q_OBJECT
public:
    explicit AnimatedBrandBadge(int size, AnimationClock clock = systemAnimationClock(), QWidget* parent = nullptr);
    std::vector<double> pageAngles() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AnimatedBrandMark : public BrandBookWidget {
    Q_OBJECT
public:
    // Without a pause the mark plays once per showing (and per tap).
    AnimatedBrandMark(int size, QColor lineColor, QColor fillColor, std::optional<int> pauseMs = std::nullopt,
                      AnimationClock clock = systemAnimationClock(), QWidget* parent = nullptr);
    std::vector<double> pageAngles() const override;
    void play() override;
    bool replayPending() const { return m_replay.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void runFinished() override;

private:
    QColor m_line, m_fill;
    std::optional<int> m_pause;
    QTimer m_replay;
};

// A filled circle whose opacity pulses from 1 to 0.35 and back every 900 ms while not paused;
// red while recording, a muted theme colour while paused.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPulseMs = 900;
    static constexpr QRgb kRecordingColor = 0xFFE5484D;

    PulsingDot(bool paused, double diameter, AnimationClock clock = systemAnimationClock(), QWidget* parent = nullptr);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    double opacity() const;
    QColor dotColor() const;
    bool isAnimating() const { return m_controller.isAnimating(); }
    // Whether frames are being drawn: only while the dot pulses and is on screen.
    bool isRepainting() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    bool m_paused;
    double m_diameter;
    AnimationController m_controller;
    FrameTicker* m_frames;
};

} // namespace brivane
