#pragma once

// Thin views that place the decorations on screen at their usual sizes. Each holds its painter
// in a PainterView, so changing an input repaints only when the painter's test says so.

#include "app/ui/art/art_painter.h"

#include <QColor>

#include <cstdint>

namespace brivane {

// Width given, height width x 60 / 64.
class SproutMark : public PainterView {
public:
    SproutMark(QColor color, double width, QWidget* parent = nullptr);
    void setColor(QColor color);
};

// Full width, given height.
class WaveBand : public PainterView {
public:
    WaveBand(QColor upper, QColor lower, int height, QWidget* parent = nullptr);
};

// 34 x 34.
class StrokesMark : public PainterView {
public:
    explicit StrokesMark(QColor color, QWidget* parent = nullptr);
};

// A square of the given side.
class SparkleMark : public PainterView {
public:
    SparkleMark(QColor color, int side, QWidget* parent = nullptr);
};

// 38 x 38.
class SparklesMark : public PainterView {
public:
    explicit SparklesMark(QWidget* parent = nullptr);
};

// A square of the given side.
class HeartMark : public PainterView {
public:
    HeartMark(QColor color, int side, QWidget* parent = nullptr);
};

// Full width, 40 high.
class WaveformStrip : public PainterView {
public:
    WaveformStrip(std::int64_t seed, QColor played, QColor remaining, QWidget* parent = nullptr);
    void setProgress(double progress);
    double progressValue() const { return m_progress; }

private:
    void rebuild();

    std::int64_t m_seed;
    double m_progress = 0;
    QColor m_played, m_remaining;
};

} // namespace brivane
