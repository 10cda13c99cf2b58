#pragma once

// The PDF page or photo under a page's ink, with the background element that opens its file.
// A "pdf" page watches its asset's open document, an "image" page its asset's file path; once
// known, the layer keeps the base and detail renders that the view needs (page_layer_checks.h)
// and hands them to the canvas as (image, page rectangle) pairs, bottom first. It checks after
// every viewport change that is not part of a gesture, one event-loop turn after every viewport
// change, and whenever the pane calls afterFrame(). Listeners are told when the status or a
// render changes; the canvas repaints its page-image layer then.
//
//   PageBackgroundLayer layer(scope, page, &viewport, screen); // viewport and scope outlive it
//   inputs.pageImageRasters = [&layer] { return layer.rasters(); };
//   inputs.pageImageNotifier = &layer;
//   new PageBackgroundPlaceholder(&layer, canvas);             // spinner or "File not available"

#include "app/ink/ink_viewport.h"
#include "app/notebook/ink_notifier.h"
#include "app/notebook/notebook_page.h"
#include "app/pages/pdf/page_layer_renders.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace brivane {

class PageBackgroundLayer : public InkNotifier {
public:
    // none: the page has no file background. loading: the file or document is being opened, or
    // the photo's first decode is under way. ready: the layer shows what it has (a PDF page
    // shows nothing more while its base renders). unavailable: the file cannot be opened or the
    // photo cannot be decoded; the page shows its ink without the picture.
    enum class Status { none, loading, ready, unavailable };

    // `scope` resolves the asset providers; `screen` gives the device pixel ratio.
    PageBackgroundLayer(ProviderContainer* scope, NotebookPage page, InkViewport* viewport, QWidget* screen);
    ~PageBackgroundLayer(); // disposes the renders (late results are dropped), stops listening
    PageBackgroundLayer(const PageBackgroundLayer&) = delete;
    PageBackgroundLayer& operator=(const PageBackgroundLayer&) = delete;

    const NotebookPage& page() const { return page_; }
    Status status() const;
    // For InkCanvasInputs::pageImageRasters: the base, then the detail when held.
    std::vector<std::pair<QImage, QRectF>> rasters() const;
    // Called by the pane after each paint or layout: picks up a changed page or view size.
    void afterFrame();
    // Runs the size check of the photo or PDF layer now.
    void check();

    // The render state, null until the file path or document is known (for tests and tools).
    const PhotoLayerRenders* photoRenders() const { return photo_.get(); }
    const PdfLayerRenders* pdfRenders() const { return pdf_.get(); }
    // Whether a decode or render is under way.
    bool rendering() const;
    // Expires when the layer goes, for views that may outlive it.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    void applyPath(const AsyncValue<QString>& value);
    void applyDocument(const AsyncValue<std::shared_ptr<const PdfDocumentHandle>>& value);
    void setSourceStatus(Status status);
    void disposeRenders();
    void scheduleCheck();
    double devicePixelRatio() const;

    NotebookPage page_;
    InkViewport* viewport_;
    QPointer<QWidget> screen_;
    int viewportListener_ = 0;
    Status sourceStatus_ = Status::none; // before the renders exist
    std::shared_ptr<PhotoLayerRenders> photo_;
    std::shared_ptr<PdfLayerRenders> pdf_;
    QTimer checkTimer_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    ProviderSubscription source_; // last: no callback reaches a half-destroyed layer
};

} // namespace brivane
