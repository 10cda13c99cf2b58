/*
 * Keeps one premultiplied bitmap of the selected photos, strokes and text boxes between frames. A
 * build collects the selected items, works out their rectangle and scale, and compares these with
 * what the last build stored; an equal key with a bitmap at hand ends it there. Otherwise the new
 * key is stored first and the items are painted in page points, photos lowest and text on top.
 * Without a selection everything stored is dropped.
 */
#include "app/ink/layers/selection_raster.h"

#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_viewport.h"
#include "app/notebook/page_image_cache.h"
#include "app/notebook/stroke_painter.h"
#include "app/notebook/text_box_layout.h"

#include <QPainter>

#include <cmath>

namespace brivane {

namespace {

// Keeps the order of `items`, not of the set, whose iteration order is unspecified: the paint
// order stays put and the vectors compare equal from one build to the next. An id without an item
// is skipped.
template <class T>
std::vector<T> selectedOf(const std::vector<T>& items, const QSet<QString>& ids)
{
    std::vector<T> selected;
    if (ids.isEmpty())
        return selected;
    for (const T& item : items)
        if (ids.contains(item->id))
            selected.push_back(item);
    return selected;
}

int pixelCeiling(double value)
{
    return int(std::ceil(value - 1e-6)); // 4096 / side x side is 4096, not 4097
}

} // namespace

bool SelectionRaster::build(const InkCanvasController& controller, const InkViewport& viewport, PageImageCache* cache,
                            TextLayoutCache& textLayout, double devicePixelRatio)
{
    const std::optional<InkSelection>& selection = controller.selection();
    if (!selection) {
        // True just once per lost selection, because `dispose` leaves a null rectangle. The
        // rectangle counts as well, since `dropImage` clears the bitmap alone.
        const bool had = image_.has_value() || !rect_.isNull();
        dispose();
        return had;
    }
    std::vector<StrokePtr> strokes = selectedOf(controller.strokes(), selection->strokeIds);
    std::vector<TextBoxPtr> textBoxes = selectedOf(controller.textBoxes(), selection->textBoxIds);
    std::vector<ImagePtr> images = selectedOf(controller.images(), selection->imageIds);
    const QRectF rect = selection->bounds.adjusted(-2, -2, 2, 2);
    double scale = viewport.viewScale() * devicePixelRatio;
    // Caps the longer side: 2048 points at scale 3 would need 6144 pixels, so the scale becomes
    // 4096 / 2048 = 2.
    const double longest = std::max(rect.width(), rect.height());
    if (longest * scale > kMaxSelectionRasterSide)
        scale = kMaxSelectionRasterSide / longest;

    // The slack is relative to the new scale: a bitmap made at 2 still serves 2.04, as 0.04 is
    // below 0.0408.
    if (image_ && rect == rect_ && std::abs(scale - scale_) <= kSelectionScaleSlack * scale && strokes == strokes_ &&
        textBoxes == textBoxes_ && images == images_)
        return false;

    image_.reset();
    rect_ = rect;
    scale_ = scale;
    strokes_ = std::move(strokes);
    textBoxes_ = std::move(textBoxes);
    images_ = std::move(images);
    missing_ = false;
    const int width = pixelCeiling(rect.width() * scale);
    const int height = pixelCeiling(rect.height() * scale);
    if (width <= 0 || height <= 0)
        return true;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(-rect.topLeft());
    for (const ImagePtr& photo : images_) {
        if (!cache) {
            painter.fillRect(photo->rect(), QColor::fromRgba(0x14000000));
            continue;
        }
        // The first lookup starts the load, which may also finish at once (a decode that was
        // already done when awaited); only a photo still on its way marks the bitmap.
        const QString& asset = photo->assetId;
        const bool decoded = cache->pageImageFor(asset).has_value() ||
            (!cache->isLoading(asset) && cache->pageImageFor(asset).has_value());
        // A failed photo is not marked, as there is no load left to wait for.
        if (!decoded && !cache->hasFailed(asset))
            missing_ = true;
        paintPageImage(*cache, painter, *photo, photo->rect());
    }
    for (const StrokePtr& stroke : strokes_)
        paintStroke(painter, *stroke);
    for (const TextBoxPtr& box : textBoxes_) {
        const LaidOutText& text = textLayout.layoutFor(box);
        painter.setPen(text.style.color);
        text.layout->draw(&painter, QPointF(box->x, box->y));
    }
    // The painter has to let go of the image before it is moved away.
    painter.end();
    image_ = std::move(image);
    return true;
}

void SelectionRaster::dispose()
{
    image_.reset();
    rect_ = QRectF(0, 0, 0, 0);
    scale_ = 0;
    strokes_.clear();
    textBoxes_.clear();
    images_.clear();
    missing_ = false;
}

} // namespace brivane
