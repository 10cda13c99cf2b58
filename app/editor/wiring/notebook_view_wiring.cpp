/*
 * Keeps each notebook's view in the preferences and refreshes the shown page from storage. Views
 * written by writeRaw pass through a one-thread pool, which removal and destruction wait for. A
 * reload lets pending saves finish, reads the page's three lists, then looks the controller up
 * again before handing them over. The two public reload forms differ only in how they find the
 * controller, which is why the shared coroutine takes a resolver.
 */
#include "app/editor/wiring/notebook_view_wiring.h"

#include "app/ink/tool_settings_store.h"

#include <QHash>

namespace brivane {

namespace {

// The controller alive for the synchronous part of a step, or null.
using ControllerResolver = std::function<std::shared_ptr<InkCanvasController>()>;

// Both parameters are taken by value so that the coroutine frame owns them across its suspensions;
// references could dangle after the first co_await.
QCoro::Task<> reloadResolved(ControllerResolver resolve, std::shared_ptr<const PageContentStore> store)
{
    QString pageId;
    QCoro::Task<> saves;
    {
        // The strong reference ends with this block, before anything is awaited. Held longer, it
        // would keep a weakly held controller alive for the whole reload.
        std::shared_ptr<InkCanvasController> controller = resolve();
        if (!controller || controller->disposed())
            co_return;
        pageId = controller->pageId();
        saves = controller->waitForSaves(); // local edits are written before the page is read back
    }
    co_await saves;
    // Nothing reaches the controller until all three reads have succeeded, so a failing query
    // leaves the page as it was.
    auto strokesTask = store->loadPageStrokes(pageId);
    std::vector<StrokePtr> loaded = co_await strokesTask;
    auto boxesTask = store->loadPageTextBoxes(pageId);
    std::vector<TextBoxPtr> boxes = co_await boxesTask;
    auto imagesTask = store->loadPageImages(pageId);
    std::vector<ImagePtr> images = co_await imagesTask;

    // The controller may have been disposed or destroyed during the awaits, so the earlier check
    // no longer counts.
    std::shared_ptr<InkCanvasController> controller = resolve();
    if (!controller || controller->disposed())
        co_return;
    QHash<QString, StrokePtr> shown;
    // The shown strokes are collected after the reads, so the comparison uses what is on the page
    // now.
    for (const StrokePtr& stroke : controller->strokes())
        shown.insert(stroke->id, stroke);
    std::vector<StrokePtr> strokes;
    strokes.reserve(loaded.size());
    // Order and membership follow the loaded list: a stroke missing from storage disappears, a
    // recoloured one is replaced by its loaded object, and an unchanged one keeps its shown
    // pointer.
    for (StrokePtr& stroke : loaded) {
        const auto it = shown.constFind(stroke->id);
        if (it != shown.cend() && strokesLookEqual(**it, *stroke))
            strokes.push_back(*it);
        else
            strokes.push_back(std::move(stroke));
    }
    // Replaces the three lists and notifies once; undo, redo, selection and typing stay.
    controller->setLoadedContent(std::move(strokes), std::move(boxes), std::move(images));
}

} // namespace

NotebookViewStateStore::NotebookViewStateStore(std::shared_ptr<PreferenceStore> preferences)
    : preferences_(std::move(preferences))
    , writer_(std::make_unique<QThreadPool>())
{
    // A single thread makes the pool run the writes in the order they were queued. An idle thread
    // ends after five seconds and is started again when needed.
    writer_->setMaxThreadCount(1);
    writer_->setExpiryTimeout(5000);
}

NotebookViewStateStore::~NotebookViewStateStore()
{
    writer_->waitForDone();
}

QCoro::Task<std::optional<QString>> NotebookViewStateStore::read(QString notebookId) const
{
    return preferences_->readPreference(viewStateKey(notebookId));
}

QCoro::Task<> NotebookViewStateStore::write(QString notebookId, NotebookViewState state) const
{
    // This write goes straight to the store and does not join the queue used by writeRaw.
    return preferences_->writePreference(viewStateKey(notebookId), viewStateToJson(state));
}

QCoro::Task<> NotebookViewStateStore::remove(QString notebookId) const
{
    // Blocks the caller until the queue is empty. Removing first would let a queued write bring
    // the key back.
    writer_->waitForDone();
    return preferences_->removePreference(viewStateKey(notebookId));
}

// The job captures its own shared pointer to the preferences and its own strings, so it does not
// depend on this object's members.
void NotebookViewStateStore::writeRaw(QString key, QString value) const
{
    // The store answers at once, so the task is done when the call returns, on the worker.
    writer_->start([preferences = preferences_, key = std::move(key), value = std::move(value)] {
        // An exception must not escape a pool job, as that would end the program.
        try {
            QCoro::Task<> writing = preferences->writePreference(key, value);
            Q_UNUSED(writing);
        } catch (...) {
        }
    });
}

QCoro::Task<std::optional<NotebookViewState>> readViewState(std::shared_ptr<NotebookViewStateStore> store,
                                                            QString notebookId)
{
    auto read = store->read(notebookId);
    const std::optional<QString> text = co_await read;
    if (!text)
        co_return std::nullopt;
    co_return parseViewState(*text); // text that is no JSON reads as nothing stored
}

bool remoteChangeNeedsReload(const RemotePageChange& change, const QString& notebookId,
                             const InkCanvasController* controller)
{
    return controller && !controller->disposed() && change.notebookId == notebookId &&
        change.pageIds.contains(controller->pageId());
}

bool strokesLookEqual(const InkStroke& a, const InkStroke& b)
{
    if (a.zIndex != b.zIndex || a.tool != b.tool || a.colorArgb != b.colorArgb || a.baseWidth != b.baseWidth ||
        a.penType != b.penType || a.lineStyle != b.lineStyle || a.points.size() != b.points.size())
        return false;
    // The size check above keeps b.points[i] in range. Narrowing matters because a double 0.1 read
    // back from a float is about 0.1000000015: the doubles differ, the floats match.
    for (qsizetype i = 0; i < a.points.size(); ++i) {
        const InkPoint& p = a.points[i];
        const InkPoint& q = b.points[i];
        if (float(p.x) != float(q.x) || float(p.y) != float(q.y) || float(p.pressure) != float(q.pressure))
            return false;
    }
    return true;
}

QCoro::Task<> reloadPageContent(InkCanvasController* controller, std::shared_ptr<const PageContentStore> store)
{
    // Not owned: the caller keeps the object alive, disposal is what stops the reload.
    ControllerResolver resolve = [controller] {
        // Aliasing an empty shared_ptr yields a pointer that tests as non-null but owns nothing,
        // so letting it go never deletes the controller.
        return std::shared_ptr<InkCanvasController>(std::shared_ptr<void>(), controller);
    };
    return reloadResolved(std::move(resolve), std::move(store));
}

QCoro::Task<> reloadPageContent(std::weak_ptr<InkCanvasController> controller,
                                std::shared_ptr<const PageContentStore> store)
{
    // lock() gives null once the controller is destroyed, which ends the reload at its next check.
    ControllerResolver resolve = [controller] { return controller.lock(); };
    return reloadResolved(std::move(resolve), std::move(store));
}

} // namespace brivane
