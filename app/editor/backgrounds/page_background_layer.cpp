/*
 * Keeps the rendered images behind a notebook page in step with the viewport, for pages backed by
 * a PDF or a picture file. The constructor subscribes to one provider for the page's asset, whose
 * values arrive in `applyDocument` or `applyPath`; these replace `pdf_` or `photo_`, so at most
 * one of the two is set. `check` then passes the current one to the layer checks, on viewport
 * changes, after frames and from a zero-delay timer. Listeners are told of changes through
 * `notifyListeners` and can then read `status` and `rasters`.
 */
#include "app/editor/backgrounds/page_background_layer.h"

#include "app/editor/backgrounds/page_layer_checks.h"
#include "app/pages/pdf/pdf_backgrounds.h"

namespace brivane {

// `scope`, `viewport` and `screen` may each be null: without a scope no file is loaded, without a
// viewport nothing is checked, and without a screen the pixel ratio is 1.
PageBackgroundLayer::PageBackgroundLayer(ProviderContainer* scope, NotebookPage page, InkViewport* viewport,
                                         QWidget* screen)
    : page_(std::move(page))
    , viewport_(viewport)
    , screen_(screen)
{
    // A single shot with no delay folds several requests in one event-loop pass into one check.
    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(0);
    QObject::connect(&checkTimer_, &QTimer::timeout, [this] { check(); });
    if (viewport_) {
        viewportListener_ = viewport_->addListener([this] {
            if (!viewport_->interacting)
                check();
            scheduleCheck(); // and once more after the frame this change causes
        });
    }
    if (!scope || !page_.backgroundAssetId)
        return; // nothing drawn from a file
    const QString assetId = *page_.backgroundAssetId;
    if (page_.background == PageBackground::pdf) {
        sourceStatus_ = Status::loading;
        source_ = scope->listen(
            assetPdfDocumentProvider(assetId),
            [this](const auto&, const AsyncValue<std::shared_ptr<const PdfDocumentHandle>>& next) {
                applyDocument(next);
            },
            true);
    } else if (page_.background == PageBackground::image) {
        sourceStatus_ = Status::loading;
        source_ = scope->listen(
            assetFilePathProvider(assetId), [this](const auto&, const AsyncValue<QString>& next) { applyPath(next); },
            true);
    }
}

PageBackgroundLayer::~PageBackgroundLayer()
{
    // Closing the source first keeps new values from creating renders after they are disposed. The
    // timer and the viewport listener capture `this`, so they go as well.
    source_.close();
    checkTimer_.stop();
    if (viewport_ && viewportListener_)
        viewport_->removeListener(viewportListener_);
    disposeRenders();
}

// A PDF is ready once its document is open, even with no raster yet, whereas a photo waits for its
// base image.
PageBackgroundLayer::Status PageBackgroundLayer::status() const
{
    if (photo_) {
        if (photo_->failed)
            return Status::unavailable;
        return photo_->base.stored ? Status::ready : Status::loading;
    }
    if (pdf_)
        return Status::ready;
    return sourceStatus_;
}

std::vector<std::pair<QImage, QRectF>> PageBackgroundLayer::rasters() const
{
    std::vector<std::pair<QImage, QRectF>> shown;
    if (photo_ && !photo_->failed && photo_->base.stored) {
        // Both cover the whole page; the detail is the same photo, sharper.
        const QRectF page(QPointF(0, 0), viewport_ ? viewport_->pageSize : QSizeF(page_.width, page_.height));
        shown.emplace_back(*photo_->base.stored, page);
        if (photo_->detail.stored)
            shown.emplace_back(*photo_->detail.stored, page);
    }
    // Base comes before detail, so drawing in list order puts the sharper image on top; for a PDF
    // each carries its own rectangle.
    if (pdf_) {
        if (pdf_->base.stored)
            shown.emplace_back(pdf_->base.stored->image, pdf_->base.stored->rect);
        if (pdf_->detail.stored)
            shown.emplace_back(pdf_->detail.stored->image, pdf_->detail.stored->rect);
    }
    return shown;
}

void PageBackgroundLayer::afterFrame()
{
    check();
}

void PageBackgroundLayer::check()
{
    if (!viewport_)
        return;
    if (photo_)
        checkPhotoLayer(photo_, *viewport_, devicePixelRatio());
    else if (pdf_)
        checkPdfLayer(pdf_, *viewport_, devicePixelRatio());
}

bool PageBackgroundLayer::rendering() const
{
    if (photo_)
        return photo_->base.pending || photo_->detail.pending;
    if (pdf_)
        return pdf_->base.pending || pdf_->detail.pending;
    return false;
}

void PageBackgroundLayer::applyPath(const AsyncValue<QString>& value)
{
    // A failure wins over data kept from before: the asset is gone now.
    if (value.hasError()) {
        disposeRenders();
        setSourceStatus(Status::unavailable);
        return;
    }
    // While a reload is under way the photo already shown stays; loading is reported only when
    // there is none.
    if (!value.hasValue()) {
        if (!photo_)
            setSourceStatus(Status::loading);
        return;
    }
    const QString& path = value.value();
    if (photo_ && photo_->path == path)
        return;
    disposeRenders();
    photo_ = std::make_shared<PhotoLayerRenders>(path);
    photo_->onChanged = [this] { notifyListeners(); };
    photo_->afterBase = [this] { check(); }; // the natural size is known now
    // Assigned directly rather than through `setSourceStatus`, because listeners must hear of a
    // new photo even when the status was already none.
    sourceStatus_ = Status::none;
    notifyListeners();
    scheduleCheck();
}

void PageBackgroundLayer::applyDocument(const AsyncValue<std::shared_ptr<const PdfDocumentHandle>>& value)
{
    if (value.hasError() || (value.hasValue() && !value.value())) {
        disposeRenders();
        setSourceStatus(Status::unavailable);
        return;
    }
    if (!value.hasValue()) {
        if (!pdf_)
            setSourceStatus(Status::loading);
        return;
    }
    const std::shared_ptr<const PdfDocumentHandle>& document = value.value();
    if (pdf_ && pdf_->document == document)
        return;
    disposeRenders();
    pdf_ = std::make_shared<PdfLayerRenders>(document, page_.backgroundPageNumber.value_or(1));
    pdf_->onChanged = [this] { notifyListeners(); };
    sourceStatus_ = Status::none;
    notifyListeners();
    scheduleCheck();
}

void PageBackgroundLayer::setSourceStatus(Status status)
{
    if (sourceStatus_ == status)
        return;
    sourceStatus_ = status;
    notifyListeners();
}

void PageBackgroundLayer::disposeRenders()
{
    // Late results find the renders disposed, or gone, and are released on arrival.
    if (photo_) {
        // The callbacks capture `this` and go first, since work in progress may still share
        // ownership of the renders and outlive this object.
        photo_->onChanged = nullptr;
        photo_->afterBase = nullptr;
        photo_->dispose();
        photo_.reset();
    }
    if (pdf_) {
        pdf_->onChanged = nullptr;
        pdf_->dispose();
        pdf_.reset();
    }
}

void PageBackgroundLayer::scheduleCheck()
{
    checkTimer_.start();
}

double PageBackgroundLayer::devicePixelRatio() const
{
    return screen_ ? screen_->devicePixelRatioF() : 1.0;
}

} // namespace brivane
