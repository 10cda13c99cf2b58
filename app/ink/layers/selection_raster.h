#pragma once

// The bitmap of the selected strokes, text boxes and photos, so that moving and scaling a
// selection costs one image draw per frame. It is at most 4096 pixels on its longer side and
// is kept while the same items are selected and the scale changes by 2 % or less. A selected
// photo that was still decoding marks the bitmap as missing it; the overlay drops such a
// bitmap when the photo cache reports a decoded photo, so the photo shows up at once.

#include "app/notebook/ink_values.h"

#include <QImage>
#include <QRectF>

#include <optional>
#include <vector>

namespace brivane {

class InkCanvasController;
class InkViewport;
class PageImageCache;
class TextLayoutCache;

inline constexpr int kMaxSelectionRasterSide = 4096;
inline constexpr double kSelectionScaleSlack = 0.02;

class SelectionRaster {
public:
    // Brings the bitmap up to date with the controller's selection; true when it was redrawn
    // or dropped. `cache` may be null (photos then draw as placeholders).
    bool build(const InkCanvasController& controller, const InkViewport& viewport, PageImageCache* cache,
               TextLayoutCache& textLayout, double devicePixelRatio);
    // Forgets the bitmap so that the next build draws it again.
    void dropImage() { image_.reset(); }
    void dispose();

    const std::optional<QImage>& image() const { return image_; }
    const QRectF& rect() const { return rect_; } // page points, at the selection's unmoved place
    double scale() const { return scale_; }      // pixels per page point
    bool missing() const { return missing_; }    // a selected photo was not decoded yet

private:
    std::optional<QImage> image_;
    QRectF rect_;
    double scale_ = 0;
    std::vector<StrokePtr> strokes_;
    std::vector<TextBoxPtr> textBoxes_;
    std::vector<ImagePtr> images_;
    bool missing_ = false;
};

} // namespace brivane
