/*
 * Each view fixes its size rules in the constructor and hands a ready painter to PainterView.
 * Inputs are not edited inside a painter: a new colour or progress value builds a new one, which
 * replaces the old through setPainter.
 */
#include "app/ui/art/decoration_views.h"

#include "app/ui/art/decorations.h"

#include <cmath>

namespace brivane {

SproutMark::SproutMark(QColor color, double width, QWidget* parent)
    : PainterView(parent)
{
    // Both sides are rounded to whole pixels separately: a width of 34 gives 31.875, so the view
    // is 34 x 32.
    setFixedSize(int(std::lround(width)), int(std::lround(SproutMarkPainter::heightForWidth(width))));
    setColor(color);
}

void SproutMark::setColor(QColor color)
{
    setPainter(std::make_shared<SproutMarkPainter>(color));
}

WaveBand::WaveBand(QColor upper, QColor lower, int height, QWidget* parent)
    : PainterView(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    setPainter(std::make_shared<WaveBandPainter>(upper, lower));
}

StrokesMark::StrokesMark(QColor color, QWidget* parent)
    : PainterView(parent)
{
    setFixedSize(34, 34);
    setPainter(std::make_shared<StrokesMarkPainter>(color));
}

SparkleMark::SparkleMark(QColor color, int side, QWidget* parent)
    : PainterView(parent)
{
    setFixedSize(side, side);
    setPainter(std::make_shared<SparkleMarkPainter>(color));
}

SparklesMark::SparklesMark(QWidget* parent)
    : PainterView(parent)
{
    setFixedSize(38, 38);
    setPainter(std::make_shared<SparklesMarkPainter>());
}

HeartMark::HeartMark(QColor color, int side, QWidget* parent)
    : PainterView(parent)
{
    setFixedSize(side, side);
    setPainter(std::make_shared<HeartMarkPainter>(color));
}

WaveformStrip::WaveformStrip(std::int64_t seed, QColor played, QColor remaining, QWidget* parent)
    : PainterView(parent)
    , m_seed(seed)
    , m_played(played)
    , m_remaining(remaining)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
    // m_progress already has its initial 0 here, so the strip has a painter before the first
    // setProgress.
    rebuild();
}

void WaveformStrip::setProgress(double progress)
{
    // The value is stored without clamping; the painter only compares bar positions with it, so 1
    // or more marks every bar as played.
    m_progress = progress;
    rebuild();
}

void WaveformStrip::rebuild()
{
    setPainter(std::make_shared<WaveformBarsPainter>(m_seed, m_progress, m_played, m_remaining));
}

} // namespace brivane
