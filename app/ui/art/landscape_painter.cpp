/*
 * Paints a layered scene from back to front, sky, glow, stars, clouds, then hill ranges with mist
 * between them, with positions given as fractions of the size. The widget keeps the scene as an
 * image. Its first usable size hands the work to a pool worker through a locked record that both
 * sides share. The first paint waits for a worker that has started, or calls off one that has not
 * and paints the scene itself. Later changes of size or pixel ratio are repainted during the paint
 * event.
 */
#include "app/ui/art/landscape_painter.h"

#include "app/ui/art/blur.h"
#include "app/ui/art/internal/paint_support.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace brivane {

using namespace art;

const LandscapePalette& duskLandscape()
{
    static const LandscapePalette palette{
        argb(0xFF55598F),
        argb(0xFF8D84BC),
        argb(0xFFE6B8B2),
        argb(0xFFB4A9D6),
        argb(0xFFF0C9C2),
        {argb(0xFF9C92C4), argb(0xFF7A72AE), argb(0xFF575795), argb(0xFF3E4079), argb(0xFF2C2E60)},
        true};
    return palette;
}

const LandscapePalette& mountainsLandscape()
{
    static const LandscapePalette palette{
        argb(0xFF8E86C6),
        argb(0xFFB1A6D9),
        argb(0xFFE5BFCB),
        argb(0xFFCFC4EA),
        argb(0xFFF2D3DA),
        {argb(0xFFB5A9D3), argb(0xFF9A8FC4), argb(0xFF7D75B0), argb(0xFF615D98), argb(0xFF4C4B82)},
        false};
    return palette;
}

// Heights are fractions of the size, and subtracting from base raises the outline because y grows
// downward. A ridge around peak, a sine wave and seeded jitter are added up at 29 points. The seed
// also shifts the sine, so changing it alters the whole outline and not just the roughness.
QPainterPath hillPath(QSizeF size, double base, double amplitude, double peak, int seed, bool sharp)
{
    const double w = size.width(), h = size.height();
    SeededRandom random(seed);
    const double k1 = sharp ? 2.6 : 2.0;
    const double e = sharp ? 1.2 : 1.6;
    const double k2 = sharp ? 2.6 : 1.4;
    QPainterPath path;
    path.moveTo(0, h);
    for (int i = 0; i <= 28; ++i) {
        const double t = i / 28.0;
        // The ridge falls to zero at 1 / k1 of the width from the peak: 0.5 for a soft range,
        // about 0.38 for a sharp one. The clamp keeps pow from getting a negative base.
        const double q = std::max(0.0, 1 - std::abs(t - peak) * k1);
        const double p = std::pow(q, e);
        // One draw per point, also where the ridge is flat. The jitter it gives stays within
        // 0.0875 of the amplitude either way.
        const double u = random.nextDouble();
        const double y = (base - k2 * amplitude * p - 0.25 * amplitude * std::sin(9 * t + seed) -
                          (u - 0.5) * 0.35 * amplitude * 0.5) *
            h;
        path.lineTo(t * w, y);
    }
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

void LandscapePainter::paint(QPainter& p, QSizeF size) const
{
    const LandscapePalette& palette = *m_palette;
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    p.save();
    // The glow and the soft clouds reach past the edges; the picture ends at its area.
    p.setClipRect(QRectF(0, 0, w, h), Qt::IntersectClip);
    p.setPen(Qt::NoPen);

    QLinearGradient sky(QPointF(0.1 * w, 0), QPointF(0.85 * w, 0.95 * h));
    sky.setColorAt(0, palette.skyTop);
    sky.setColorAt(0.5, palette.skyMiddle);
    sky.setColorAt(1, palette.horizon);
    p.fillRect(QRectF(0, 0, w, h), sky);

    const QPointF glowCentre(0.86 * w, 0.62 * h);
    const double glowRadius = 0.45 * w;
    QRadialGradient glow(glowCentre, glowRadius);
    glow.setColorAt(0, withAlpha(palette.glow, 0.55));
    glow.setColorAt(1, withAlpha(palette.glow, 0));
    p.setBrush(glow);
    p.drawEllipse(glowCentre, glowRadius, glowRadius);

    if (palette.stars) {
        // Each star takes four draws in the order x, y, radius, alpha. Adding, dropping or
        // swapping a draw changes the stars after it. Positions scale with the size, but radii
        // stay between 0.4 and 1.3 units.
        SeededRandom random(10);
        for (int i = 0; i < 26; ++i) {
            const double x = random.nextDouble() * 0.7 * w;
            const double y = random.nextDouble() * 0.42 * h;
            const double radius = random.nextDouble() * 0.9 + 0.4;
            const double alpha = random.nextDouble() * 0.5 + 0.25;
            p.setBrush(withAlpha(Qt::white, alpha));
            p.drawEllipse(QPointF(x, y), radius, radius);
        }
    }

    struct Cloud {
        double x, y, width, half;
    };
    // Centre, full width and half height, as fractions of the area. The first cloud spans 0.47 to
    // 0.89 of the width and 0.09 to 0.23 of the height.
    const Cloud clouds[] = {
        {0.68, 0.16, 0.42, 0.07},  {0.84, 0.32, 0.36, 0.06}, {0.55, 0.47, 0.30, 0.035},
        {0.92, 0.48, 0.24, 0.045}, {0.40, 0.80, 0.34, 0.03},
    };
    for (const Cloud& cloud : clouds) {
        const QRectF oval((cloud.x - cloud.width / 2) * w, (cloud.y - cloud.half) * h, cloud.width * w,
                          2 * cloud.half * h);
        QLinearGradient fill(oval.topLeft(), oval.bottomLeft());
        fill.setColorAt(0, withAlpha(palette.glow, 0.55));
        fill.setColorAt(1, withAlpha(palette.cloud, 0.75));
        QPainterPath path;
        path.addEllipse(oval);
        fillBlurred(p, path, fill, 0.02 * h);
    }

    struct Range {
        double base, amplitude, peak;
        int seed;
        bool sharp;
    };
    // Farthest range first, since each one is filled down to the bottom edge and covers the lower
    // part of those before it.
    const Range ranges[] = {
        {0.66, 0.08, 0.88, 3, false},  {0.70, 0.12, 0.93, 7, true},   {0.78, 0.10, 0.62, 11, false},
        {0.86, 0.08, 0.30, 17, false}, {0.94, 0.06, 0.80, 23, false},
    };
    const int count = int(std::size(ranges));
    for (int k = 0; k < count; ++k) {
        const Range& range = ranges[k];
        // A palette with fewer colours than ranges repeats its last one: with three colours,
        // ranges 2, 3 and 4 all use index 2. An empty list falls back to the horizon colour.
        const QColor c =
            palette.hills.empty() ? palette.horizon : palette.hills[std::min<std::size_t>(k, palette.hills.size() - 1)];
        QLinearGradient fill(QPointF(0, (range.base - range.amplitude - 0.1) * h), QPointF(0, h));
        fill.setColorAt(0, blend(c, palette.horizon, 0.18));
        fill.setColorAt(1, c);
        p.fillPath(hillPath(size, range.base, range.amplitude, range.peak, range.seed, range.sharp), fill);
        // Mist veils the foot of a range before the next is painted over it; the nearest range has
        // none in front.
        if (k == count - 1)
            continue;
        const double y0 = (range.base - 0.02) * h;
        QLinearGradient mist(QPointF(0, y0), QPointF(0, (range.base + 0.1) * h));
        mist.setColorAt(0, withAlpha(palette.horizon, 0));
        mist.setColorAt(1, withAlpha(palette.horizon, 0.16));
        p.fillRect(QRectF(0, y0, w, 0.12 * h), mist);
    }
    p.restore();
}

QImage paintLandscapePicture(const LandscapePalette& palette, QSize size, qreal ratio)
{
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio is set before the painter opens, so the scene is drawn in logical units. A 200 by
    // 100 size at ratio 1.5 fills 300 by 150 pixels.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    LandscapePainter(palette).paint(p, QSizeF(size));
    return picture;
}

// One job, shared by the widget and its worker and read or written under the lock. Shared
// ownership keeps it alive for the worker after the widget has let go of it. Once started is set,
// abandoned no longer stops the work.
struct LandscapeBackdrop::Painting {
    std::mutex lock;
    std::condition_variable finished;
    bool started = false;   // by the worker
    bool abandoned = false; // by the widget, before the worker started
    std::optional<QImage> picture;
};

LandscapeBackdrop::LandscapeBackdrop(const LandscapePalette& palette, QWidget* parent)
    : QWidget(parent)
    , m_palette(&palette)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool LandscapeBackdrop::fits(const QImage& picture) const
{
    const qreal ratio = devicePixelRatioF();
    // The size is rounded exactly as in paintLandscapePicture. If the two differed, a fresh
    // picture could fail this test and be painted again on every paint.
    return !picture.isNull() && picture.devicePixelRatio() == ratio &&
        picture.size() == (QSizeF(size()) * ratio).toSize();
}

void LandscapeBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Once a picture is shown, later sizes (a window being resized) are painted when they are
    // shown, so that workers never paint pictures nobody will see.
    if (!m_picture.isNull() || size().isEmpty())
        return;
    if (m_painting) {
        const std::lock_guard guard(m_painting->lock);
        m_painting->abandoned = true; // a size passed over
    }
    auto painting = std::make_shared<Painting>();
    m_painting = painting;
    // The palettes live for the process, and the pool is waited for before the process ends.
    QThreadPool::globalInstance()->start([painting, palette = m_palette, size = size(), ratio = devicePixelRatioF()] {
        {
            // Testing abandoned and setting started under one lock means that either the widget
            // calls the job off or the worker takes it, never both.
            const std::lock_guard guard(painting->lock);
            if (painting->abandoned)
                return;
            painting->started = true;
        }
        // Painted without the lock, so a resize can mark the record meanwhile without waiting for
        // the whole picture.
        QImage picture = paintLandscapePicture(*palette, size, ratio);
        const std::lock_guard guard(painting->lock);
        painting->picture = std::move(picture);
        painting->finished.notify_all();
    });
}

void LandscapeBackdrop::paintEvent(QPaintEvent*)
{
    // A picture being painted is waited for; one whose worker has not started yet (the pool is
    // busy) is painted here instead, so the first paint never waits for other work.
    if (const std::shared_ptr<Painting> painting = std::exchange(m_painting, nullptr)) {
        std::unique_lock guard(painting->lock);
        if (painting->started) {
            // The wait releases the lock so that the worker can store its picture. The predicate
            // also covers a picture that was finished before the wait began.
            painting->finished.wait(guard, [&] { return painting->picture.has_value(); });
            if (fits(*painting->picture))
                m_picture = std::move(*painting->picture);
        } else {
            painting->abandoned = true;
        }
    }
    // Catches the remaining cases: no job, a job called off, a size changed since the last
    // picture, or a new pixel ratio.
    if (!fits(m_picture))
        m_picture = paintLandscapePicture(*m_palette, size(), devicePixelRatioF());
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_picture);
}

} // namespace brivane
