#pragma once

// A Gaussian blur of our own for the painted scenes: three box blurs in a row approximate a
// Gaussian of the given sigma closely enough for soft clouds and shadows.

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdint>

namespace brivane {

// Widths (odd) of the three boxes whose succession approximates a Gaussian of `sigma` pixels.
std::array<int, 3> gaussianBoxSizes(double sigma);

// The rounded mean of `width` channel values from their sum, (sum + width / 2) / width, by a
// multiplication: a division per channel and pixel was half of a scene's painting. Exact for
// every sum a box of up to 1023 values can reach.
class BoxMean {
public:
    explicit BoxMean(int width)
        : half_(std::uint32_t(width / 2))
        , inverse_((std::uint64_t(1) << 32) / std::uint64_t(width) + 1)
    {
    }
    std::uint8_t operator()(int sum) const
    {
        return std::uint8_t((std::uint64_t(std::uint32_t(sum) + half_) * inverse_) >> 32);
    }

private:
    std::uint32_t half_;
    std::uint64_t inverse_;
};

// Blurs the image in place; it is converted to premultiplied ARGB first when it is not.
// Pixels outside the image count as transparent. sigma <= 0 leaves it unchanged.
void gaussianBlur(QImage& image, double sigma);

// Fills `path` with `brush` in the painter's current coordinates and blurs the result with a
// Gaussian of `sigma` in those coordinates (scaled with the painter's transform), as a soft
// shape: the shape is drawn into an image of its own, blurred, and composited.
void fillBlurred(QPainter& painter, const QPainterPath& path, const QBrush& brush, double sigma);

} // namespace brivane
