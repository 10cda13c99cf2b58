#include "app/ink/page_loading.h"

#include "app/ink/ink_canvas_controller.h"

namespace brivane {

QCoro::Task<> loadPageIntoController(std::shared_ptr<const PageContentStore> store,
                                     std::weak_ptr<InkCanvasController> controller)
{
    QString pageId;
    if (auto alive = controller.lock())
        pageId = alive->pageId();
    else
        co_return;
    auto strokesTask = store->loadPageStrokes(pageId);
    std::vector<StrokePtr> strokes = co_await strokesTask;
    auto boxesTask = store->loadPageTextBoxes(pageId);
    std::vector<TextBoxPtr> boxes = co_await boxesTask;
    auto imagesTask = store->loadPageImages(pageId);
    std::vector<ImagePtr> images = co_await imagesTask;
    auto alive = controller.lock();
    if (!alive || alive->disposed())
        co_return;
    alive->setLoadedContent(std::move(strokes), std::move(boxes), std::move(images));
}

} // namespace brivane
