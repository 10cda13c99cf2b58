#include "platform/widgets/icon_glyphs.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivane {

namespace {

// What makes two sizes of an icon font the same face.
struct FaceKey {
    QString family;
    int weight = QFont::Normal;
    QFont::Style style = QFont::StyleNormal;
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;

    bool operator==(const FaceKey&) const = default;
};

struct SizedFont {
    FaceKey face;
    int pixels = 0;
    QRawFont font;
};

// The raw fonts of one thread. The sizes a painter asks for follow the widgets' geometry, so
// only the most recent ones are kept.
struct IconFontCache {
    static constexpr std::size_t kMaxSizes = 48;

    std::vector<std::pair<FaceKey, QRawFont>> faces; // each family's first size
    std::vector<SizedFont> sizes;
    bool cleanupRegistered = false;
};

thread_local IconFontCache tCache;

// The GUI thread's raw fonts hold font engines, which must go before the application object
// takes the font system down; its own thread-local storage would outlive that.
void clearGuiThreadCache()
{
    tCache = IconFontCache{};
}

IconFontCache& cache()
{
    if (!tCache.cleanupRegistered && QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        qAddPostRoutine(clearGuiThreadCache);
        tCache.cleanupRegistered = true;
    }
    return tCache;
}

// The pixel size the font system gives `font` on a device of `dpi`: a point size is turned into
// pixels to a hundredth, then rounded to a whole pixel.
int enginePixelSize(const QFont& font, int dpi)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const double pixels = std::floor(font.pointSizeF() * dpi / 72.0 * 100 + 0.5) / 100;
    return static_cast<int>(std::lround(pixels));
}

} // namespace

QRawFont iconRawFont(const QPainter& painter, const QFont& font)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return {};
    // The font as painter.setFont would make it: what it leaves open taken from the painter's
    // font, its size for the painter's device.
    const QFont deviceFont(font.resolve(painter.font()), device);
    const FaceKey face{deviceFont.family(), deviceFont.weight(), deviceFont.style(), deviceFont.hintingPreference()};
    const int pixels = enginePixelSize(deviceFont, device->logicalDpiY());
    if (pixels <= 0)
        return {};

    IconFontCache& fonts = cache();
    for (const SizedFont& sized : fonts.sizes) {
        if (sized.pixels == pixels && sized.face == face)
            return sized.font;
    }
    QRawFont raw;
    const auto known = std::find_if(fonts.faces.begin(), fonts.faces.end(),
                                    [&face](const auto& entry) { return entry.first == face; });
    if (known == fonts.faces.end()) {
        raw = QRawFont::fromFont(deviceFont);
        if (!raw.isValid())
            return {};
        fonts.faces.emplace_back(face, raw);
    } else {
        raw = known->second;
    }
    if (std::lround(raw.pixelSize()) != pixels)
        raw.setPixelSize(pixels); // a copy of the engine at the new size, with its settings
    if (fonts.sizes.size() >= IconFontCache::kMaxSizes)
        fonts.sizes.erase(fonts.sizes.begin());
    fonts.sizes.push_back(SizedFont{face, pixels, raw});
    return raw;
}

void paintIconGlyph(QPainter& painter, const QRectF& box, const QFont& font, const QString& glyph,
                    Qt::Alignment alignment)
{
    const QRawFont raw = glyph.isEmpty() ? QRawFont() : iconRawFont(painter, font);
    quint32 indexes[2] = {0, 0};
    int count = 2;
    if (!raw.isValid() || glyph.size() > 2 ||
        !raw.glyphIndexesForChars(glyph.constData(), int(glyph.size()), indexes, &count) || count != 1 ||
        indexes[0] == 0) {
        painter.save();
        painter.setFont(font);
        painter.drawText(box, int(alignment), glyph);
        painter.restore();
        return;
    }
    QPointF advance;
    raw.advancesForGlyphIndexes(indexes, &advance, 1);
    // One line as drawText lays it out: as tall as the face's ascent and descent, as wide as the
    // glyph's advance, aligned in the box, with the glyph's origin on the line's baseline.
    const double lineHeight = raw.ascent() + raw.descent();
    double left = 0;
    if (alignment & Qt::AlignRight)
        left = box.width() - advance.x();
    else if (alignment & Qt::AlignHCenter)
        left = (box.width() - advance.x()) / 2;
    double top = 0;
    if (alignment & Qt::AlignBottom)
        top = box.height() - lineHeight;
    else if (alignment & Qt::AlignVCenter)
        top = (box.height() - lineHeight) / 2;
    const QRectF line(box.x() + left, box.y() + top, advance.x(), lineHeight);

    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({indexes[0]});
    run.setPositions({QPointF(0, 0)});
    // Like drawText, a line that does not fit is cut at the box.
    const bool clip = !box.contains(line);
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawGlyphRun(QPointF(line.x(), line.y() + raw.ascent()), run);
    if (clip)
        painter.restore();
}

} // namespace brivane
