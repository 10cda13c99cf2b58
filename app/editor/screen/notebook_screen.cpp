/*
 * Builds the notebook screen and keeps its one or two editor panes, the bars around them and the
 * shared tool settings in step. The list of open notebooks leads: opening or closing a notebook
 * changes it, then rebuildPanes matches panes, title subscriptions and divider to it,
 * refreshChrome points the bars at the active pane's state, and layoutPanes places the panes.
 * Panes hold plain pointers to their states and to the settings, so both must outlive them.
 * Presses, keys and the window's closing arrive through an application-wide event filter, stylus
 * actions through a stream.
 */
#include "app/editor/screen/notebook_screen.h"

#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/core/app_database_provider.h"
#include "app/editor/pane/split_view_divider.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/editor/screen/notebook_pane_state.h"
#include "app/editor/wiring/editor_shortcuts.h"
#include "app/editor/wiring/pencil_actions.h"
#include "app/editor/wiring/playback_links.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/playback_binding.h"
#include "app/ink/tool_settings_store.h"
#include "app/ink/toolbar/ink_toolbar.h"
#include "app/l10n/app_texts_scope.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/split_notebook_chooser.h"
#include "app/settings/input_setup.h"
#include "app/settings/preference_store_provider.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/screen_header.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/router/router.h"
#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/toolkit_labels.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace brivane {

namespace {

// The space the panes share; its children are placed by the screen.
class PanesArea : public QWidget {
public:
    explicit PanesArea(std::function<void()> onResize, QWidget* parent)
        : QWidget(parent)
        , onResize_(std::move(onResize))
    {
    }

protected:
    // Can run while there are no panes yet; layoutPanes returns early in that case.
    void resizeEvent(QResizeEvent*) override { onResize_(); }

private:
    std::function<void()> onResize_;
};

} // namespace

// Lives on the heap at a fixed address, because the toolbar, the panes, the settings store and the
// replay bar are given pointers or references into it. The destructor takes those users down
// before the state itself goes.
struct NotebookScreen::State {
    ProviderContainer* scope = nullptr;
    NotebookScreenConfig config;
    InkToolSettings settings;
    std::unique_ptr<ToolSettingsStore> settingsStore;
    std::shared_ptr<PreferenceStore> preferences;
    // Holds one or two ids and is never empty: closePane leaves the screen instead of removing the
    // last one. After rebuildPanes, panes[i] shows openNotebooks[i].
    QStringList openNotebooks;
    std::map<QString, std::unique_ptr<NotebookPaneState>> paneStates;
    // Plain pointers to children of panesArea; the screen deletes them itself, since Qt would do
    // so only after this state is gone.
    std::vector<NotebookEditorPane*> panes;
    std::vector<QPointer<QWidget>> closingPanes; // closed, waiting for their deletion
    // Index into openNotebooks; read it through activePane(), which clamps it.
    int activePane = 0;
    double splitFraction = 0.5;
    std::unique_ptr<PlaybackBinding> playback;
    QPointer<QWidget> replayBar; // reports into `playback`: it goes first
    StreamSubscription pencilEvents;
    std::map<QString, QString> titles;
    std::map<QString, ProviderSubscription> titleSubscriptions;
    // The listener's id on listenedPaneState; it means nothing while that pointer is null.
    int activePaneListener = 0;
    NotebookPaneState* listenedPaneState = nullptr;

    ScreenHeader* header = nullptr;
    QToolButton* back = nullptr;
    QToolButton* help = nullptr;
    QToolButton* sideBySide = nullptr;
    QToolButton* more = nullptr;
    InkToolbar* toolbar = nullptr;
    QLabel* viewOnly = nullptr;
    PanesArea* panesArea = nullptr;
    SplitViewDivider* divider = nullptr;
    // Set by layoutPanes from the size of the area; a square area counts as wide.
    bool wide = true;
};

// Takes the query values as text and drops what does not fit: "2" gives the zero-based page 2,
// while "", "abc" and "-1" leave the initial page unset. An empty replay means the normal editor,
// not the playback layout.
NotebookScreenConfig notebookScreenConfigFromRoute(const QString& notebookId, const QString& page,
                                                   const QString& replay)
{
    NotebookScreenConfig config;
    config.notebookId = notebookId;
    bool ok = false;
    const int index = page.toInt(&ok);
    if (ok && index >= 0)
        config.initialPage = index;
    if (!replay.isEmpty())
        config.recordingId = replay;
    return config;
}

NotebookScreen::NotebookScreen(ProviderContainer& scope, NotebookScreenConfig config, QWidget* parent)
    : QWidget(parent)
    , state_(std::make_unique<State>())
{
    State& s = *state_;
    s.scope = &scope;
    s.config = std::move(config);
    s.openNotebooks = {s.config.notebookId};
    setObjectName(QStringLiteral("notebook-screen"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    s.header = new ScreenHeader(QString(), this);
    s.back = appBarButton(glyphText(icons::material::arrowBack), QString(), s.header);
    connect(s.back, &QToolButton::clicked, this, [this] {
        if (auto router = state_->scope->read(navigatorProvider))
            router->pop();
    });
    s.header->setLeading(s.back);
    s.help = appBarButton(glyphText(icons::material::helpOutline), QString(), s.header);
    connect(s.help, &QToolButton::clicked, this,
            [this] { runDetached(openGuidePage(this, state_->scope, GuideTopic::editor)); });
    s.sideBySide = appBarButton(glyphText(icons::material::verticalSplit), QString(), s.header);
    connect(s.sideBySide, &QToolButton::clicked, this, [this] {
        // The sheet can outlast the screen, so the pointer is checked again after the wait. It is
        // passed as a parameter because a coroutine keeps its parameters in its own frame, while
        // the captures of this temporary lambda would be gone by the time it resumes.
        QPointer<NotebookScreen> self(this);
        runDetached([](QPointer<NotebookScreen> screen) -> QCoro::Task<> {
            auto choose = chooseSplitNotebook(screen, screen->state_->scope, screen->state_->openNotebooks.first(),
                                              screen->state_->openNotebooks);
            const std::optional<QString> id = co_await choose;
            if (screen && id)
                screen->openSideBySide(*id);
        }(self));
    });
    QList<QWidget*> actions{s.help, s.sideBySide};
    // The guide lives on the web site; a build without one could only fail to open it.
    if (scope.read(websiteHostProvider).isEmpty()) {
        actions.removeOne(s.help);
        s.help->hide();
    }
    // The lecture recorder's button, for the notebook the screen opened with.
    if (const NotebookRecordButtonBuilder recordButton = scope.read(notebookRecordButtonProvider)) {
        // The id is copied into the callback, so the button keeps naming this notebook whichever
        // pane is active. Until the summary arrives the title it gets is empty.
        const QString notebookId = s.config.notebookId;
        if (QWidget* button = recordButton(
                scope, notebookId, [this, notebookId] { return state_->titles[notebookId]; }, s.header))
            actions.prepend(button);
    }
    // A shared notebook's presence and comments, for the notebook the screen opened with.
    if (const SharedNotebookBarBuilder shared = scope.read(sharedNotebookBarProvider)) {
        const QString notebookId = s.config.notebookId;
        QWidget* items = shared(
            scope, notebookId,
            [this, notebookId] {
                // The state is made on demand, so asking before the pane has a controller gives an
                // empty page id rather than a failure.
                const NotebookPaneState* pane = paneStateFor(notebookId);
                return pane && pane->controller() ? pane->controller()->pageId() : QString();
            },
            [this, notebookId](const QString& pageId) {
                // openPage is a slot the pane fills while it lives; it is tested because the state
                // can exist before the pane does.
                if (NotebookPaneState* pane = paneStateFor(notebookId); pane && pane->openPage)
                    pane->openPage(pageId);
            },
            s.header);
        if (items)
            actions.prepend(items);
    }
    s.header->setActions(actions);
    layout->addWidget(s.header);

    s.toolbar = new InkToolbar(&s.settings, this);
    layout->addWidget(s.toolbar);
    s.viewOnly = new QLabel(this);
    s.viewOnly->setObjectName(QStringLiteral("view-only-banner"));
    s.viewOnly->setAlignment(Qt::AlignCenter);
    s.viewOnly->hide();
    layout->addWidget(s.viewOnly);
    s.panesArea = new PanesArea([this] { layoutPanes(); }, this);
    layout->addWidget(s.panesArea, 1);

    // The editor screen's start: stored tool settings, the input set-up, the lecture links.
    s.preferences = scope.read(preferenceStoreProvider);
    s.settingsStore = std::make_unique<ToolSettingsStore>(s.settings, preferenceReader(s.preferences),
                                                          preferenceWriter(s.preferences));
    // The binding must exist before rebuildPanes runs, since each pane is given its address when
    // it is made. Its presence is also what the rest of the screen tests for playback: no second
    // pane, no toolbar, no shortcuts.
    if (s.config.recordingId) {
        s.playback = std::make_unique<PlaybackBinding>();
        s.playback->recordingId = *s.config.recordingId;
        QPointer<NotebookScreen> self(this);
        // The links load in the background while the screen is already usable. They are handed
        // over only if the screen and its binding are still there when the load ends.
        runDetached([](QPointer<NotebookScreen> screen, std::shared_ptr<AppDatabase> db, QString notebookId,
                       QString recordingId) -> QCoro::Task<> {
            std::vector<PlaybackLink> links;
            try {
                auto load = loadPlaybackLinks(db, notebookId, recordingId);
                links = co_await load;
            } catch (...) {
                // Without its links the replay turns no pages.
            }
            if (screen && screen->state_->playback)
                setPlaybackLinks(*screen->state_->playback, std::move(links));
        }(self, scope.read(appDatabaseProvider), s.config.notebookId, *s.config.recordingId));
        if (const ReplayAudioBarBuilder replayBar = scope.read(replayAudioBarProvider)) {
            s.replayBar = replayBar(scope, *s.config.recordingId, *s.playback, this);
            if (s.replayBar)
                layout->addWidget(s.replayBar);
        }
    }
    keepWhileAlive(this,
                   scope.listen(
                       inputSetupProvider,
                       [this](const auto&, const std::optional<InputSetup>& setup) {
                           state_->settings.applyInputSetup(effectiveInputSetup(setup));
                       },
                       true));
    // Applies the input set-up in force now, before the restore of the stored tools is started;
    // the listener above takes care of later changes.
    s.settings.applyInputSetup(effectiveInputSetup(scope.read(inputSetupProvider)));
    runDetached(s.settingsStore->restoreToolSettings());
    // Keys and presses go to whichever child has the focus or lies under the pointer, so only a
    // filter on the application sees them all. It also sees other windows' events, which
    // eventFilter has to sort out.
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { settleBeforeQuit(); });
    // A replay takes no stylus actions, so nothing is subscribed. Otherwise each event passes the
    // same check as the keyboard shortcuts.
    if (!s.playback) {
        const auto source = scope.read(pencilActionSourceProvider);
        if (source) {
            QPointer<NotebookScreen> self(this);
            s.pencilEvents = source->events().listen([self](const PencilEvent& event) {
                if (self && self->editorShortcutsActive())
                    handlePencilAction(self, &self->state_->settings, event);
            });
        }
    }
    keepWhileAlive(this,
                   scope.listen(notebookEditRightsProvider, [this](const auto&, const auto&) { refreshChrome(); }));
    // Comes last: the panes take pointers to the settings and the playback binding, and the
    // refresh at its end uses the header, the toolbar and the banner.
    rebuildPanes();
}

// Deletes by hand what Qt would otherwise delete as child widgets. Qt does that in the base class
// destructor, after state_ is already destroyed, and the panes, the toolbar and the replay bar
// would then still point into it.
NotebookScreen::~NotebookScreen()
{
    State& s = *state_;
    qApp->removeEventFilter(this);
    s.pencilEvents.cancel();
    delete s.replayBar.data();
    if (s.listenedPaneState)
        s.listenedPaneState->removeListener(s.activePaneListener);
    // The toolbar lets go of the controller first; the panes go before the states they show
    // and the settings they draw with.
    s.toolbar->setController(nullptr);
    s.toolbar->setViewport(nullptr);
    for (NotebookEditorPane* pane : s.panes)
        delete pane;
    s.panes.clear();
    // Panes closed a moment ago may still wait for their deferred deletion, and they draw with the
    // settings too. Entries already deleted read as null, and deleting null does nothing.
    for (const QPointer<QWidget>& pane : s.closingPanes)
        delete pane.data();
    delete s.toolbar;
    s.settingsStore.reset(); // writes a pending change at once
}

InkToolSettings& NotebookScreen::toolSettings()
{
    return state_->settings;
}

const QStringList& NotebookScreen::openNotebooks() const
{
    return state_->openNotebooks;
}

// The clamp needs a non-empty list, as its upper bound would otherwise be -1; closePane keeps at
// least one notebook open.
int NotebookScreen::activePane() const
{
    return std::clamp(state_->activePane, 0, int(state_->openNotebooks.size()) - 1);
}

double NotebookScreen::splitFraction() const
{
    return state_->splitFraction;
}

// Gives null outside the range, so asking for pane 1 while a single notebook is open is allowed.
NotebookEditorPane* NotebookScreen::pane(int index) const
{
    if (index < 0 || index >= int(state_->panes.size()))
        return nullptr;
    return state_->panes[size_t(index)];
}

SplitViewDivider* NotebookScreen::divider() const
{
    return state_->divider;
}

bool NotebookScreen::sideBySide() const
{
    return state_->wide;
}

// Makes the state at the first request and returns the same one until the notebook's pane closes.
// The map holds pointers, so the address stays valid while other notebooks come and go. A notebook
// closed and opened again starts with a new viewport.
NotebookPaneState* NotebookScreen::paneStateFor(const QString& notebookId)
{
    auto& entry = state_->paneStates[notebookId];
    if (!entry)
        entry = std::make_unique<NotebookPaneState>(notebookId);
    return entry.get();
}

// Does nothing for a notebook already open, for a third one, or during a replay. The new pane
// becomes the active one and the split starts at the middle.
void NotebookScreen::openSideBySide(const QString& notebookId)
{
    State& s = *state_;
    if (s.openNotebooks.contains(notebookId) || s.openNotebooks.size() >= 2 || s.playback)
        return;
    s.openNotebooks.append(notebookId);
    s.activePane = 1;
    s.splitFraction = 0.5;
    rebuildPanes();
}

void NotebookScreen::closePane(int index)
{
    State& s = *state_;
    // With one notebook left the index is not looked at: closing means leaving the screen.
    if (s.openNotebooks.size() <= 1) {
        if (auto router = s.scope->read(navigatorProvider))
            router->pop();
        return;
    }
    if (index < 0 || index >= s.openNotebooks.size())
        return;
    const QString closed = s.openNotebooks.takeAt(index);
    s.activePane = 0;
    s.splitFraction = 0.5;
    NotebookEditorPane* pane = s.panes[size_t(index)];
    // The pane leaves the list before rebuildPanes runs, which deletes at once any pane whose
    // notebook is no longer open. Here that would destroy the pane inside its own click handler.
    s.panes.erase(s.panes.begin() + index);
    // The listener has to come off while the state is certain to exist; clearing the pointer makes
    // refreshChrome register on the remaining pane's state.
    if (s.listenedPaneState && s.listenedPaneState->notebookId() == closed) {
        s.listenedPaneState->removeListener(s.activePaneListener);
        s.listenedPaneState = nullptr;
    }
    // The close may come from the pane's own header: it goes once its handler returned, and
    // its state (with the viewport the pane listens to) goes with it.
    pane->hide();
    auto found = s.paneStates.find(closed);
    if (found != s.paneStates.end()) {
        // The connection's lambda holds the last reference to the state. Qt emits destroyed from
        // the base QObject destructor, so the state is freed only after the pane's own destructor
        // has finished with it. It is a shared pointer because the lambda must be copyable.
        std::shared_ptr<NotebookPaneState> leaving(found->second.release());
        s.paneStates.erase(found);
        connect(pane, &QObject::destroyed, [leaving] {});
    }
    // Remembered in case the screen is destroyed before the event loop gets to the deferred
    // deletion.
    s.closingPanes.emplace_back(pane);
    pane->deleteLater();
    s.titleSubscriptions.erase(closed);
    rebuildPanes();
}

// Runs for every press inside a pane, so it returns at once when that pane is already active.
void NotebookScreen::setActivePane(int index)
{
    State& s = *state_;
    if (index == s.activePane || index < 0 || index >= s.openNotebooks.size())
        return;
    s.activePane = index;
    for (size_t i = 0; i < s.panes.size(); ++i)
        s.panes[i]->setActive(int(i) == index);
    refreshChrome();
}

// The fraction is limited for the present size here, and again in layoutPanes, because the area
// can shrink later without a new fraction being set.
void NotebookScreen::setSplitFraction(double fraction)
{
    state_->splitFraction = clampSplit(fraction, splitExtent());
    layoutPanes();
}

// The pixels the two panes share along the split, without the 20 of the divider and, when side by
// side, the outer margins of 4 each. An area of 1000 by 600 gives 1000 - 8 - 20 = 972; one of 600
// by 1000 is stacked and gives 1000 - 20 = 980. The result is negative in a tiny area.
double NotebookScreen::splitExtent() const
{
    const QSize size = state_->panesArea->size();
    const bool wide = size.width() >= size.height();
    return (wide ? size.width() - 8 : size.height()) - 20;
}

// Brings the panes in line with openNotebooks. A pane whose notebook stays open is reused, so its
// page and any text being typed survive when the other pane opens or closes.
void NotebookScreen::rebuildPanes()
{
    State& s = *state_;
    const bool split = s.openNotebooks.size() == 2;
    // Keep the panes of notebooks still open; make the missing ones.
    std::vector<NotebookEditorPane*> panes;
    for (int i = 0; i < s.openNotebooks.size(); ++i) {
        const QString id = s.openNotebooks[i];
        auto found = std::find_if(s.panes.begin(), s.panes.end(),
                                  [&](NotebookEditorPane* pane) { return pane && pane->notebookId() == id; });
        NotebookEditorPane* pane = nullptr;
        if (found != s.panes.end()) {
            // Emptying the slot marks the pane as taken: the search skips null entries, and the
            // clean-up loop below deletes only what was not taken.
            pane = *found;
            *found = nullptr;
        } else {
            NotebookEditorPaneConfig config;
            config.scope = s.scope;
            config.notebookId = id;
            config.settings = &s.settings;
            config.paneState = paneStateFor(id);
            // The page asked for by the route belongs to the first notebook; one opened beside it
            // gets no page.
            config.initialPage = i == 0 ? s.config.initialPage : std::nullopt;
            config.playback = s.playback.get();
            pane = new NotebookEditorPane(std::move(config), s.panesArea);
            pane->show();
        }
        pane->setActive(i == activePane());
        QPointer<NotebookScreen> self(this);
        // The index is looked up when the action runs, because closing the first pane moves the
        // other from 1 to 0. A single pane gets an empty action.
        pane->setCloseAction(split ? std::function<void()>([self, id] {
            if (self)
                self->closePane(int(self->state_->openNotebooks.indexOf(id)));
        })
                                   : std::function<void()>());
        panes.push_back(pane);
    }
    for (NotebookEditorPane* leftover : s.panes)
        delete leftover;
    s.panes = std::move(panes);
    // One subscription per open notebook, however often the panes are rebuilt. While there is no
    // summary the title is empty.
    for (const QString& id : s.openNotebooks)
        if (!s.titleSubscriptions.count(id))
            s.titleSubscriptions[id] = s.scope->listen(
                notebookSummaryProvider(id),
                [this, id](const auto&, const AsyncValue<std::optional<NotebookSummary>>& next) {
                    const auto summary = next.valueOr(std::nullopt);
                    state_->titles[id] = summary ? summary->title : QString();
                    refreshChrome();
                },
                true);
    // The divider exists only in split view, and is made before layoutPanes runs, which uses it
    // whenever there are two panes.
    if (split && !s.divider) {
        s.divider = new SplitViewDivider(Qt::Horizontal, s.panesArea);
        s.divider->setObjectName(QStringLiteral("divider"));
        // A drag arrives in pixels and is turned into a share of the extent: 97.2 pixels of 972
        // move the split by 0.1. A step is already a fraction.
        s.divider->onDrag = [this](double pixels) { setSplitFraction(state_->splitFraction + pixels / splitExtent()); };
        s.divider->onStep = [this](double step) { setSplitFraction(state_->splitFraction + step); };
        s.divider->onDoubleTap = [this] {
            state_->splitFraction = 0.5;
            layoutPanes();
        };
        s.divider->show();
    } else if (!split && s.divider) {
        delete s.divider;
        s.divider = nullptr;
    }
    refreshChrome();
    layoutPanes();
}

void NotebookScreen::layoutPanes()
{
    State& s = *state_;
    const QSize size = s.panesArea->size();
    s.wide = size.width() >= size.height();
    if (s.panes.empty())
        return;
    if (s.panes.size() == 1) {
        s.panes[0]->setGeometry(4, 0, std::max(0, size.width() - 8), size.height());
        return;
    }
    // A divider gets its axis when it is made, so when the area turns from wide to tall it is
    // replaced, and the new one takes over the callbacks.
    if (s.divider && s.divider->axis() != (s.wide ? Qt::Horizontal : Qt::Vertical)) {
        auto* old = s.divider;
        s.divider = new SplitViewDivider(s.wide ? Qt::Horizontal : Qt::Vertical, s.panesArea);
        s.divider->setObjectName(QStringLiteral("divider"));
        s.divider->onDrag = old->onDrag;
        s.divider->onStep = old->onStep;
        s.divider->onDoubleTap = old->onDoubleTap;
        delete old;
        s.divider->show();
    }
    // The limited value is stored, so the next drag starts from what is on the screen.
    s.splitFraction = clampSplit(s.splitFraction, splitExtent());
    const auto [first, second] = splitFlexes(s.splitFraction);
    const double extent = std::max(0.0, splitExtent());
    // The second pane gets the remainder instead of being rounded itself, so the two always add
    // up. With equal flexes an extent of 971 gives 486 and 485; rounding both would give 972.
    const int firstExtent = int(std::lround(extent * first / double(first + second)));
    const int secondExtent = int(extent) - firstExtent;
    if (s.wide) {
        // For an area 1000 wide with equal flexes the first pane covers 4 to 490, the divider 490
        // to 510 and the second pane 510 to 996, which leaves the margin of 4 on the right.
        s.panes[0]->setGeometry(4, 0, firstExtent, size.height());
        s.divider->setGeometry(4 + firstExtent, 0, 20, size.height());
        s.panes[1]->setGeometry(4 + firstExtent + 20, 0, secondExtent, size.height());
    } else {
        s.panes[0]->setGeometry(4, 0, size.width() - 8, firstExtent);
        s.divider->setGeometry(4, firstExtent, size.width() - 8, 20);
        s.panes[1]->setGeometry(4, firstExtent + 20, size.width() - 8, secondExtent);
    }
    s.divider->setRatio(s.splitFraction);
    // A pane made after the divider would otherwise be stacked above it.
    s.divider->raise();
}

// Sets titles, visibility and the toolbar's targets anew from the present state, so it can be
// called after any change and as often as needed.
void NotebookScreen::refreshChrome()
{
    State& s = *state_;
    const bool split = s.openNotebooks.size() == 2;
    const int active = activePane();
    const QString activeId = s.openNotebooks.value(active);
    // Texts come from the catalogue of the window the screen is mounted in.
    if (const AppLocalizations* t = findAppTexts(this)) {
        s.header->setTitle(split ? t->inkSplitTwoNotebooks() : s.titles[activeId]);
        s.help->setToolTip(t->guide());
        s.sideBySide->setToolTip(t->inkOpenNotebookSideBySide());
        s.back->setToolTip(toolkitLabelsFor(QLocale(t->localeName())).back);
        s.viewOnly->setText(t->sharingRoleViewOnly());
    }
    s.sideBySide->setVisible(!split && !s.playback);
    // Edit rights are those of the active notebook, so in split view the toolbar and the view-only
    // banner can change places when the other pane becomes active.
    const bool editable = notebookEditable(s.scope->read(notebookEditRightsProvider), activeId);
    s.toolbar->setVisible(editable && !s.playback);
    s.viewOnly->setVisible(!editable);
    // The toolbar follows the active pane's controller as it changes with its pages.
    NotebookPaneState* paneState = s.paneStates.count(activeId) ? s.paneStates[activeId].get() : nullptr;
    // The listener moves only when another state becomes active, so repeated refreshes do not add
    // a second one. It holds the state as a plain pointer, which is why closePane and the
    // destructor remove it before that state goes.
    if (paneState != s.listenedPaneState) {
        if (s.listenedPaneState)
            s.listenedPaneState->removeListener(s.activePaneListener);
        s.listenedPaneState = paneState;
        if (paneState) {
            QPointer<NotebookScreen> self(this);
            s.activePaneListener = paneState->addListener([self, paneState] {
                if (self)
                    self->state_->toolbar->setController(paneState->controller());
            });
        }
    }
    // Set directly as well, because the listener hears only later changes and the pane may already
    // have its controller.
    s.toolbar->setController(paneState ? paneState->controller() : nullptr);
    s.toolbar->setViewport(paneState ? &paneState->viewport() : nullptr);
    for (size_t i = 0; i < s.panes.size(); ++i)
        s.panes[i]->setActive(int(i) == active);
}

bool NotebookScreen::editorShortcutsActive() const
{
    const State& s = *state_;
    if (!isVisible() || s.playback)
        return false;
    // A dialog, menu or sheet over the editor takes the keys for itself.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        ModalBottomSheet::anyOpenOver(window()))
        return false;
    const QString activeId = s.openNotebooks.value(activePane());
    return notebookEditable(s.scope->read(notebookEditRightsProvider), activeId);
}

void NotebookScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        refreshChrome();
}

// Runs on the application's aboutToQuit signal, while the panes and the database connection are
// still in place.
void NotebookScreen::settleBeforeQuit()
{
    // Nothing queued runs once the event loop has ended, and the screen goes only after it: the
    // quit waits here for the closing chain of every pane (typed text, saves, snapshot), turning
    // the loop itself, but never longer than the limit, so a stuck database cannot hold the
    // process.
    std::vector<QPointer<NotebookEditorPane>> panes(state_->panes.begin(), state_->panes.end());
    // Shared, because after the time limit this function returns while the coroutine may still be
    // waiting and will write the flag later.
    auto done = std::make_shared<bool>(false);
    // Takes the panes one after another, so the limit covers all of them together. A failure in
    // one does not keep the next from finishing.
    auto settle = [](std::vector<QPointer<NotebookEditorPane>> panes, std::shared_ptr<bool> done) -> QCoro::Task<> {
        for (const QPointer<NotebookEditorPane>& pane : panes) {
            if (!pane)
                continue;
            try {
                auto closing = pane->settleForExit();
                co_await closing;
            } catch (...) {
                // Reported by the save chain already.
            }
        }
        *done = true;
    };
    runDetached(settle(std::move(panes), done));
    turnEventLoopUntil([&done] { return *done; }, kQuitWaitLimitMs);
}

void NotebookScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshChrome();
}

// Close and press events are only watched and go on to their receiver. A key goes no further when
// handleEditorKey returns true.
bool NotebookScreen::eventFilter(QObject* watched, QEvent* event)
{
    State& s = *state_;
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && watched == window() && watched != this) {
        // The window closes: the boxes being typed are finished while their canvases still stand.
        for (NotebookEditorPane* pane : s.panes)
            if (InkCanvasController* controller = pane->controller())
                controller->commitPendingTextEdit();
        return false;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::TabletPress || type == QEvent::TouchBegin) {
        // The receiver can be a window object that is no widget; the cast then gives null and the
        // loop does not run. A press on any child of a pane, such as its canvas, makes that pane
        // active before the child handles it.
        auto* widget = qobject_cast<QWidget*>(watched);
        for (size_t i = 0; widget && i < s.panes.size(); ++i)
            if (s.panes[i] == widget || s.panes[i]->isAncestorOf(widget))
                const_cast<NotebookScreen*>(this)->setActivePane(int(i));
        return false;
    }
    if (type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Leaves alone keys meant for other windows, and all keys while a dialog, a menu, a sheet, a
    // replay or missing edit rights rule the shortcuts out.
    if (!widget || widget->window() != window() || !editorShortcutsActive())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int active = activePane();
    NotebookPaneState* paneState = s.paneStates[s.openNotebooks.value(active)].get();
    // The controller and the viewport are fetched when the handler asks for them, not captured
    // here, as a page turn replaces the controller.
    EditorKeyContext context{
        &s.settings, [paneState] { return paneState ? paneState->controller() : nullptr; },
        [paneState] { return paneState ? &paneState->viewport() : nullptr; },
        [paneState](int delta) {
            if (paneState && paneState->stepPage)
                paneState->stepPage(delta);
        },
        [paneState] { return editorTextInputActive(paneState ? paneState->controller() : nullptr); }};
    return handleEditorKey(context, *key);
}

} // namespace brivane
