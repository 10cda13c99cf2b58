/*
 * Turns clock time into page angles for the two book widgets and into opacity for a pulsing dot.
 * The books' frame timer only triggers repaints; the angles are computed at paint time from the
 * controller's value, so a late frame skips ahead instead of slowing the motion. play() starts the
 * controller and the timer together, and advance() notices the end of the run and calls
 * runFinished(), where the mark may schedule its next play(). A change of the reduced motion flag
 * reaches each widget through a signal.
 */
#include "app/ui/art/animated_marks.h"

#include "app/ui/art/brand_painters.h"
#include "app/ui/art/frame_ticker.h"
#include "app/ui/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace brivane {

namespace {

constexpr int kFrameMs = 16;

} // namespace

BrandBookWidget::BrandBookWidget(int size, AnimationClock clock, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_controller(std::move(clock), kRunMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, &BrandBookWidget::advance);
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, &BrandBookWidget::reducedMotionChanged);
}

void BrandBookWidget::play()
{
    if (animationsDisabled())
        return;
    m_controller.forward(0);
    m_running = true;
    m_frames.start();
    update();
}

void BrandBookWidget::advance()
{
    update();
    if (m_running && !m_controller.isAnimating()) {
        // Cleared before runFinished() so that a run ends only once: later calls of advance()
        // repaint but don't finish it again.
        m_running = false;
        m_frames.stop();
        runFinished();
    }
}

void BrandBookWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the widget again after a run doesn't replay it. While animations are off, play()
    // returns before forward(), so hasRun() stays false and a later showing can still start the
    // first run.
    if (!hasRun())
        play();
}

void BrandBookWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        play();
}

void BrandBookWidget::reducedMotionChanged()
{
    // Turning animations back on starts nothing here; the next play() does.
    if (!animationsDisabled() || !m_running)
        return;
    // A run in progress stops with the book at rest.
    m_controller.setValue(0);
    m_running = false;
    m_frames.stop();
    update();
}

AnimatedBrandBadge::AnimatedBrandBadge(int size, AnimationClock clock, QWidget* parent)
    : BrandBookWidget(size, std::move(clock), parent)
{
}

std::vector<double> AnimatedBrandBadge::pageAngles() const
{
    return badgePageAngles(animationValue());
}

void AnimatedBrandBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BrandBadgePainter(pageAngles()).paint(p, QSizeF(size()));
}

AnimatedBrandMark::AnimatedBrandMark(int size, QColor lineColor, QColor fillColor, std::optional<int> pauseMs,
                                     AnimationClock clock, QWidget* parent)
    : BrandBookWidget(size, std::move(clock), parent)
    , m_line(lineColor)
    , m_fill(fillColor)
    , m_pause(pauseMs)
{
    m_replay.setSingleShot(true);
    connect(&m_replay, &QTimer::timeout, this, &AnimatedBrandMark::play);
}

std::vector<double> AnimatedBrandMark::pageAngles() const
{
    return markPageAngles(animationValue());
}

void AnimatedBrandMark::play()
{
    // A click during the pause drops the pending replay, which would otherwise restart the new run
    // partway.
    m_replay.stop();
    BrandBookWidget::play();
}

void AnimatedBrandMark::showEvent(QShowEvent* event)
{
    // Goes straight to QWidget, because the base version would call play() on its own condition
    // first.
    QWidget::showEvent(event);
    if (!hasRun() && !m_replay.isActive())
        play();
}

void AnimatedBrandMark::runFinished()
{
    // Tests that a pause was given, so 0 ms still counts as one. A run that ends while hidden
    // schedules nothing.
    if (m_pause && isVisible())
        m_replay.start(*m_pause);
}

void AnimatedBrandMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BrandMarkPainter(m_line, m_fill, pageAngles()).paint(p, QSizeF(size()));
}

PulsingDot::PulsingDot(bool paused, double diameter, AnimationClock clock, QWidget* parent)
    : QWidget(parent)
    , m_paused(paused)
    , m_diameter(diameter)
    , m_controller(std::move(clock), kPulseMs)
    , m_frames(new FrameTicker(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, &PulsingDot::refresh);
    refresh();
}

QSize PulsingDot::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return QSize(side, side);
}

void PulsingDot::setPaused(bool paused)
{
    m_paused = paused;
    refresh();
}

bool PulsingDot::isRepainting() const
{
    return m_frames->isTicking();
}

void PulsingDot::refresh()
{
    if (!m_paused && !animationsDisabled()) {
        // repeatReverse() heads upwards from the current value, so calling it on a running pulse
        // would turn a falling one round, for example at 0.4.
        if (!m_controller.isAnimating())
            m_controller.repeatReverse();
    } else {
        m_controller.stop();
    }
    // The pulse follows the clock; frames are drawn only while the dot is on screen (the status
    // bar's exists while nothing records).
    m_frames->setWanted(m_controller.isAnimating());
    update();
}

double PulsingDot::opacity() const
{
    // Value 0 gives opacity 1, 0.5 gives 0.675 and 1 gives 0.35.
    return 1.0 + (0.35 - 1.0) * m_controller.value();
}

QColor PulsingDot::dotColor() const
{
    return m_paused ? appPaletteOf(this).controlMuted : QColor::fromRgba(kRecordingColor);
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    const QRectF circle((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter);
    p.drawEllipse(circle);
}

} // namespace brivane
