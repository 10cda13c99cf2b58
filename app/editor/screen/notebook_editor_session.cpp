/*
 * Keeps one notebook's shown page and its controller in step with the page list, the remembered
 * view, the edit rights, viewport movement and an optional replay. These inputs write into one
 * shared State, and refresh() turns the requested index into a valid page, calling
 * ensureController() to swap the controller when the page differs or a reload is pending. start()
 * connects the inputs once and stop() disconnects the outside listeners. No controller exists
 * until the stored view has been read and the page list holds a page. Work that may outlast the
 * session runs detached on shared pointers.
 */
#include "app/editor/screen/notebook_editor_session.h"

#include "app/base/error_reporting.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/editor/screen/notebook_pane_state.h"
#include "app/editor/wiring/notebook_view_wiring.h"
#include "app/editor/wiring/page_turn.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/page_loading.h"
#include "app/ink/playback_binding.h"
#include "app/library/notebook_versions.h"
#include "app/library/open_notebook_views.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/notebook_repository.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/page_queries.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace brivane {

struct NotebookEditorSession::State {
    NotebookEditorSessionConfig config;
    bool started = false;
    bool stopped = false;

    // Page choice, in the order the session decides things.
    int requestedPage = 0;
    // Kept inside the page list by refresh(), whereas requestedPage may lie beyond its end for as
    // long as waitForPage holds.
    int shownPage = 0;
    bool waitForPage = false;
    std::shared_ptr<InkCanvasController> controller;
    std::optional<bool> pendingEdgeJump; // after a page turn: the new page's top (true) or bottom
    // Set once the stored view was read or failed to load, and not cleared afterwards. Until then
    // refresh() picks no page, so the first page does not flash up before the remembered one.
    bool ready = false;
    // Held from the read of the stored view until the page list has at least one page, then
    // applied once and emptied.
    std::optional<NotebookViewState> viewToRestore;
    // Set by the first save that succeeds in this visit; shared with the closing chain, which
    // looks at it only after the last save finished.
    std::shared_ptr<bool> contentChanged = std::make_shared<bool>(false);

    std::vector<NotebookPage> pages;
    // Tells a notebook whose list has not arrived from one that is known to be empty; both have an
    // empty vector.
    bool pagesKnown = false;
    QString title;
    bool readOnly = false;

    // These are shared pointers so that detached saves, page loads and the closing chain can hold
    // their own copies after the session is gone.
    std::shared_ptr<NotebookViewStateStore> viewStateStore;
    std::shared_ptr<NotebookVersionService> versionService;
    std::shared_ptr<PageContentStore> pageStore;
    std::shared_ptr<NotebookRepository> repository;
    OpenNotebookReporter openReporter;
    StreamSubscription remoteChanges;
    std::unique_ptr<ViewStateSaver> saver;
    // Owned through its QObject parent, the session, so nothing deletes it here.
    PageTurnSettler* settler = nullptr;
    int viewportListener = 0;
    int playbackListener = 0;
    std::optional<int> savedPage; // the shown page the view saver knows
    // Joined while the session follows its notebook, so a restore reaches it.
    std::shared_ptr<OpenNotebookViews> openViews;
    int openViewId = 0;
    bool reloadPending = false; // the next refresh builds a new controller even for the same page
};

namespace {

// The page's last words reach the database before the snapshot reads it. A snapshot covers
// what was saved so far: a later close takes another only after new saves, or when this one
// failed.
QCoro::Task<> closingChain(std::shared_ptr<InkCanvasController> controller,
                           std::shared_ptr<NotebookVersionService> versions, QString notebookId,
                           std::shared_ptr<bool> changed, bool playback)
{
    // No controller means no page was ever shown. A disposed controller takes no further commit,
    // because dispose() has already queued the typed text, but its saves are still waited for.
    if (controller) {
        if (!controller->disposed())
            controller->commitPendingTextEdit();
        co_await controller->waitForSaves();
    }
    // The flag is cleared before the snapshot starts. A save that finishes while the snapshot runs
    // sets it again, so that content is covered by the next close instead of being lost from view.
    if (*changed && !playback && versions) {
        *changed = false;
        try {
            auto task = versions->snapshotNotebook(notebookId);
            co_await task;
        } catch (...) {
            // A missed snapshot loses no content; the next close takes one.
            *changed = true;
        }
    }
}

// The guarded pointer is a parameter because a coroutine copies its parameters into its own frame.
// If the session is already destroyed when this runs, there is nothing left to settle.
QCoro::Task<> settleSession(QPointer<NotebookEditorSession> session)
{
    if (!session)
        co_return;
    auto settling = session->settlePageSaves();
    co_await settling;
}

} // namespace

// Reads the stores but subscribes to nothing, which leaves the owner time to set the hooks before
// start(). The scope must not be null, as it is dereferenced here.
NotebookEditorSession::NotebookEditorSession(NotebookEditorSessionConfig config, QObject* parent)
    : QObject(parent)
    , state_(std::make_unique<State>())
{
    State& s = *state_;
    s.config = std::move(config);
    ProviderContainer& scope = *s.config.scope;
    s.pageStore = scope.read(pageContentStoreProvider);
    s.repository = scope.read(notebookRepositoryProvider);
    s.viewStateStore = scope.read(notebookViewStateStoreProvider);
    s.versionService = scope.read(notebookVersionServiceProvider);
}

// Runs once: the started flag stays set after stop(), so a stopped session cannot be started
// again.
void NotebookEditorSession::start()
{
    State& s = *state_;
    if (s.started)
        return;
    s.started = true;
    ProviderContainer& scope = *s.config.scope;
    NotebookPaneState& paneState = *s.config.paneState;

    // The editor's start: where it was left, which shared pages change, who has it open.
    s.saver = std::make_unique<ViewStateSaver>(
        s.config.notebookId, paneState.viewport(),
        [store = s.viewStateStore](QString key, QString value) { store->writeRaw(std::move(key), std::move(value)); });
    s.settler = new PageTurnSettler(&paneState.viewport(), this);
    // Callbacks handed to objects that may outlive the session capture this guarded pointer and
    // test it, since it turns null when the session is destroyed.
    QPointer<NotebookEditorSession> self(this);
    auto remote = scope.read(remotePageChangesProvider);
    s.remoteChanges = remote.listen([self](const RemotePageChange& change) {
        if (self && remoteChangeNeedsReload(change, self->notebookId(), self->state_->controller.get()))
            self->reloadWhenIdle(self->state_->controller->pageId());
    });
    // The reporter may be an empty function. The "open" sent here is matched by the "closed" sent
    // in stop().
    s.openReporter = scope.read(openNotebookReporterProvider);
    if (s.openReporter)
        s.openReporter(s.config.notebookId, true);
    s.openViews = scope.read(openNotebookViewsProvider);
    // Gives the registry two callbacks, one that settles the saves and one that reloads the page.
    // A restore needs them in that order, because a reload drops the old controller along with its
    // undo history.
    s.openViewId = s.openViews->add(s.config.notebookId,
                                    OpenNotebookViews::View{[self] { return settleSession(self); },
                                                            [self] {
                                                                if (self)
                                                                    self->reloadFromStore();
                                                            }});
    s.viewportListener = paneState.viewport().addListener([self] {
        if (self)
            self->handleViewportChange();
    });
    if (s.config.playback)
        s.playbackListener = s.config.playback->addListener([self] {
            if (!self)
                return;
            State& st = *self->state_;
            const PlaybackBinding& playback = *st.config.playback;
            // passedCount is one past the current link: with a count of 3 the page comes from
            // links[2]. A count of 0, a count beyond the links or an unknown page list leaves the
            // page as it is.
            if (playback.passedCount <= 0 || playback.passedCount > int(playback.links.size()) || !st.pagesKnown)
                return;
            const QString pageId = playback.links[size_t(playback.passedCount - 1)].pageId;
            const auto found = std::find_if(st.pages.begin(), st.pages.end(),
                                            [&](const NotebookPage& page) { return page.id == pageId; });
            if (found != st.pages.end() && int(found - st.pages.begin()) != st.requestedPage)
                self->setCurrentPage(int(found - st.pages.begin()));
        });

    keepWhileAlive(this,
                   scope.listen(
                       notebookPagesProvider(s.config.notebookId),
                       [this](const auto&, const AsyncValue<std::vector<NotebookPage>>& next) {
                           // An update without a value, such as loading or an error, keeps the
                           // last known list, so the shown page does not vanish.
                           if (next.hasValue()) {
                               state_->pages = next.value();
                               state_->pagesKnown = true;
                           }
                           refresh();
                       },
                       true));
    keepWhileAlive(this,
                   scope.listen(
                       notebookSummaryProvider(s.config.notebookId),
                       [this](const auto&, const AsyncValue<std::optional<NotebookSummary>>& next) {
                           // A missing summary, or one not yet loaded, gives an empty title.
                           const auto summary = next.valueOr(std::nullopt);
                           state_->title = summary ? summary->title : QString();
                           if (titleChanged)
                               titleChanged(state_->title);
                       },
                       true));
    keepWhileAlive(this,
                   scope.listen(
                       notebookEditRightsProvider,
                       [this](const auto&, const NotebookEditRights& rights) {
                           state_->readOnly = !notebookEditable(rights, notebookId());
                           refresh();
                       },
                       true));
    // Set before the first refresh() below, so the view does not start out editable in a notebook
    // that may not be edited.
    s.readOnly = !notebookEditable(scope.read(notebookEditRightsProvider), s.config.notebookId);
    runDetached(readStoredView());
    refresh();
}

// Does nothing before start() or on a second call, so the destructor can call it regardless. The
// controller stays in place, which lets the page's saves carry on.
void NotebookEditorSession::stop()
{
    State& s = *state_;
    if (!s.started || s.stopped)
        return;
    s.stopped = true;
    s.openViews->remove(s.openViewId);
    s.remoteChanges.cancel();
    s.settler->cancel();
    if (s.openReporter)
        s.openReporter(s.config.notebookId, false);
    // The listener has to go before the saver is reset below, because handleViewportChange() uses
    // the saver without a null check.
    s.config.paneState->viewport().removeListener(s.viewportListener);
    if (s.config.playback)
        s.config.playback->removeListener(s.playbackListener);
    s.saver.reset(); // writes a pending view at once
}

NotebookEditorSession::~NotebookEditorSession()
{
    State& s = *state_;
    stop();
    // The pane state lets go of the controller before it is disposed, so whoever follows it is not
    // left with a disposed one.
    s.config.paneState->setController(nullptr);

    if (s.controller)
        s.controller->dispose(); // queues the text being typed
    // The chain receives copies and shared pointers, nothing of the session itself, so it can
    // finish after this destructor returns.
    runDetached(closingChain(s.controller, s.versionService, s.config.notebookId, s.contentChanged,
                             s.config.playback != nullptr));
}

// The controller is still live here, so the chain commits the typed text itself. After a
// successful snapshot contentChanged is false, and the later destructor takes another one only if
// something was saved in between.
QCoro::Task<> NotebookEditorSession::settleForExit()
{
    State& s = *state_;
    auto closing = closingChain(s.controller, s.versionService, s.config.notebookId, s.contentChanged,
                                s.config.playback != nullptr);
    co_await closing;
}

const QString& NotebookEditorSession::notebookId() const
{
    return state_->config.notebookId;
}

bool NotebookEditorSession::ready() const
{
    return state_->ready;
}

int NotebookEditorSession::shownPage() const
{
    return state_->shownPage;
}

const std::vector<NotebookPage>& NotebookEditorSession::pages() const
{
    return state_->pages;
}

std::optional<NotebookPage> NotebookEditorSession::currentPage() const
{
    const State& s = *state_;
    if (!s.ready || s.pages.empty())
        return std::nullopt;
    // The clamp keeps the index valid if the list has become shorter since shownPage was last set.
    return s.pages[size_t(std::clamp(s.shownPage, 0, int(s.pages.size()) - 1))];
}

const QString& NotebookEditorSession::title() const
{
    return state_->title;
}

bool NotebookEditorSession::readOnly() const
{
    return state_->readOnly;
}

InkCanvasController* NotebookEditorSession::controller() const
{
    return state_->controller.get();
}

void NotebookEditorSession::setCurrentPage(int index, bool waitForPage)
{
    State& s = *state_;
    s.requestedPage = index;
    s.waitForPage = waitForPage;
    refresh();
    // There is no saver before start() or after stop(), and before readiness a save could
    // overwrite the stored view that is still being read.
    if (s.ready && s.saver)
        s.saver->scheduleViewStateSave();
}

void NotebookEditorSession::goToPageById(const QString& pageId)
{
    const State& s = *state_;
    const auto found =
        std::find_if(s.pages.begin(), s.pages.end(), [&](const NotebookPage& page) { return page.id == pageId; });
    // An id that is not in the list, or that of the page already shown, is ignored.
    if (found != s.pages.end() && int(found - s.pages.begin()) != s.shownPage)
        setCurrentPage(int(found - s.pages.begin()));
}

void NotebookEditorSession::stepPage(int delta)
{
    const State& s = *state_;
    if (!s.pagesKnown || s.pages.empty())
        return;
    const int target = stepPageTarget(s.shownPage, delta, int(s.pages.size()));
    // A step that leads back to the shown page causes no refresh and no view save.
    if (target != s.shownPage)
        setCurrentPage(target);
}

std::optional<bool> NotebookEditorSession::takePendingEdgeJump()
{
    // Reading the edge also clears it, so a later layout of the same page does not jump again.
    return std::exchange(state_->pendingEdgeJump, std::nullopt);
}

QCoro::Task<> NotebookEditorSession::readStoredView()
{
    // The session may be destroyed while the read is suspended. What the read needs is copied
    // first, and members are touched again only through self after the check.
    QPointer<NotebookEditorSession> self(this);
    auto store = state_->viewStateStore;
    const QString notebookId = state_->config.notebookId;
    std::optional<NotebookViewState> stored;
    bool failed = false;
    try {
        auto read = readViewState(store, notebookId);
        stored = co_await read;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    State& s = *self->state_;
    // A configured first page wins over the stored view, whose place and zoom are then dropped as
    // well. A failed read opens the first page.
    if (s.config.initialPage)
        s.requestedPage = *s.config.initialPage;
    else if (failed)
        s.requestedPage = 0;
    else
        s.viewToRestore = stored;
    s.ready = true;
    self->refresh();
}

void NotebookEditorSession::refresh()
{
    State& s = *state_;
    InkViewport& viewport = s.config.paneState->viewport();
    // A stored view waits for the page list, then names the page and the place on it.
    if (s.viewToRestore && s.pagesKnown && !s.pages.empty()) {
        const NotebookViewState view = *s.viewToRestore;
        // Emptied before restoreView(), so a refresh set off by the viewport change could not
        // apply the view twice.
        s.viewToRestore.reset();
        s.requestedPage = view.page;
        viewport.restoreView(view.centre, view.zoom);
    }
    std::optional<NotebookPage> current;
    if (s.ready && !s.pages.empty()) {
        const int count = int(s.pages.size());
        // Example: with 5 pages, a request for index 5 with waitForPage shows index 4 and keeps
        // the 5. Once the list has 6 pages the index is in range, the waiting ends and page 5 is
        // shown. Without waitForPage the request itself falls back to 4.
        if (s.requestedPage >= 0 && s.requestedPage < count)
            s.waitForPage = false;
        s.shownPage = std::clamp(s.requestedPage, 0, count - 1);
        if (!s.waitForPage)
            s.requestedPage = s.shownPage;
        current = s.pages[size_t(s.shownPage)];
        if (s.savedPage != s.shownPage) {
            s.savedPage = s.shownPage;
            if (s.saver)
                s.saver->setCurrentPage(s.shownPage);
        }
    }
    if (current)
        ensureController(*current);
    // Called last, so the view finds the shown page and its controller already matching. It also
    // fires when nothing changed.
    if (changed)
        changed();
}

void NotebookEditorSession::ensureController(const NotebookPage& page)
{
    State& s = *state_;
    // refresh() runs on many occasions; this check keeps the controller, and with it the undo
    // history, while the page id stays the same.
    if (s.controller && s.controller->pageId() == page.id && !s.reloadPending)
        return;
    s.reloadPending = false;
    QPointer<NotebookEditorSession> self(this);
    ProviderContainer& scope = *s.config.scope;
    InkCanvasController::AudioLinkSource audioLinks;
    const StrokeAudioLinkSource linkSource = scope.read(strokeAudioLinkSourceProvider);
    // During a replay the source stays empty, so the controller gets no audio links.
    if (linkSource && !s.config.playback)
        audioLinks = [linkSource, id = s.config.notebookId] { return linkSource(id); };
    auto repository = s.repository;
    auto reporter = scope.read(errorReporterProvider);
    auto controller = std::make_shared<InkCanvasController>(
        page.id, s.pageStore, *s.config.settings,
        [changed = s.contentChanged, repository, id = s.config.notebookId] {
            *changed = true;
            runDetached([](std::shared_ptr<NotebookRepository> repo, QString notebookId) -> QCoro::Task<> {
                auto touch = repo->touchNotebook(notebookId);
                co_await touch;
            }(repository, id));
        },
        [self, reporter](std::exception_ptr error) {
            // The report does not depend on the session, so a failure after closing is still
            // reported; only the notice in the view needs it alive.
            if (reporter)
                reporter->reportError(error, QString());
            if (self && self->saveFailed)
                self->saveFailed();
        },
        audioLinks);
    controller->feedback = [] {}; // no haptics on the desktop
    auto previous = std::exchange(s.controller, controller);
    runDetached(loadPageIntoController(s.pageStore, controller, reporter));

    // The new canvas first, then the old one goes; the old controller is disposed once its
    // saves are written.
    if (controllerCreated)
        controllerCreated(page, controller.get());
    // Whoever follows the pane's controller (the toolbar) moves to the new one before the old
    // one can go.
    s.config.paneState->setController(controller);
    // The coroutine takes over the session's reference to the old controller, which keeps it alive
    // until its queued saves are written.
    if (previous)
        runDetached([](std::shared_ptr<InkCanvasController> old) -> QCoro::Task<> {
            old->dispose();
            co_await old->waitForSaves();
        }(std::move(previous)));
}

void NotebookEditorSession::handleViewportChange()
{
    State& s = *state_;
    if (s.ready)
        s.saver->scheduleViewStateSave();
    QPointer<NotebookEditorSession> self(this);
    s.settler->settleIfNeeded(
        [self](bool forward) -> std::optional<QSizeF> {
            if (!self)
                return std::nullopt;
            const State& st = *self->state_;
            // On the first page a backward turn gives index -1 and on the last a forward turn
            // gives the page count; both answer with no size, meaning there is no neighbour to
            // turn to.
            const int index = st.shownPage + (forward ? 1 : -1);
            if (!st.pagesKnown || index < 0 || index >= int(st.pages.size()))
                return std::nullopt;
            const NotebookPage& neighbour = st.pages[size_t(index)];
            return QSizeF(neighbour.width, neighbour.height);
        },
        [self](bool forward) {
            if (!self)
                return;
            // The new page first shows where the animation left it: its top after a forward
            // turn, its bottom after a backward one.
            self->state_->pendingEdgeJump = forward;
            // The edge must be stored before this call, because setCurrentPage() refreshes at once
            // and the view may take the edge while laying out the new page.
            self->setCurrentPage(self->state_->shownPage + (forward ? 1 : -1));
        });
}

void NotebookEditorSession::reloadWhenIdle(QString pageId)
{
    State& s = *state_;
    // A reload under a running pen, eraser or lasso gesture would swap the strokes the gesture
    // works on; it waits until the gesture ends.
    const bool busy = (gestureRunning && gestureRunning()) || (s.controller && s.controller->selectionMoving());
    if (busy) {
        // Tries again every 100 ms. With the session as the timer's context, a pending retry is
        // dropped when the session is destroyed.
        QTimer::singleShot(100, this, [this, pageId] { reloadWhenIdle(pageId); });
        return;
    }
    // The page may have been turned during the wait; its successor has its own load, so the reload
    // is dropped.
    if (!s.controller || s.controller->pageId() != pageId)
        return;
    // Refills the existing controller, unlike reloadFromStore(), and the weak pointer does not
    // keep a replaced one alive.
    runDetached(reloadPageContent(std::weak_ptr<InkCanvasController>(s.controller), s.pageStore));
}

void NotebookEditorSession::reloadFromStore()
{
    State& s = *state_;
    if (s.stopped)
        return;
    const bool busy = (gestureRunning && gestureRunning()) || (s.controller && s.controller->selectionMoving());
    if (busy) {
        QTimer::singleShot(100, this, [this] { reloadFromStore(); });
        return;
    }
    // A new controller reads the page from the store and starts with an empty undo history: the
    // steps of the old one would undo into content that is no longer there.
    s.reloadPending = true;
    // If no page can be shown right now, reloadPending stays set and the next page shown gets the
    // new controller.
    refresh();
}

QCoro::Task<> NotebookEditorSession::settlePageSaves()
{
    // The local copy keeps this controller alive through the wait even if the page is turned
    // meanwhile.
    auto controller = state_->controller;
    if (!controller)
        co_return;
    controller->commitPendingTextEdit();
    co_await controller->waitForSaves();
}

QCoro::Task<> NotebookEditorSession::deletePage(QString pageId, int index)
{
    QPointer<NotebookEditorSession> self(this);
    auto settle = settlePageSaves();
    co_await settle;
    if (!self)
        co_return;
    // Copied out before the next wait, since the session may close during the deletion while the
    // clean-up still has to run.
    auto repository = self->state_->repository;
    const int count = int(self->state_->pages.size());
    ProviderContainer* scope = self->state_->config.scope;
    const std::shared_ptr<AssetStore> assets = scope->read(assetStoreProvider);
    const auto reporter = scope->read(errorReporterProvider);
    auto remove = repository->deletePage(pageId);
    const bool deleted = co_await remove;
    // When nothing was deleted, the page choice stays and no assets are purged.
    if (!deleted)
        co_return;
    // The page may have been the last user of its PDF or photo; nobody waits for the clean-up.
    runDetached(
        [](std::shared_ptr<AssetStore> store) -> QCoro::Task<> {
            auto purge = store->purgeUnusedAssets();
            co_await purge;
        }(assets),
        [reporter](std::exception_ptr error) {
            if (reporter)
                reporter->reportError(error, QStringLiteral("asset_cleanup"));
        });
    // count is from before the deletion, so count - 2 is the new last index. With 5 pages,
    // deleting index 4 shows 3 and deleting index 1 shows 1; with a single page the result is 0.
    if (self)
        self->setCurrentPage(std::clamp(index, 0, std::max(0, count - 2)));
}

} // namespace brivane
