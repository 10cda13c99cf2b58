#include "app/ui/art/blur.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brivane {

namespace {

// One box pass along rows (step 4 bytes) or columns (step = bytes per line), transparent
// beyond the edges: each output is the mean of the 2r + 1 inputs around it.
void boxPass(const std::uint8_t* src, std::uint8_t* dst, int lines, int length, std::ptrdiff_t lineStep,
             std::ptrdiff_t pixelStep, int r)
{
    const int width = 2 * r + 1;
    const BoxMean mean(width);
    for (int line = 0; line < lines; ++line) {
        const std::uint8_t* in = src + line * lineStep;
        std::uint8_t* out = dst + line * lineStep;
        int sum[4] = {0, 0, 0, 0};
        // Window over [i - r, i + r]; start with [-r, r] clipped to the line.
        for (int k = 0; k <= std::min(r, length - 1); ++k)
            for (int c = 0; c < 4; ++c)
                sum[c] += in[k * pixelStep + c];
        for (int i = 0; i < length; ++i) {
            for (int c = 0; c < 4; ++c)
                out[i * pixelStep + c] = mean(sum[c]);
            const int enter = i + r + 1, leave = i - r;
            if (enter < length)
                for (int c = 0; c < 4; ++c)
                    sum[c] += in[enter * pixelStep + c];
            if (leave >= 0)
                for (int c = 0; c < 4; ++c)
                    sum[c] -= in[leave * pixelStep + c];
        }
    }
}

// Device sigma from which fillBlurred works at half the resolution.
constexpr double kHalfResolutionSigma = 3;

} // namespace

std::array<int, 3> gaussianBoxSizes(double sigma)
{
    const double n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

void gaussianBlur(QImage& image, double sigma)
{
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const std::ptrdiff_t bpl = image.bytesPerLine();
    std::vector<std::uint8_t> scratch(std::size_t(bpl) * h);
    std::uint8_t* data = image.bits();
    for (const int size : gaussianBoxSizes(sigma)) {
        const int r = (size - 1) / 2;
        if (r <= 0)
            continue;
        boxPass(data, scratch.data(), h, w, bpl, 4, r);
        boxPass(scratch.data(), data, w, h, 4, bpl, r);
    }
}

void fillBlurred(QPainter& painter, const QPainterPath& path, const QBrush& brush, double sigma)
{
    const QTransform transform = painter.combinedTransform();
    const double scale = std::sqrt(std::abs(transform.determinant()));
    const double deviceSigma = sigma * scale;
    if (!(deviceSigma > 0.05)) {
        painter.fillPath(path, brush);
        return;
    }
    const int margin = int(std::ceil(3 * deviceSigma)) + 1;
    QRect area = transform.map(path).boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (QPaintDevice* device = painter.device()) {
        const QRect deviceArea(0, 0, device->width(), device->height());
        area &= deviceArea.adjusted(-margin, -margin, margin, margin);
    }
    if (area.isEmpty())
        return;
    const double deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A blur this wide leaves no detail finer than a few pixels, so the shape is drawn and
    // blurred at half the resolution and drawn back smoothly scaled: a quarter of the pixels to
    // blur (the soft shapes of a scene are the most costly part of its first paint), for a
    // picture within a few levels of the full-resolution blur.
    const bool half = deviceSigma * deviceRatio >= kHalfResolutionSigma;
    const double ratio = half ? deviceRatio / 2 : deviceRatio;
    if (half) // even sides, so that the layer's pixels fall on whole device pixels
        area.adjust(0, 0, area.width() % 2, area.height() % 2);
    QImage layer((QSizeF(area.size()) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.scale(ratio, ratio);
        lp.translate(-area.topLeft());
        lp.setTransform(transform, true);
        lp.fillPath(path, brush);
    }
    gaussianBlur(layer, deviceSigma * ratio);
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area), layer);
    painter.restore();
}

} // namespace brivane
