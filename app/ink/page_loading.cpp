/*
 * Loads one page's strokes, text boxes and photos in turn and hands them to its controller in a
 * single call, so the controller never holds a half-read page. It is held weakly across the waits
 * and locked only at the start, for the page id, and at the end, for the handover. A query error
 * leaves through the co_await that meets it, before anything is set.
 */
#include "app/ink/page_loading.h"

#include "app/base/error_reporting.h"
#include "app/ink/ink_canvas_controller.h"

#include <stdexcept>

namespace brivane {

namespace {

// Rethrowing is the way to look inside an exception_ptr. The pointer must not be null; anything
// not derived from std::exception gives an empty text.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

QCoro::Task<> loadPageIntoController(std::shared_ptr<const PageContentStore> store,
                                     std::weak_ptr<InkCanvasController> controller,
                                     std::shared_ptr<const ErrorReporter> reporter)
{
    QString pageId;
    // The strong reference ends with this if, so a long load does not keep a closed page alive.
    if (auto alive = controller.lock())
        pageId = alive->pageId();
    else
        co_return;
    // One tally is shared by all three reads, which is why a single report covers them.
    auto unread = std::make_shared<UnreadRows>();
    auto strokesTask = store->loadPageStrokes(pageId, unread);
    std::vector<StrokePtr> strokes = co_await strokesTask;
    auto boxesTask = store->loadPageTextBoxes(pageId, unread);
    std::vector<TextBoxPtr> boxes = co_await boxesTask;
    auto imagesTask = store->loadPageImages(pageId, unread);
    std::vector<ImagePtr> images = co_await imagesTask;
    if (unread->count > 0 && reporter) {
        const std::string message = QStringLiteral("page %1: %2 unreadable row(s) left out; first: %3")
                                        .arg(pageId)
                                        .arg(unread->count)
                                        .arg(messageOf(unread->first))
                                        .toStdString();
        reporter->reportError(std::make_exception_ptr(std::runtime_error(message)), QString(),
                              QStringLiteral("page_rows_unreadable"));
    }
    // The page may have closed during the waits, so it is checked again; unreadable rows have been
    // reported by then either way.
    auto alive = controller.lock();
    if (!alive || alive->disposed())
        co_return;
    alive->setLoadedContent(std::move(strokes), std::move(boxes), std::move(images));
}

} // namespace brivane
