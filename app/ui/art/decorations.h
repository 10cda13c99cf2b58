#pragma once

// The small vector decorations: sprout, wave band, three strokes, sparkle(s), heart, dashed
// tile border and the waveform strip. Each painter draws only from its inputs and fixed
// constants, scaled from its design canvas to the size it is given; the repaint tests compare
// the inputs listed beside each class.

#include "app/ui/art/art_painter.h"

#include <QPainterPath>
#include <QPointF>

#include <cstdint>

namespace brivane {

// The four-point star with long concave points shared by the sparkle drawings.
QPainterPath starPath(QPointF centre, double radius);
// A leaf from base to tip, widest (halfWidth each side) a little before its middle.
QPainterPath leafPath(QPointF base, QPointF tip, double halfWidth);

// Design canvas 64 x 60; the line is `strokeWidth` logical pixels wide at every size.
// Repaints when: colour.
class SproutMarkPainter : public Painter<SproutMarkPainter> {
public:
    explicit SproutMarkPainter(QColor color, double strokeWidth = 1.4)
        : m_color(color)
        , m_strokeWidth(strokeWidth)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const SproutMarkPainter& old) const { return differs(m_color, old.m_color); }
    // The view's height for a given width (the design canvas ratio).
    static double heightForWidth(double width) { return width * 60.0 / 64.0; }

private:
    QColor m_color;
    double m_strokeWidth;
};

// Repaints when: upper colour, lower colour.
class WaveBandPainter : public Painter<WaveBandPainter> {
public:
    WaveBandPainter(QColor upper, QColor lower)
        : m_upper(upper)
        , m_lower(lower)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const WaveBandPainter& old) const
    {
        return differs(m_upper, old.m_upper) || differs(m_lower, old.m_lower);
    }

private:
    QColor m_upper, m_lower;
};

// Three short strokes, design canvas 30 x 30. Repaints when: colour.
class StrokesMarkPainter : public Painter<StrokesMarkPainter> {
public:
    explicit StrokesMarkPainter(QColor color)
        : m_color(color)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const StrokesMarkPainter& old) const { return differs(m_color, old.m_color); }

private:
    QColor m_color;
};

// One outlined star. Repaints when: colour.
class SparkleMarkPainter : public Painter<SparkleMarkPainter> {
public:
    explicit SparkleMarkPainter(QColor color)
        : m_color(color)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const SparkleMarkPainter& old) const { return differs(m_color, old.m_color); }

private:
    QColor m_color;
};

// Three filled stars in fixed colours. Never asks to repaint.
class SparklesMarkPainter : public Painter<SparklesMarkPainter> {
public:
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const SparklesMarkPainter&) const { return false; }
};

// An outlined heart. Repaints when: colour.
class HeartMarkPainter : public Painter<HeartMarkPainter> {
public:
    explicit HeartMarkPainter(QColor color)
        : m_color(color)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const HeartMarkPainter& old) const { return differs(m_color, old.m_color); }

private:
    QColor m_color;
};

// A dashed rounded outline just inside the area. Repaints when: colour (the geometry inputs
// are the same at every use).
class DashedBorderPainter : public Painter<DashedBorderPainter> {
public:
    explicit DashedBorderPainter(QColor color, double radius = 14, double dash = 6, double gap = 5,
                                 double strokeWidth = 1.3)
        : m_color(color)
        , m_radius(radius)
        , m_dash(dash)
        , m_gap(gap)
        , m_strokeWidth(strokeWidth)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const DashedBorderPainter& old) const { return differs(m_color, old.m_color); }

private:
    QColor m_color;
    double m_radius, m_dash, m_gap, m_strokeWidth;
};

// The dashes of every contour of `outline`: pieces `dash` long, `gap` apart, from each
// contour's start; the last piece may be shorter.
QPainterPath dashedPath(const QPainterPath& outline, double dash, double gap);

// A strip of bars that stands for a recording: the pattern comes from the seed, bars up to
// `progress` (0 to 1) in the played colour. Repaints when: seed, progress (NaN always),
// played colour, remaining colour.
class WaveformBarsPainter : public Painter<WaveformBarsPainter> {
public:
    WaveformBarsPainter(std::int64_t seed, double progress, QColor played, QColor remaining)
        : m_seed(seed)
        , m_progress(progress)
        , m_played(played)
        , m_remaining(remaining)
    {
    }
    void paint(QPainter& painter, QSizeF size) const override;
    bool shouldRepaint(const WaveformBarsPainter& old) const
    {
        return m_seed != old.m_seed || differs(m_progress, old.m_progress) || differs(m_played, old.m_played) ||
            differs(m_remaining, old.m_remaining);
    }

private:
    std::int64_t m_seed;
    double m_progress;
    QColor m_played, m_remaining;
};

} // namespace brivane
