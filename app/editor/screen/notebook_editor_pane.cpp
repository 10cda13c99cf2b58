#include "app/editor/screen/notebook_editor_pane.h"

#include "app/notebook/notebook_repository.h"
#include "app/editor/backgrounds/page_background_layer.h"
#include "app/editor/backgrounds/page_background_placeholder.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/editor/wiring/notebook_view_wiring.h"
#include "app/editor/wiring/page_turn.h"
#include "app/editor/pane/editor_side_strip.h"
#include "app/editor/pane/neighbour_page_peek.h"
#include "app/editor/pane/delete_page_dialog.h"
#include "app/editor/pane/page_navigation.h"
#include "app/editor/pane/page_template_sheet.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/notebook_versions.h"
#include "app/notebook/asset_store.h"
#include "app/pages/import/import_flows.h"
#include "app/ink/page_loading.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/page_image_cache.h"
#include "app/notebook/page_queries.h"
#include "app/pages/pdf/page_text_sheet.h"
#include "app/pages/pdf_export_flow.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/tablet_pen.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/router/router.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brivane {

namespace {

bool isDocumentPage(PageBackground background)
{
    return background == PageBackground::pdf || background == PageBackground::image;
}

// Stacks the canvas, the background placeholder and the neighbour peek over one another.
class PageArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->setGeometry(rect());
    }
};

} // namespace

struct NotebookEditorPane::State {
    NotebookEditorPaneConfig config;
    // Pane state, in the order the pane decides things.
    int requestedPage = 0;
    int shownPage = 0;
    bool waitForPage = false;
    std::shared_ptr<InkCanvasController> controller;
    std::optional<bool> pendingEdgeJump; // after a page turn: the new page's top (true) or bottom
    bool ready = false;
    std::optional<NotebookViewState> viewToRestore;
    // Set by the first save that succeeds in this visit; shared with the closing chain, which
    // looks at it only after the last save finished.
    std::shared_ptr<bool> changed = std::make_shared<bool>(false);
    std::shared_ptr<PageImageCache> imageCache;

    std::vector<NotebookPage> pages;
    bool pagesKnown = false;
    QString title;
    bool readOnly = false;

    std::shared_ptr<NotebookViewStateStore> viewStateStore;
    std::shared_ptr<NotebookVersionService> versionService;
    std::shared_ptr<PageContentStore> pageStore;
    std::shared_ptr<NotebookRepository> repository;
    OpenNotebookReporter openReporter;
    StreamSubscription remoteChanges;
    std::unique_ptr<ViewStateSaver> saver;
    PageTurnSettler* settler = nullptr;
    int viewportListener = 0;
    int playbackListener = 0;
    std::optional<int> savedPage; // the shown page the view saver knows

    PaneHeader* paneHeader = nullptr;
    PageArea* pageArea = nullptr;
    QPointer<InkCanvas> canvas;
    std::unique_ptr<PageBackgroundLayer> background;
    QPointer<PageBackgroundPlaceholder> placeholder;
    NeighbourPagePeek* peek = nullptr;
    QProgressBar* loading = nullptr;
    EditorSideStrip* strip = nullptr;
    PageNavigationBar* pageBar = nullptr;
    CompactPageNavigation* plainBar = nullptr;
    QString canvasPageId;
};

NotebookEditorPane::NotebookEditorPane(NotebookEditorPaneConfig config, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>())
{
    State& s = *state_;
    s.config = std::move(config);
    ProviderContainer& scope = *s.config.scope;
    NotebookPaneState& paneState = *s.config.paneState;
    paneState.pane = this;
    setObjectName(QStringLiteral("notebook-editor-pane"));

    s.pageStore = scope.read(pageContentStoreProvider);
    s.repository = scope.read(notebookRepositoryProvider);
    s.viewStateStore = scope.read(notebookViewStateStoreProvider);
    s.versionService = scope.read(notebookVersionServiceProvider);
    s.imageCache = std::make_shared<PageImageCache>(
        [assets = scope.read(assetStoreProvider)](QString assetId) { return assets->resolveAssetPath(assetId); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    s.paneHeader = new PaneHeader(this);
    s.paneHeader->close = [this] {
        if (state_->config.close)
            state_->config.close();
    };
    layout->addWidget(s.paneHeader);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    s.pageArea = new PageArea(this);
    s.pageArea->setObjectName(QStringLiteral("page-area"));
    row->addWidget(s.pageArea, 1);
    s.strip = new EditorSideStrip(this);
    s.strip->goToPage = [this](int index) { setCurrentPage(index); };
    s.strip->newPage = [this] { runDetached(addPageAfterShown(std::nullopt)); };
    s.strip->deletePage = [this] { runDetached(deleteShownPage()); };
    s.strip->fillPageMenu = [this](QMenu& menu) { fillPageMenu(menu, false); };
    row->addWidget(s.strip);
    layout->addLayout(row, 1);
    s.pageBar = new PageNavigationBar(this);
    s.pageBar->goToPage = [this](int index) { setCurrentPage(index); };
    s.pageBar->addPage = [this] { runDetached(addPageAfterShown(std::nullopt)); };
    s.pageBar->fillMoreMenu = [this](QMenu& menu) { fillPageMenu(menu, true); };
    layout->addWidget(s.pageBar, 0, Qt::AlignHCenter);
    s.plainBar = new CompactPageNavigation(this);
    s.plainBar->goToPage = [this](int index) { setCurrentPage(index); };
    layout->addWidget(s.plainBar, 0, Qt::AlignHCenter);

    s.loading = new QProgressBar(s.pageArea);
    s.loading->setRange(0, 0);
    s.loading->setTextVisible(false);
    s.loading->setFixedHeight(4);
    s.peek = new NeighbourPagePeek(&paneState.viewport(), s.pageArea);
    s.peek->setAttribute(Qt::WA_TransparentForMouseEvents);
    s.peek->setThumbnailScope(s.config.scope);

    // The editor's start: where it was left, which shared pages change, who has it open.
    s.saver = std::make_unique<ViewStateSaver>(
        s.config.notebookId, paneState.viewport(), [store = s.viewStateStore](QString key, QString value) {
            store->writeRaw(std::move(key), std::move(value));
        });
    s.settler = new PageTurnSettler(&paneState.viewport(), this);
    QPointer<NotebookEditorPane> self(this);
    auto remote = scope.read(remotePageChangesProvider);
    s.remoteChanges = remote.listen([self](const RemotePageChange& change) {
        if (self && remoteChangeNeedsReload(change, self->notebookId(), self->state_->controller.get()))
            self->reloadWhenIdle(self->state_->controller->pageId());
    });
    s.openReporter = scope.read(openNotebookReporterProvider);
    if (s.openReporter)
        s.openReporter(s.config.notebookId, true);
    paneState.stepPage = [self](int delta) {
        if (self)
            self->stepPage(delta);
    };
    paneState.openPage = [self](const QString& pageId) {
        if (self)
            self->goToPageById(pageId);
    };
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
            if (playback.passedCount <= 0 || playback.passedCount > int(playback.links.size()) || !st.pagesKnown)
                return;
            const QString pageId = playback.links[size_t(playback.passedCount - 1)].pageId;
            const auto found = std::find_if(st.pages.begin(), st.pages.end(),
                                            [&](const NotebookPage& page) { return page.id == pageId; });
            if (found != st.pages.end() && int(found - st.pages.begin()) != st.requestedPage)
                self->setCurrentPage(int(found - st.pages.begin()));
        });

    keepWhileAlive(this, scope.listen(notebookPagesProvider(s.config.notebookId),
                                      [this](const auto&, const AsyncValue<std::vector<NotebookPage>>& next) {
                                          if (next.hasValue()) {
                                              state_->pages = next.value();
                                              state_->pagesKnown = true;
                                          }
                                          refresh();
                                      },
                                      true));
    keepWhileAlive(this, scope.listen(notebookSummaryProvider(s.config.notebookId),
                                      [this](const auto&, const AsyncValue<std::optional<NotebookSummary>>& next) {
                                          const auto summary = next.valueOr(std::nullopt);
                                          state_->title = summary ? summary->title : QString();
                                          state_->paneHeader->setTitle(state_->title);
                                      },
                                      true));
    keepWhileAlive(this, scope.listen(notebookEditRightsProvider,
                                      [this](const auto&, const NotebookEditRights& rights) {
                                          state_->readOnly = !notebookEditable(rights, notebookId());
                                          refresh();
                                      },
                                      true));
    s.readOnly = !notebookEditable(scope.read(notebookEditRightsProvider), s.config.notebookId);
    runDetached(readStoredView());
    refresh();
}

NotebookEditorPane::~NotebookEditorPane()
{
    State& s = *state_;
    s.remoteChanges.cancel();
    s.settler->cancel();
    if (s.openReporter)
        s.openReporter(s.config.notebookId, false);
    NotebookPaneState& paneState = *s.config.paneState;
    if (paneState.pane == this) {
        paneState.stepPage = {};
        paneState.openPage = {};
        paneState.pane = nullptr;
    }
    paneState.viewport().removeListener(s.viewportListener);
    if (s.config.playback)
        s.config.playback->removeListener(s.playbackListener);
    s.saver.reset(); // writes a pending view at once
    delete s.canvas.data();
    s.background.reset();
    paneState.setController(nullptr);

    // The page's last words reach the database before the snapshot reads it.
    auto closing = [](std::shared_ptr<InkCanvasController> controller, std::shared_ptr<NotebookVersionService> versions,
                      QString notebookId, std::shared_ptr<bool> changed, bool playback) -> QCoro::Task<> {
        if (controller) {
            controller->commitPendingTextEdit();
            controller->dispose();
            co_await controller->waitForSaves();
        }
        if (*changed && !playback && versions) {
            try {
                auto task = versions->snapshotNotebook(notebookId);
                co_await task;
            } catch (...) {
                // A missed snapshot loses no content; the next close takes one.
            }
        }
    };
    runDetached(closing(s.controller, s.versionService, s.config.notebookId, s.changed, s.config.playback != nullptr));
}

const QString& NotebookEditorPane::notebookId() const
{
    return state_->config.notebookId;
}

void NotebookEditorPane::setActive(bool active)
{
    if (state_->config.active == active)
        return;
    state_->config.active = active;
    state_->paneHeader->setActive(active);
    update();
}

void NotebookEditorPane::setCloseAction(std::function<void()> close)
{
    state_->config.close = std::move(close);
    refresh();
}

bool NotebookEditorPane::ready() const
{
    return state_->ready;
}

int NotebookEditorPane::shownPage() const
{
    return state_->shownPage;
}

const std::vector<NotebookPage>& NotebookEditorPane::pages() const
{
    return state_->pages;
}

std::optional<NotebookPage> NotebookEditorPane::currentPage() const
{
    const State& s = *state_;
    if (!s.ready || s.pages.empty())
        return std::nullopt;
    return s.pages[size_t(std::clamp(s.shownPage, 0, int(s.pages.size()) - 1))];
}

InkCanvas* NotebookEditorPane::canvas() const
{
    return state_->canvas.data();
}

InkCanvasController* NotebookEditorPane::controller() const
{
    return state_->controller.get();
}

bool NotebookEditorPane::readOnly() const
{
    return state_->readOnly;
}

bool NotebookEditorPane::sideStripShown() const
{
    return !state_->strip->isHidden();
}

bool NotebookEditorPane::pageBarShown() const
{
    return !state_->pageBar->isHidden() || !state_->plainBar->isHidden();
}

void NotebookEditorPane::setCurrentPage(int index, bool waitForPage)
{
    State& s = *state_;
    s.requestedPage = index;
    s.waitForPage = waitForPage;
    refresh();
    if (s.ready)
        s.saver->scheduleViewStateSave();
}

void NotebookEditorPane::goToPageById(const QString& pageId)
{
    const State& s = *state_;
    const auto found =
        std::find_if(s.pages.begin(), s.pages.end(), [&](const NotebookPage& page) { return page.id == pageId; });
    if (found != s.pages.end() && int(found - s.pages.begin()) != s.shownPage)
        setCurrentPage(int(found - s.pages.begin()));
}

void NotebookEditorPane::stepPage(int delta)
{
    const State& s = *state_;
    if (!s.pagesKnown || s.pages.empty())
        return;
    const int target = stepPageTarget(s.shownPage, delta, int(s.pages.size()));
    if (target != s.shownPage)
        setCurrentPage(target);
}

QCoro::Task<> NotebookEditorPane::readStoredView()
{
    QPointer<NotebookEditorPane> self(this);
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
    if (s.config.initialPage)
        s.requestedPage = *s.config.initialPage;
    else if (failed)
        s.requestedPage = 0;
    else
        s.viewToRestore = stored;
    s.ready = true;
    self->refresh();
}

void NotebookEditorPane::refresh()
{
    State& s = *state_;
    InkViewport& viewport = s.config.paneState->viewport();
    // A stored view waits for the page list, then names the page and the place on it.
    if (s.viewToRestore && s.pagesKnown && !s.pages.empty()) {
        const NotebookViewState view = *s.viewToRestore;
        s.viewToRestore.reset();
        s.requestedPage = view.page;
        viewport.restoreView(view.centre, view.zoom);
    }
    std::optional<NotebookPage> current;
    if (s.ready && !s.pages.empty()) {
        const int count = int(s.pages.size());
        if (s.requestedPage >= 0 && s.requestedPage < count)
            s.waitForPage = false;
        s.shownPage = std::clamp(s.requestedPage, 0, count - 1);
        if (!s.waitForPage)
            s.requestedPage = s.shownPage;
        current = s.pages[size_t(s.shownPage)];
        if (s.savedPage != s.shownPage) {
            s.savedPage = s.shownPage;
            s.saver->setCurrentPage(s.shownPage);
        }
    }
    if (current)
        ensureController(*current);
    relayout();
}

void NotebookEditorPane::ensureController(const NotebookPage& page)
{
    State& s = *state_;
    if (s.controller && s.controller->pageId() == page.id && s.canvasPageId == page.id) {
        if (s.canvas && (s.canvas->inputs().page.background != page.background ||
                         s.canvas->inputs().page.size != QSizeF(page.width, page.height) ||
                         s.canvas->inputs().readOnly != s.readOnly)) {
            // A template change or an edit right arrived for the page on show.
            InkCanvasInputs inputs = s.canvas->inputs();
            inputs.page.background = page.background;
            inputs.page.size = QSizeF(page.width, page.height);
            inputs.readOnly = s.readOnly;
            s.canvas->setInputs(std::move(inputs));
        }
        return;
    }
    QPointer<NotebookEditorPane> self(this);
    ProviderContainer& scope = *s.config.scope;
    InkCanvasController::AudioLinkSource audioLinks;
    const StrokeAudioLinkSource linkSource = scope.read(strokeAudioLinkSourceProvider);
    if (linkSource && !s.config.playback)
        audioLinks = [linkSource, id = s.config.notebookId] { return linkSource(id); };
    auto repository = s.repository;
    auto reporter = scope.read(errorReporterProvider);
    auto controller = std::make_shared<InkCanvasController>(
        page.id, s.pageStore, *s.config.settings,
        [changed = s.changed, repository, id = s.config.notebookId] {
            *changed = true;
            runDetached([](std::shared_ptr<NotebookRepository> repo, QString notebookId) -> QCoro::Task<> {
                auto touch = repo->touchNotebook(notebookId);
                co_await touch;
            }(repository, id));
        },
        [self, reporter](std::exception_ptr error) {
            if (reporter)
                reporter->reportError(error, QString());
            if (self && self->isVisible())
                showAppMessage(self->state_->config.scope, self, appTextsOf(self).inkStrokeSaveFailed());
        },
        audioLinks);
    controller->feedback = [] {}; // no haptics on the desktop
    auto previous = std::exchange(s.controller, controller);
    runDetached(loadPageIntoController(s.pageStore, controller));

    // The new canvas first, then the old one goes; the old controller is disposed once its
    // saves are written.
    InkCanvasInputs inputs;
    inputs.controller = controller.get();
    inputs.settings = s.config.settings;
    inputs.viewport = &s.config.paneState->viewport();
    inputs.page = InkCanvasPage{page.id, page.background, QSizeF(page.width, page.height)};
    inputs.imageCache = s.imageCache.get();
    inputs.readOnly = s.readOnly;
    inputs.playback = s.config.playback;
    inputs.tabletPen = s.config.scope ? s.config.scope->read(tabletPenStateProvider) : nullptr;
    auto background = isDocumentPage(page.background)
                          ? std::make_unique<PageBackgroundLayer>(s.config.scope, page, inputs.viewport, this)
                          : nullptr;
    if (background) {
        PageBackgroundLayer* layer = background.get();
        inputs.pageImageRasters = [layer] { return layer->rasters(); };
        inputs.pageImageNotifier = layer;
    }
    auto* canvas = new InkCanvas(std::move(inputs), s.pageArea);
    canvas->setObjectName(QStringLiteral("ink-canvas"));
    canvas->lower();
    delete s.canvas.data();
    delete s.placeholder.data();
    s.canvas = canvas;
    s.background = std::move(background);
    if (s.background) {
        s.placeholder = new PageBackgroundPlaceholder(s.background.get(), s.pageArea);
        s.placeholder->stackUnder(s.peek);
    }
    s.canvasPageId = page.id;
    canvas->setGeometry(s.pageArea->rect());
    canvas->show();
    if (s.placeholder) {
        s.placeholder->setGeometry(s.pageArea->rect());
        s.placeholder->show();
    }
    // Whoever follows the pane's controller (the toolbar) moves to the new one before the old
    // one can go.
    s.config.paneState->setController(controller);
    if (previous)
        runDetached([](std::shared_ptr<InkCanvasController> old) -> QCoro::Task<> {
            old->dispose();
            co_await old->waitForSaves();
        }(std::move(previous)));
}

void NotebookEditorPane::relayout()
{
    State& s = *state_;
    const bool split = bool(s.config.close);
    const bool hasPages = s.ready && !s.pages.empty();
    const bool stripShown = !s.readOnly && !s.config.playback && width() >= kSideStripMinWidth;
    const int count = int(s.pages.size());
    s.paneHeader->setVisible(split);
    s.paneHeader->setActive(s.config.active);
    s.strip->setVisible(stripShown && hasPages);
    s.loading->setVisible(!hasPages);
    if (s.loading->isVisible())
        s.loading->setGeometry(s.pageArea->width() / 4, s.pageArea->height() / 2, s.pageArea->width() / 2, 4);
    const bool plain = hasPages && (s.readOnly || s.config.playback);
    s.plainBar->setVisible(plain);
    s.pageBar->setVisible(hasPages && !plain && !stripShown);
    if (s.canvas)
        s.canvas->setVisible(hasPages);
    if (!hasPages)
        return;
    s.strip->setPage(s.shownPage, count);
    s.plainBar->setPage(s.shownPage, count);
    s.pageBar->setPage(s.shownPage, count);
    const QWidget* window = this->window();
    s.pageBar->setWide(split || !window || window->width() >= 600);

    const NotebookPage& page = s.pages[size_t(s.shownPage)];
    InkViewport& viewport = s.config.paneState->viewport();
    viewport.setPageSize(QSizeF(page.width, page.height));
    viewport.setPageNeighbours(s.shownPage < count - 1, s.shownPage > 0);
    if (s.pendingEdgeJump) {
        const bool top = *s.pendingEdgeJump;
        s.pendingEdgeJump.reset();
        viewport.jumpToPageEdge(top);
    }
    std::optional<NotebookPage> previous;
    std::optional<NotebookPage> next;
    if (s.shownPage > 0)
        previous = s.pages[size_t(s.shownPage - 1)];
    if (s.shownPage < count - 1)
        next = s.pages[size_t(s.shownPage + 1)];
    s.peek->setNeighbours(previous, next);
    s.peek->raise();
    if (s.background)
        QTimer::singleShot(0, this, [self = QPointer<NotebookEditorPane>(this)] {
            if (self && self->state_->background)
                self->state_->background->afterFrame();
        });
}

void NotebookEditorPane::handleViewportChange()
{
    State& s = *state_;
    if (s.ready)
        s.saver->scheduleViewStateSave();
    QPointer<NotebookEditorPane> self(this);
    s.settler->settleIfNeeded(
        [self](bool forward) -> std::optional<QSizeF> {
            if (!self)
                return std::nullopt;
            const State& st = *self->state_;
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
            self->setCurrentPage(self->state_->shownPage + (forward ? 1 : -1));
        });
}

void NotebookEditorPane::reloadWhenIdle(QString pageId)
{
    State& s = *state_;
    // A reload under a running pen, eraser or lasso gesture would swap the strokes the gesture
    // works on; it waits until the gesture ends.
    const bool busy = (s.canvas && s.canvas->activeAction()) || (s.controller && s.controller->selectionMoving());
    if (busy) {
        QTimer::singleShot(100, this, [this, pageId] { reloadWhenIdle(pageId); });
        return;
    }
    if (!s.controller || s.controller->pageId() != pageId)
        return;
    runDetached(reloadPageContent(std::weak_ptr<InkCanvasController>(s.controller), s.pageStore));
}

QCoro::Task<> NotebookEditorPane::settlePageSaves()
{
    auto controller = state_->controller;
    if (!controller)
        co_return;
    controller->commitPendingTextEdit();
    co_await controller->waitForSaves();
}

QCoro::Task<> NotebookEditorPane::addPageAfterShown(std::optional<PageBackground> background)
{
    QPointer<NotebookEditorPane> self(this);
    EditorImportTarget target{this, state_->config.scope, state_->config.notebookId, state_->shownPage};
    auto task = addPageAfterCurrent(target, background, [self](qint64 index) {
        if (self)
            self->setCurrentPage(int(index), true);
    });
    co_await task;
}

QCoro::Task<> NotebookEditorPane::chooseAndAddPage()
{
    QPointer<NotebookEditorPane> self(this);
    const auto page = currentPage();
    std::optional<PageBackground> preselected;
    if (page && !isDocumentPage(page->background))
        preselected = page->background;
    auto sheet = showPageTemplateSheet(this, appTextsOf(this).pagesNewPage(), preselected);
    const std::optional<PageBackground> chosen = co_await sheet;
    if (!self || !chosen)
        co_return;
    auto add = self->addPageAfterShown(chosen);
    co_await add;
}

QCoro::Task<> NotebookEditorPane::deleteShownPage()
{
    QPointer<NotebookEditorPane> self(this);
    const auto page = currentPage();
    if (!page || state_->pages.size() < 2)
        co_return;
    const int index = state_->shownPage;
    auto ask = confirmDeletePage(this, index);
    const bool yes = co_await ask;
    if (!yes || !self)
        co_return;
    auto settle = self->settlePageSaves();
    co_await settle;
    if (!self)
        co_return;
    auto repository = self->state_->repository;
    const int count = int(self->state_->pages.size());
    ProviderContainer* scope = self->state_->config.scope;
    const std::shared_ptr<AssetStore> assets = scope->read(assetStoreProvider);
    const auto reporter = scope->read(errorReporterProvider);
    auto remove = repository->deletePage(page->id);
    const bool deleted = co_await remove;
    if (!deleted)
        co_return;
    // The page may have been the last user of its PDF or photo; nobody waits for the clean-up.
    runDetached([](std::shared_ptr<AssetStore> store) -> QCoro::Task<> {
        auto purge = store->purgeUnusedAssets();
        co_await purge;
    }(assets), [reporter](std::exception_ptr error) {
        if (reporter)
            reporter->reportError(error, QStringLiteral("asset_cleanup"));
    });
    if (self)
        self->setCurrentPage(std::clamp(index, 0, std::max(0, count - 2)));
}

QCoro::Task<> NotebookEditorPane::changeShownPageTemplate()
{
    QPointer<NotebookEditorPane> self(this);
    const auto page = currentPage();
    if (!page || isDocumentPage(page->background))
        co_return;
    auto sheet = showPageTemplateSheet(this, appTextsOf(this).pagesTypeOfThisPage(), page->background);
    const std::optional<PageBackground> chosen = co_await sheet;
    if (!self || !chosen || *chosen == page->background)
        co_return;
    auto database = self->state_->config.scope->read(appDatabaseProvider);
    auto write = setPageBackground(database, page->id, *chosen);
    co_await write;
}

void NotebookEditorPane::fillPageMenu(QMenu& menu, bool withDelete)
{
    const AppLocalizations& t = appTextsOf(this);
    const auto page = currentPage();
    QPointer<NotebookEditorPane> self(this);
    ProviderContainer* scope = state_->config.scope;
    const QString notebookId = state_->config.notebookId;
    const auto target = [this] {
        return EditorImportTarget{this, state_->config.scope, state_->config.notebookId, state_->shownPage};
    };
    const auto jump = [self](qint64 index) {
        if (self)
            self->setCurrentPage(int(index), true);
    };
    menu.addAction(t.pagesNewPageOtherType(), this, [this] { runDetached(chooseAndAddPage()); });
    menu.addAction(t.pagesAddFromDocument(), this, [target, jump] { runDetached(addPagesAndShow(target(), true, jump)); });
    menu.addAction(t.pagesInsertPhotoOnPage(), this, [this, target, self] {
        const auto shown = currentPage();
        if (!shown)
            return;
        runDetached(insertPhotoOnPage(target(), QSizeF(shown->width, shown->height), [self]() -> OpenPage* {
            return self ? self->controller() : nullptr;
        }));
    });
    menu.addAction(t.pagesAddFromPhotos(), this, [target, jump] { runDetached(addPagesAndShow(target(), false, jump)); });
    menu.addSeparator();
    menu.addAction(t.pagesExportAsPdf(), this, [this, scope] {
        EditorExport editor{this, controller(), state_->config.notebookId, state_->title, int(state_->pages.size()),
                            state_->shownPage};
        runDetached(exportFromEditor(editor, scope));
    });
    const auto readWithAi = [self, scope, notebookId] {
        if (!self)
            return;
        runDetached([](QPointer<NotebookEditorPane> pane, ProviderContainer* scope, QString id) -> QCoro::Task<> {
            auto settle = pane->settlePageSaves();
            co_await settle;
            if (!pane)
                co_return;
            const NotebookAiReader reader = scope->read(notebookAiReaderProvider);
            if (reader) {
                auto read = reader(pane, scope, id);
                co_await read;
            }
        }(self, scope, notebookId));
    };
    menu.addAction(t.inkPageTextTitle(), this, [this, scope, notebookId, readWithAi] {
        const auto shown = currentPage();
        if (!shown)
            return;
        runDetached([](QPointer<QWidget> screen, std::shared_ptr<PdfPageTextStore> store, QString id, QString pageId,
                       std::function<void()> read) -> QCoro::Task<> {
            auto show = showPageTextSheet(screen, store, id, pageId, read);
            co_await show;
        }(this, scope->read(pdfPageTextStoreProvider), notebookId, shown->id, readWithAi));
    });
    menu.addAction(t.inkReadTextWithAi(), this, readWithAi);
    menu.addAction(t.inkPreviousVersions(), this, [scope, notebookId] {
        pushDetached(scope->read(navigatorProvider), QStringLiteral("/notebook-versions/") + notebookId);
    });
    QAction* change = menu.addAction(t.pagesChangePageType(), this, [this] { runDetached(changeShownPageTemplate()); });
    change->setEnabled(page && !isDocumentPage(page->background));
    if (withDelete) {
        QAction* remove = menu.addAction(t.inkDeletePage(), this, [this] { runDetached(deleteShownPage()); });
        remove->setEnabled(state_->pages.size() >= 2);
    }
}

void NotebookEditorPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NotebookEditorPane::paintEvent(QPaintEvent*)
{
    // The active pane of two wears an accent frame; a single pane none.
    if (!state_->config.close || !state_->config.active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = appPaletteOf(this).accent;
    accent.setAlphaF(0.6);
    painter.setPen(QPen(accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
}

} // namespace brivane
