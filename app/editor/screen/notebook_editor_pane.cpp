/*
 * Shows one notebook page at a time for inking, with the page controls that suit its width and
 * rights. The session holds the pages and the ink controller and answers through callbacks:
 * `changed` runs render, which ends in relayout, and `controllerCreated` runs showCanvas, which
 * swaps the canvas. Page changes asked for by the strip, the bars, the menu or the shared pane
 * state go to the session first, and the widgets follow from its callbacks. Adding, deleting and
 * retyping pages are coroutines that wait for a sheet, a dialog or an import, so they hold the
 * pane by QPointer and check it afterwards.
 */
#include "app/editor/screen/notebook_editor_pane.h"

#include "app/base/app_state.h"
#include "app/base/navigator.h"
#include "app/base/tablet_pen.h"
#include "app/editor/backgrounds/page_background_layer.h"
#include "app/editor/backgrounds/page_background_placeholder.h"
#include "app/editor/pane/delete_page_dialog.h"
#include "app/editor/pane/editor_side_strip.h"
#include "app/editor/pane/neighbour_page_peek.h"
#include "app/editor/pane/page_navigation.h"
#include "app/editor/pane/page_template_sheet.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/editor/screen/notebook_editor_session.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/page_image_cache.h"
#include "app/pages/import/import_flows.h"
#include "app/pages/pdf/page_text_sheet.h"
#include "app/pages/pdf_export_flow.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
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

// Tells pages whose background comes from an asset from those with a drawn template. The answer
// decides whether showCanvas builds a background layer, and whether the page's type can be changed
// or offered as the preselected type of a new page.
bool isDocumentPage(PageBackground background)
{
    return background == PageBackground::pdf || background == PageBackground::image;
}

// Stacks the canvas, the background placeholder and the neighbour peek over one another.
class PageArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // These widgets lie over one another and so are in no layout; without this they would keep
    // their old size when the area changes.
    void resizeEvent(QResizeEvent*) override
    {
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->setGeometry(rect());
    }
};

} // namespace

// The plain widget pointers belong to Qt's parent tree and live as long as the pane. The canvas
// and the placeholder are replaced when another page is shown, so they are held by QPointer and
// read as null once deleted.
struct NotebookEditorPane::State {
    NotebookEditorPaneConfig config;
    std::unique_ptr<NotebookEditorSession> session;
    // Kept here rather than in the canvas, so images already loaded survive a change of page.
    // Canvases get a bare pointer to it and must be gone before this state is.
    std::shared_ptr<PageImageCache> imageCache;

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
    // The page the canvas was built for. It can differ from the session's current page while a
    // switch is under way, and render relies on it to notice that.
    QString canvasPageId;
};

// The order matters: the widgets come first because the session's callbacks use them, the
// callbacks are set next, and start() runs last, so nothing the session reports can meet a missing
// widget or an empty callback.
NotebookEditorPane::NotebookEditorPane(NotebookEditorPaneConfig config, QWidget* parent)
    : QWidget(parent)
    , state_(std::make_unique<State>())
{
    State& s = *state_;
    s.config = std::move(config);
    ProviderContainer& scope = *s.config.scope;
    NotebookPaneState& paneState = *s.config.paneState;
    // Makes this pane the holder of the shared state; the destructor checks this mark before
    // clearing anything.
    paneState.pane = this;
    setObjectName(QStringLiteral("notebook-editor-pane"));

    s.imageCache = std::make_shared<PageImageCache>(
        [assets = scope.read(assetStoreProvider)](QString assetId) { return assets->resolveAssetPath(assetId); });

    auto* layout = new QVBoxLayout(this);
    // Leaves a 2 px rim free for the accent frame that paintEvent draws, which the child widgets
    // would otherwise cover.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    s.paneHeader = new PaneHeader(this);
    // Looks the action up at the moment of the click, so a later setCloseAction takes effect
    // without wiring the header again.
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
    // In Qt an empty range from 0 to 0 makes the bar a busy indicator with no percentage.
    s.loading->setRange(0, 0);
    s.loading->setTextVisible(false);
    s.loading->setFixedHeight(4);
    s.peek = new NeighbourPagePeek(&paneState.viewport(), s.pageArea);
    // The peek lies over the canvas and is raised on every relayout with pages, so it has to let
    // the mouse through or no stroke would reach the canvas.
    s.peek->setAttribute(Qt::WA_TransparentForMouseEvents);
    s.peek->setThumbnailScope(s.config.scope);

    s.session = std::make_unique<NotebookEditorSession>(
        NotebookEditorSessionConfig{s.config.scope, s.config.notebookId, s.config.settings, s.config.paneState,
                                    s.config.initialPage, s.config.playback});
    NotebookEditorSession& session = *s.session;
    session.changed = [this] { render(); };
    session.titleChanged = [this](const QString& title) { state_->paneHeader->setTitle(title); };
    session.controllerCreated = [this](const NotebookPage& page, InkCanvasController* controller) {
        showCanvas(page, controller);
    };
    session.saveFailed = [this] {
        if (isVisible())
            showAppMessage(state_->config.scope, this, appTextsOf(this).inkStrokeSaveFailed());
    };
    // Asks the canvas of the moment, which changes with the page; with no canvas there is no
    // gesture.
    session.gestureRunning = [this] { return state_->canvas && state_->canvas->activeAction(); };
    // The pane state is shared and holds these two functions beyond this constructor, so they must
    // not keep a bare pointer to the pane.
    QPointer<NotebookEditorPane> self(this);
    paneState.stepPage = [self](int delta) {
        if (self)
            self->stepPage(delta);
    };
    paneState.openPage = [self](const QString& pageId) {
        if (self)
            self->goToPageById(pageId);
    };
    session.start();
}

// Takes things down against the direction of use: the canvas refers to the controller, the
// background layer and the image cache, so it goes before them, and the session goes last.
NotebookEditorPane::~NotebookEditorPane()
{
    State& s = *state_;
    NotebookPaneState& paneState = *s.config.paneState;
    // Another pane may already have taken over the same pane state. Clearing it without this check
    // would cut that pane's links.
    if (paneState.pane == this) {
        paneState.stepPage = {};
        paneState.openPage = {};
        paneState.pane = nullptr;
    }
    // Stopped before the widgets go, since the session's callbacks reach into them.
    s.session->stop();
    delete s.canvas.data();
    s.background.reset();
    // Lets go of the controller and runs the closing chain.
    s.session.reset();
}

const QString& NotebookEditorPane::notebookId() const
{
    return state_->config.notebookId;
}

// The header and the frame both show the active state: the header is told directly, and update()
// asks for the frame to be painted again.
void NotebookEditorPane::setActive(bool active)
{
    if (state_->config.active == active)
        return;
    state_->config.active = active;
    state_->paneHeader->setActive(active);
    update();
}

// Having a close action is what marks the pane as one of two. An empty function makes it a single
// pane again, and relayout then hides the header.
void NotebookEditorPane::setCloseAction(std::function<void()> close)
{
    state_->config.close = std::move(close);
    render();
}

bool NotebookEditorPane::ready() const
{
    return state_->session->ready();
}

int NotebookEditorPane::shownPage() const
{
    return state_->session->shownPage();
}

const std::vector<NotebookPage>& NotebookEditorPane::pages() const
{
    return state_->session->pages();
}

std::optional<NotebookPage> NotebookEditorPane::currentPage() const
{
    return state_->session->currentPage();
}

InkCanvas* NotebookEditorPane::canvas() const
{
    return state_->canvas.data();
}

InkCanvasController* NotebookEditorPane::controller() const
{
    return state_->session->controller();
}

bool NotebookEditorPane::readOnly() const
{
    return state_->session->readOnly();
}

// isHidden() reflects the choice made in relayout even while the window is not on screen, where
// isVisible() would be false.
bool NotebookEditorPane::sideStripShown() const
{
    return !state_->strip->isHidden();
}

bool NotebookEditorPane::pageBarShown() const
{
    return !state_->pageBar->isHidden() || !state_->plainBar->isHidden();
}

// `waitForPage` is passed as true where the index belongs to a page that was just added, and left
// at its default for plain navigation.
void NotebookEditorPane::setCurrentPage(int index, bool waitForPage)
{
    state_->session->setCurrentPage(index, waitForPage);
}

void NotebookEditorPane::goToPageById(const QString& pageId)
{
    state_->session->goToPageById(pageId);
}

void NotebookEditorPane::stepPage(int delta)
{
    state_->session->stepPage(delta);
}

// Brings an existing canvas in line with the session. It does not switch pages: that is the work
// of showCanvas, which runs when the session has a controller for the new page.
void NotebookEditorPane::render()
{
    State& s = *state_;
    // Without the id check, the canvas of the page being left would take on the background and
    // size of the page being opened.
    if (const auto page = s.session->currentPage(); page && s.canvas && s.canvasPageId == page->id) {
        const bool readOnly = s.session->readOnly();
        // Compares first, so that the many session changes which leave these three values alone do
        // not reset the canvas inputs. The inputs are copied and altered, which keeps the
        // controller, the viewport and the rest as they were.
        if (s.canvas->inputs().page.background != page->background ||
            s.canvas->inputs().page.size != QSizeF(page->width, page->height) ||
            s.canvas->inputs().readOnly != readOnly) {
            // A template change or an edit right arrived for the page on show.
            InkCanvasInputs inputs = s.canvas->inputs();
            inputs.page.background = page->background;
            inputs.page.size = QSizeF(page->width, page->height);
            inputs.readOnly = readOnly;
            s.canvas->setInputs(std::move(inputs));
        }
    }
    relayout();
}

// Builds the canvas for a page around the controller the session created for it. Only pages with a
// PDF or photo behind them get a background layer and a placeholder; for others both end up null.
void NotebookEditorPane::showCanvas(const NotebookPage& page, InkCanvasController* controller)
{
    State& s = *state_;
    // The new canvas first, then the old one goes.
    InkCanvasInputs inputs;
    inputs.controller = controller;
    inputs.settings = s.config.settings;
    inputs.viewport = &s.config.paneState->viewport();
    inputs.page = InkCanvasPage{page.id, page.background, QSizeF(page.width, page.height)};
    inputs.imageCache = s.imageCache.get();
    inputs.readOnly = s.session->readOnly();
    inputs.playback = s.config.playback;
    inputs.tabletPen = s.config.scope ? s.config.scope->read(tabletPenStateProvider) : nullptr;
    auto background = isDocumentPage(page.background)
        ? std::make_unique<PageBackgroundLayer>(s.config.scope, page, inputs.viewport, this)
        : nullptr;
    // The canvas keeps bare pointers to the layer. They stay good when the unique_ptr is moved
    // into the state below, as a move passes on the ownership and leaves the object where it is.
    if (background) {
        PageBackgroundLayer* layer = background.get();
        inputs.pageImageRasters = [layer] { return layer->rasters(); };
        inputs.pageImageNotifier = layer;
    }
    auto* canvas = new InkCanvas(std::move(inputs), s.pageArea);
    canvas->setObjectName(QStringLiteral("ink-canvas"));
    // A new child widget starts on top of its siblings, so the canvas is sent below the loading
    // bar and the peek.
    canvas->lower();
    // The old canvas and placeholder refer to the old layer, which is destroyed when
    // `s.background` is assigned. They must therefore be deleted before that line.
    delete s.canvas.data();
    delete s.placeholder.data();
    s.canvas = canvas;
    s.background = std::move(background);
    if (s.background) {
        s.placeholder = new PageBackgroundPlaceholder(s.background.get(), s.pageArea);
        // Gives the order from bottom to top: canvas, placeholder, peek.
        s.placeholder->stackUnder(s.peek);
    }
    s.canvasPageId = page.id;
    // PageArea sizes its children just when it is resized itself, so a canvas added later needs
    // its geometry set by hand.
    canvas->setGeometry(s.pageArea->rect());
    canvas->show();
    if (s.placeholder) {
        s.placeholder->setGeometry(s.pageArea->rect());
        s.placeholder->show();
    }
}

// Chooses the visible controls from the session's state and the width, then passes the shown page
// on to them. With pages loaded exactly one control is visible: the plain bar when read-only or
// replaying, else the side strip from kSideStripMinWidth upwards, else the page bar. It runs on
// every session change and resize, so it has to be cheap and repeatable.
void NotebookEditorPane::relayout()
{
    State& s = *state_;
    const bool split = bool(s.config.close);
    const NotebookEditorSession& session = *s.session;
    const bool readOnly = session.readOnly();
    // A session that is ready but has no pages counts as still loading: the bar runs and the
    // canvas is hidden.
    const bool hasPages = session.ready() && !session.pages().empty();
    const bool stripShown = !readOnly && !s.config.playback && width() >= kSideStripMinWidth;
    const std::vector<NotebookPage>& pages = session.pages();
    const int count = int(pages.size());
    const int shownPage = session.shownPage();
    s.paneHeader->setVisible(split);
    s.paneHeader->setActive(s.config.active);
    s.strip->setVisible(stripShown && hasPages);
    s.loading->setVisible(!hasPages);
    if (s.loading->isVisible())
        s.loading->setGeometry(s.pageArea->width() / 4, s.pageArea->height() / 2, s.pageArea->width() / 2, 4);
    const bool plain = hasPages && (readOnly || s.config.playback);
    s.plainBar->setVisible(plain);
    s.pageBar->setVisible(hasPages && !plain && !stripShown);
    if (s.canvas)
        s.canvas->setVisible(hasPages);
    // Everything below indexes the page list, which may be empty up to here.
    if (!hasPages)
        return;
    s.strip->setPage(shownPage, count);
    s.plainBar->setPage(shownPage, count);
    s.pageBar->setPage(shownPage, count);
    const QWidget* window = this->window();
    // The window's width decides, not the pane's: a single pane is wide from 600 px, and a split
    // one at any width.
    s.pageBar->setWide(split || !window || window->width() >= 600);

    const NotebookPage& page = pages[size_t(shownPage)];
    InkViewport& viewport = s.config.paneState->viewport();
    viewport.setPageSize(QSizeF(page.width, page.height));
    // The first flag says whether a page follows, the second whether one comes before. On page 0
    // of 3 that is true and false; in a notebook of one page both are false.
    viewport.setPageNeighbours(shownPage<count - 1, shownPage> 0);
    // Comes after setPageSize so that the jump is made on the page now shown. A contained false is
    // a jump too, to the other edge; only an empty optional leaves the viewport alone.
    if (const std::optional<bool> top = s.session->takePendingEdgeJump())
        viewport.jumpToPageEdge(*top);
    std::optional<NotebookPage> previous;
    std::optional<NotebookPage> next;
    if (shownPage > 0)
        previous = pages[size_t(shownPage - 1)];
    if (shownPage < count - 1)
        next = pages[size_t(shownPage + 1)];
    s.peek->setNeighbours(previous, next);
    s.peek->raise();
    // Waits for the event loop to come round, so the layer is called after this layout pass. By
    // then another page may be shown, so the lambda looks the layer up again instead of holding
    // it.
    if (s.background)
        QTimer::singleShot(0, this, [self = QPointer<NotebookEditorPane>(this)] {
            if (self && self->state_->background)
                self->state_->background->afterFrame();
        });
}

QCoro::Task<> NotebookEditorPane::settlePageSaves()
{
    auto settle = state_->session->settlePageSaves();
    co_await settle;
}

QCoro::Task<> NotebookEditorPane::settleForExit()
{
    auto settle = state_->session->settleForExit();
    co_await settle;
}

// With no background given, as from the plain add buttons, the kind of page is left to
// addPageAfterCurrent.
QCoro::Task<> NotebookEditorPane::addPageAfterShown(std::optional<PageBackground> background)
{
    QPointer<NotebookEditorPane> self(this);
    EditorImportTarget target{this, state_->config.scope, state_->config.notebookId, state_->session->shownPage()};
    // Runs when the new page's index is known, perhaps after the pane was closed, hence the check.
    // The `true` tells the session to wait for that page.
    auto task = addPageAfterCurrent(target, background, [self](qint64 index) {
        if (self)
            self->setCurrentPage(int(index), true);
    });
    co_await task;
}

// Offers the shown page's template as the first choice. A PDF or photo page has none to offer, so
// nothing is preselected.
QCoro::Task<> NotebookEditorPane::chooseAndAddPage()
{
    QPointer<NotebookEditorPane> self(this);
    const auto page = currentPage();
    std::optional<PageBackground> preselected;
    if (page && !isDocumentPage(page->background))
        preselected = page->background;
    auto sheet = showPageTemplateSheet(this, appTextsOf(this).pagesNewPage(), preselected);
    const std::optional<PageBackground> chosen = co_await sheet;
    // The pane can be closed while the sheet is open, so `self` is checked before anything of the
    // pane is used. A dismissed sheet gives no choice and adds nothing.
    if (!self || !chosen)
        co_return;
    auto add = self->addPageAfterShown(chosen);
    co_await add;
}

QCoro::Task<> NotebookEditorPane::deleteShownPage()
{
    QPointer<NotebookEditorPane> self(this);
    const auto page = currentPage();
    // The last page cannot be deleted: with fewer than two pages not even the question is asked.
    if (!page || state_->session->pages().size() < 2)
        co_return;
    const int index = state_->session->shownPage();
    auto ask = confirmDeletePage(this, index);
    const bool yes = co_await ask;
    if (!yes || !self)
        co_return;
    auto remove = self->state_->session->deletePage(page->id, index);
    co_await remove;
}

// The page is copied before the sheet opens, so the write goes to the page the student asked about
// even if another is on show by then. Choosing the same template writes nothing. The canvas is not
// touched here; render picks up the new background when the session reports it.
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

// Fills the menu for both the side strip and the page bar. The strip passes false for `withDelete`
// because it has a delete action of its own. Giving `this` as the context object makes Qt drop the
// actions' connections when the pane is destroyed.
void NotebookEditorPane::fillPageMenu(QMenu& menu, bool withDelete)
{
    const AppLocalizations& t = appTextsOf(this);
    const auto page = currentPage();
    QPointer<NotebookEditorPane> self(this);
    ProviderContainer* scope = state_->config.scope;
    const QString notebookId = state_->config.notebookId;
    // A function rather than a value, so the page shown when the action is chosen counts, not the
    // one shown when the menu was filled.
    const auto target = [this] {
        return EditorImportTarget{this, state_->config.scope, state_->config.notebookId, state_->session->shownPage()};
    };
    const auto jump = [self](qint64 index) {
        if (self)
            self->setCurrentPage(int(index), true);
    };
    menu.addAction(t.pagesNewPageOtherType(), this, [this] { runDetached(chooseAndAddPage()); });
    menu.addAction(t.pagesAddFromDocument(), this,
                   [target, jump] { runDetached(addPagesAndShow(target(), true, jump)); });
    menu.addAction(t.pagesInsertPhotoOnPage(), this, [this, target, self] {
        const auto shown = currentPage();
        if (!shown)
            return;
        // The photo may arrive after a page change or after the pane is gone, so the controller is
        // asked for late and may be null.
        runDetached(insertPhotoOnPage(target(), QSizeF(shown->width, shown->height),
                                      [self]() -> OpenPage* { return self ? self->controller() : nullptr; }));
    });
    menu.addAction(t.pagesAddFromPhotos(), this,
                   [target, jump] { runDetached(addPagesAndShow(target(), false, jump)); });
    menu.addSeparator();
    menu.addAction(t.pagesExportAsPdf(), this, [this, scope] {
        const NotebookEditorSession& session = *state_->session;
        EditorExport editor{this,
                            controller(),
                            state_->config.notebookId,
                            session.title(),
                            int(session.pages().size()),
                            session.shownPage()};
        runDetached(exportFromEditor(editor, scope));
    });
    // Also handed to the page text sheet, which may call it at a later time, so it checks the pane
    // itself instead of relying on the menu's context object.
    const auto readWithAi = [self, scope, notebookId] {
        if (!self)
            return;
        // The lambda captures nothing and takes its values as parameters: those are copied into
        // the coroutine, while captures would vanish with the temporary lambda at the first wait.
        runDetached([](QPointer<NotebookEditorPane> pane, ProviderContainer* scope, QString id) -> QCoro::Task<> {
            // Pending page saves are finished before the reader starts. The pane may close during
            // that wait, so it is checked once more.
            auto settle = pane->settlePageSaves();
            co_await settle;
            if (!pane)
                co_return;
            const NotebookAiReader reader = scope->read(notebookAiReaderProvider);
            // A replaced provider may hold an empty function, and calling that would throw.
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
    // Set once, when the menu is filled. The coroutine behind the action tests the same condition
    // again, as does the one for deleting.
    change->setEnabled(page && !isDocumentPage(page->background));
    if (withDelete) {
        QAction* remove = menu.addAction(t.inkDeletePage(), this, [this] { runDetached(deleteShownPage()); });
        remove->setEnabled(state_->session->pages().size() >= 2);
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
    // A pen 2 px wide paints 1 px to each side of its path, so the path is moved in by 1 px: in a
    // 400 x 300 pane it runs from 1 to 399 and from 1 to 299, and the line is not cut off at the
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
}

} // namespace brivane
