#pragma once

// Small helpers shared by the drawings: colours from ARGB values, blends, pens, and the seeded
// generator behind every random-looking picture (alpha replacement is withAlpha of the palette).

#include "app/ui/theme/app_palette.h"

#include <QColor>
#include <QPen>

#include <cstdint>
#include <random>

namespace brivane::art {

inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The colour `t` of the way from a to b, channel by channel.
inline QColor blend(const QColor& a, const QColor& b, double t)
{
    return lerpColor(a, b, t);
}

inline QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap,
                      Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(color, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(4);
    return pen;
}

inline QPen roundPen(const QColor& color, double width)
{
    return strokePen(color, width, Qt::RoundCap, Qt::RoundJoin);
}

// A fixed-seed generator of doubles in [0, 1): the Mersenne Twister of the standard library
// (whose sequence the standard fixes), 53 bits per double from two draws.
class SeededRandom {
public:
    explicit SeededRandom(std::int64_t seed)
        : m_engine(std::uint32_t(seed))
    {
    }
    double nextDouble()
    {
        const std::uint64_t a = m_engine() >> 5, b = m_engine() >> 6;
        return double(a * 67108864ull + b) / 9007199254740992.0;
    }

private:
    std::mt19937 m_engine;
};

} // namespace brivane::art
