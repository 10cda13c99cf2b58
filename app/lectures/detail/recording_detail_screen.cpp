/*
 * Shows one recording: its heading, the player or the reason it cannot play, the transcript, the
 * marks and the study panel, with rename, delete and export in the bar. The widgets are built
 * once; after that, watched providers fill state_ and call rebuild, which sets texts, visibility
 * and styles from that state and starts loading the audio when it is due. The page does not update
 * itself after a rename or a deleted mark but waits for the new provider values. Longer actions
 * are detached coroutines that hold copies or a QPointer, because the page can close while they
 * wait.
 */
#include "app/lectures/detail/recording_detail_screen.h"

#include "app/backup/export_file_service.h"
#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/external_pages.h"
#include "app/base/navigator.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/detail/recording_export.h"
#include "app/lectures/detail/transcript_pane.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/player_controls.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recording_hooks.h"
#include "app/lectures/recordings_repository.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/screen_lifecycle.h"
#include "app/ui/small_dialogs.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/await_dialog.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/see_through_scroll.h"
#include "platform/widgets/themed_button.h"
#include "platform/widgets/toolkit_labels.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// As the pushed pages' bars: the title never shrinks below this before it is cut.
constexpr double kTitleMinScale = 0.8;

void reportFailure(ProviderContainer& scope, std::exception_ptr error, const std::optional<QString>& label)
{
    if (auto reporter = scope.read(errorReporterProvider))
        reporter->reportError(error, QString(), label);
}

// A card-like row: tapping anywhere runs the action.
class TapRow : public QFrame {
public:
    explicit TapRow(std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent)
        , onTap_(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt sends the release to the widget that was pressed, so the position test lets a user cancel
    // by dragging off the row. A click on a button inside the row is consumed by that button and
    // does not run the row's action.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// connectPlaybackControls ties the user's actions to the controller, and the controller's signals
// bring the result back through refresh; the card keeps no playback state of its own.
RecordingPlayerCard::RecordingPlayerCard(LecturePlaybackController& controller, QWidget* parent)
    : QFrame(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("recordingPlayerCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("playerSlider"));
    column->addWidget(slider_);
    auto* times = new QHBoxLayout;
    times->setContentsMargins(16, 0, 16, 0);
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("playerPosition"));
    length_ = new QLabel;
    length_->setObjectName(QStringLiteral("playerLength"));
    times->addWidget(position_);
    times->addStretch();
    times->addWidget(length_);
    column->addLayout(times);
    column->addSpacing(8);
    auto* controls = new QHBoxLayout;
    speed_ = new ThemedButton(QString(), ThemedButton::Kind::text);
    speed_->setObjectName(QStringLiteral("playerSpeed"));
    back_ = new SkipTenButton(SkipTenButton::Direction::back);
    back_->setObjectName(QStringLiteral("playerBack"));
    play_ = glyphButton(icons::play, 36);
    play_->setObjectName(QStringLiteral("playerPlay"));
    play_->setAutoRaise(false);
    // 56 pixels square, so the 28 px radius set in refresh makes a full circle; the two change
    // together.
    play_->setFixedSize(56, 56);
    forward_ = new SkipTenButton(SkipTenButton::Direction::forward);
    forward_->setObjectName(QStringLiteral("playerForward"));
    controls->addStretch();
    for (QWidget* control : {static_cast<QWidget*>(speed_), static_cast<QWidget*>(back_), static_cast<QWidget*>(play_),
                             static_cast<QWidget*>(forward_)}) {
        controls->addWidget(control);
        controls->addStretch();
    }
    column->addLayout(controls);

    connectPlaybackControls(this, controller_, speed_, back_, play_, forward_, slider_);
    connect(&controller_, &LecturePlaybackController::positionChanged, this, &RecordingPlayerCard::refresh);
    connect(&controller_, &LecturePlaybackController::dragChanged, this, &RecordingPlayerCard::refresh);
    connect(&controller_, &LecturePlaybackController::playingChanged, this, &RecordingPlayerCard::refresh);
    connect(&controller_, &LecturePlaybackController::speedChanged, this, &RecordingPlayerCard::refresh);
    refresh();
}

// Draws the whole card from the controller, so it can be called at any time and repeatedly; four
// controller signals, becoming visible and the events that restylesPlayer accepts all lead here.
void RecordingPlayerCard::refresh()
{
    showPlaybackPosition(controller_, slider_, position_, length_);
    const AppTheme& theme = appThemeOrLight(this);
    styleLabel(position_, theme.text.labelLarge, theme.scheme.onSurface);
    styleLabel(length_, theme.text.labelLarge, theme.scheme.onSurface);
    play_->setText(glyphText(controller_.playing() ? icons::pause : icons::play));
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 28px; }")
                             .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    const AppLocalizations* texts = findAppTexts(this);
    showPlaybackSpeed(controller_, speed_, texts);
    if (texts)
        setPlaybackTips(*texts, controller_.playing(), back_, play_, forward_);
}

void RecordingPlayerCard::showEvent(QShowEvent* event)
{
    // The theme and texts are known once the card is inside the window.
    refresh();
    QFrame::showEvent(event);
}

void RecordingPlayerCard::changeEvent(QEvent* event)
{
    if (restylesPlayer(event))
        refresh();
    QFrame::changeEvent(event);
}

// startAt is handed to state_ and used by runLoad after the audio has loaded. The controller is
// made before the body because the player card is bound to it.
RecordingDetailScreen::RecordingDetailScreen(ProviderContainer& scope, QString recordingId,
                                             std::optional<milliseconds> startAt, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
    , recordingId_(std::move(recordingId))
    , controller_(std::make_unique<LecturePlaybackController>(scope.read(lecturePlayerFactoryProvider)))
    , state_(startAt)
{
    setObjectName(QStringLiteral("recordingDetailScreen"));
    explainMissingSound(this, *controller_, &scope_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildBar());
    layout->addWidget(buildBody(), 1);
    // The widgets come first: the connections need them, and a watched provider that already has a
    // value may call rebuild while watchRecording runs. The last rebuild covers the case where
    // none did.
    connectActions();
    watchRecording();
    rebuild();
}

// A destructor cannot wait, so the controller's shutdown runs detached.
RecordingDetailScreen::~RecordingDetailScreen()
{
    // Leaving the page ends its playback.
    runDetached(controller_->dispose());
}

QWidget* RecordingDetailScreen::buildBar()
{
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 12, 16, 8);
    back_ = appBarBackButton(QStringLiteral("en"), bar);
    // A long title shrinks a little, then ends in "…": as a plain label it asked for its whole
    // width, and a narrow window laid the whole page out wider and cut off its right side.
    title_ = new FitLineText(QString(), TextStyle{}, kTitleMinScale, bar);
    title_->setObjectName(QStringLiteral("recordingTitle"));
    share_ = glyphButton(icons::share2, 20);
    share_->setObjectName(QStringLiteral("recordingShare"));
    menu_ = glyphButton(icons::ellipsisVertical, 20);
    menu_->setObjectName(QStringLiteral("recordingMenu"));
    barRow->addWidget(back_);
    barRow->addSpacing(8);
    barRow->addWidget(title_, 1);
    barRow->addWidget(share_);
    barRow->addWidget(menu_);
    return bar;
}

QWidget* RecordingDetailScreen::buildBody()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    // Narrow windows squeeze the rows (long labels elide) rather than scroll sideways.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    setSeeThroughScrollContent(scroll, body_);
    addHeading(column);
    addPlaybackCards(column);
    addMarks(column);
    // The study materials of this recording, when start-up supplies the panel; filled once the
    // recording's title is known.
    auto* studySlot = new QWidget;
    // refreshStudyPanel finds the slot by this name, as no member is set to it here; renaming one
    // without the other leaves the panel out.
    studySlot->setObjectName(QStringLiteral("lectureStudySlot"));
    auto* studyLayout = new QVBoxLayout(studySlot);
    studyLayout->setContentsMargins(0, 24, 0, 0);
    studySlot->hide();
    column->addWidget(studySlot);
    column->addStretch();
    return scroll;
}

// When and how long, and the notebook the recording belongs to.
void RecordingDetailScreen::addHeading(QVBoxLayout* column)
{
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("recordingSubtitle"));
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    notebook_ = new ThemedButton(QString(), ThemedButton::Kind::outlined);
    notebook_->setObjectName(QStringLiteral("recordingNotebook"));
    notebook_->setIconGlyph(glyphText(icons::bookOpen));
    replay_ = new ThemedButton(QString(), ThemedButton::Kind::text);
    replay_->setObjectName(QStringLiteral("recordingReplay"));
    replay_->setIconGlyph(glyphText(icons::headphones));
    chips->addWidget(notebook_);
    chips->addWidget(replay_);
    chips->addStretch();
    column->addSpacing(8);
    column->addLayout(chips);
    column->addSpacing(24);
}

// The live card while recording, else the player (or why it cannot play), then the transcript.
void RecordingDetailScreen::addPlaybackCards(QVBoxLayout* column)
{
    // The three cards are all created once and only shown or hidden by rebuild, so switching from
    // live to finished keeps the player and its connections.
    liveCard_ = new TapRow([this] { openLiveRecording(&scope_); });
    liveCard_->setObjectName(QStringLiteral("recordingLiveCard"));
    auto* liveRow = new QHBoxLayout(liveCard_);
    liveText_ = new QLabel;
    liveRow->addWidget(liveText_, 1);
    column->addWidget(liveCard_);
    unavailableCard_ = new QFrame;
    unavailableCard_->setObjectName(QStringLiteral("recordingAudioUnavailable"));
    auto* unavailableRow = new QHBoxLayout(unavailableCard_);
    unavailableText_ = new QLabel;
    unavailableText_->setWordWrap(true);
    unavailableRow->addWidget(unavailableText_, 1);
    column->addWidget(unavailableCard_);
    card_ = new RecordingPlayerCard(*controller_);
    column->addWidget(card_);
    column->addSpacing(24);

    // Tapping a line jumps there and plays, except while the recording is still running; the state
    // is asked at the tap, not when the page is built.
    pane_ = new TranscriptPane(scope_, recordingId_, TranscriptPaneForm::full,
                               [this](microseconds start) { seekAndPlay(start, !state_.inProgress()); });
    column->addWidget(pane_);
    connect(controller_.get(), &LecturePlaybackController::positionChanged, this,
            [this] { pane_->setPosition(controller_->position()); });
}

void RecordingDetailScreen::addMarks(QVBoxLayout* column)
{
    column->addSpacing(24);
    marksHeading_ = new QLabel;
    column->addWidget(marksHeading_);
    column->addSpacing(8);
    marksCard_ = new QFrame;
    marksCard_->setObjectName(QStringLiteral("recordingMarks"));
    marksLayout_ = new QVBoxLayout(marksCard_);
    marksLayout_->setContentsMargins(0, 4, 0, 4);
    column->addWidget(marksCard_);
    noMarks_ = new QLabel;
    noMarks_->setWordWrap(true);
    column->addWidget(noMarks_);
}

void RecordingDetailScreen::connectActions()
{
    connect(back_, &QToolButton::clicked, this, [this] {
        if (auto router = scope_.read(navigatorProvider))
            router->pop();
    });
    connect(share_, &QToolButton::clicked, this, [this] { runDetached(exportRecording()); });
    connect(menu_, &QToolButton::clicked, this, &RecordingDetailScreen::showMenu);
    connect(notebook_, &QPushButton::clicked, this, [this] {
        // Hooks are read at the click, not kept, and the notebook is checked again because the
        // button outlives any single value of the recording.
        const auto hook = scope_.read(openNotebookHookProvider);
        if (hook && state_.recording && state_.recording->notebookId)
            (*hook)(this, *state_.recording->notebookId);
    });
    connect(replay_, &QPushButton::clicked, this, [this] {
        const auto hook = scope_.read(replayInNotebookHookProvider);
        if (!hook || !state_.recording || !state_.recording->notebookId)
            return;
        // This page's playback is paused before the notebook opens; the pause is started but not
        // waited for.
        runDetached(controller_->pause());
        (*hook)(this, *state_.recording->notebookId, recordingId_);
    });
}

void RecordingDetailScreen::showMenu()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    // The menu is built anew for each opening, so its texts and enabled entries fit the moment.
    // WA_DeleteOnClose frees it, since closed menus would otherwise pile up under the page until
    // it goes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(texts->rename(), this, [this] { runDetached(rename()); });
    QAction* remove = menu->addAction(toolkitLabelsFor(QLocale(texts->localeName())).remove, this,
                                      [this] { runDetached(deleteRecording()); });
    remove->setEnabled(state_.canDelete());
    // The guide lives on the web site; a build without one could only fail to open it.
    if (!scope_.read(websiteHostProvider).isEmpty())
        menu->addAction(texts->guide(), this,
                        [this] { runDetached(openGuidePage(this, &scope_, GuideTopic::recorder)); });
    // popup returns at once, unlike exec, so no nested event loop runs here; the menu is placed at
    // the button's lower left corner.
    menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height())));
}

void RecordingDetailScreen::watchRecording()
{
    // Each of these providers fills its own part of state_ and then triggers a rebuild, so rebuild
    // has to cope with parts that have not arrived, such as marks without a recording.
    keepValueIn(this, scope_, watchRecordingProvider(recordingId_), state_.recording, [this] { rebuild(); });
    keepValueIn(this, scope_, watchRecordingSegmentsProvider(recordingId_), state_.segments, [this] { rebuild(); });
    keepValueIn(this, scope_, watchRecordingMarksProvider(recordingId_), state_.marks, [this] { rebuild(); });
    keepValueIn(this, scope_, watchTranscriptProvider(recordingId_), state_.transcript, [this] { rebuild(); });
    // The notebook list is not kept in state_: the listener only triggers a rebuild, which reads
    // the provider itself, so a change in the list reaches the notebook button.
    keepWhileAlive(this,
                   scope_.listen(
                       notebookChoicesProvider,
                       [this](const auto&, const AsyncValue<std::vector<NotebookChoice>>&) { rebuild(); }, true));
}

void RecordingDetailScreen::changeEvent(QEvent* event)
{
    // ParentChange matters because texts and theme are looked up from the widget: a page built
    // without a parent may find them only after it is placed in the window.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Runs for each new value, so it mostly sets what is there; the only widgets it makes are the mark
// rows and, for a new title, the study panel.
void RecordingDetailScreen::rebuild()
{
    const AppLocalizations* texts = findAppTexts(this);
    const AppTheme& theme = appThemeOrLight(this);
    const std::optional<Recording>& recording = state_.recording;
    title_->setTextStyle(theme.appBarTitle.withColor(appPaletteOf(&theme).title));
    body_->setVisible(recording.has_value());
    // Hidden first, so that the early return below leaves no share button; it is shown further
    // down once the state allows.
    share_->setVisible(false);
    menu_->setVisible(recording.has_value());
    if (!recording || !texts) {
        title_->setText(QString());
        title_->setAccessibleName(QString());
        return;
    }
    back_->setToolTip(toolkitLabelsFor(QLocale(texts->localeName())).back);
    loadPlayer();

    title_->setText(recording->title);
    title_->setAccessibleName(recording->title);
    refreshStudyPanel();
    const DateTexts dates(texts->localeName());
    // The length comes from the state, not from the player, so it does not depend on the audio
    // having been loaded.
    subtitle_->setText(dates.formatFullWeekdayDate(recording->createdAt, true) + QStringLiteral(", ") +
                       dates.formatTimeOfDay(recording->createdAt) + QStringLiteral(" · ") +
                       formatPlaybackPosition(state_.length()));
    styleLabel(subtitle_, theme.text.bodyLarge, theme.scheme.onSurfaceVariant);

    const std::shared_ptr<ExportFileService> saver = scope_.read(exportFileServiceProvider);
    const bool canShare = scope_.read(shareServiceProvider)->available() || (saver && saver->available());
    share_->setVisible(state_.showsShare(canShare));
    share_->setToolTip(texts->lectureShare());
    menu_->setToolTip(texts->moreActions());

    // Until the choices have loaded they count as an empty list; their listener in watchRecording
    // then rebuilds with the real one.
    const std::optional<QString> notebookTitle = state_.notebookTitle(scope_.read(notebookChoicesProvider).valueOr({}));
    notebook_->setVisible(notebookTitle.has_value());
    notebook_->setText(notebookTitle.value_or(QString()));
    notebook_->setEnabled(scope_.read(openNotebookHookProvider).has_value());
    replay_->setVisible(
        state_.showsReplay(notebookTitle.has_value(), scope_.read(replayInNotebookHookProvider).has_value()));
    replay_->setText(texts->lectureReplayWithNotes());

    liveCard_->setVisible(state_.showsLiveCard());
    liveText_->setText(texts->lectureRecordingInProgress());
    styleLabel(liveText_, theme.text.bodyLarge);
    unavailableCard_->setVisible(state_.showsUnavailableCard());
    unavailableText_->setText(texts->lectureAudioUnavailable());
    styleLabel(unavailableText_, theme.text.bodyLarge);
    card_->setVisible(state_.showsPlayer());
    styleCards(theme);
    rebuildMarks(*texts, theme);
}

// Builds the panel once per title: builtFor on the slot remembers the title it was made for, so a
// rebuild with the same title returns early and keeps the panel as it is, while a rename makes a
// new one.
void RecordingDetailScreen::refreshStudyPanel()
{
    auto* slot = findChild<QWidget*>(QStringLiteral("lectureStudySlot"));
    const QString& title = state_.recording->title;
    if (!slot || slot->property("builtFor").toString() == title)
        return;
    const auto panel = scope_.read(lectureStudyPanelHookProvider);
    if (!panel)
        return;
    slot->setProperty("builtFor", title);
    // takeAt gives the item away, and an item does not own its widget, so both are deleted.
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    slot->layout()->addWidget((*panel)(scope_, recordingId_, title, slot));
    slot->show();
}

void RecordingDetailScreen::styleCards(const AppTheme& theme)
{
    // HexArgb keeps the colour's transparency, which the plain name would drop.
    const QString cardStyle = QStringLiteral("background: %1; border-radius: 16px;")
                                  .arg(theme.scheme.surfaceContainerLow.name(QColor::HexArgb));
    for (QFrame* frame : {static_cast<QFrame*>(card_), liveCard_, unavailableCard_, marksCard_}) {
        // The #name selector limits the look to the card; without it the child labels and buttons
        // would get the background and corners as well.
        const QString sheet = QStringLiteral("#%1 { %2 }").arg(frame->objectName(), cardStyle);
        // rebuild runs often, and setting even the same sheet can make Qt restyle the card and its
        // children.
        if (frame->styleSheet() != sheet)
            frame->setStyleSheet(sheet);
    }
    // A new style sheet polishes the card's labels again: their colours go back on.
    card_->refresh();
}

void RecordingDetailScreen::rebuildMarks(const AppLocalizations& texts, const AppTheme& theme)
{
    marksHeading_->setText(texts.lectureMarkedMomentsTitle());
    styleLabel(marksHeading_, theme.text.titleMedium);
    while (QLayoutItem* item = marksLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool live = state_.inProgress();
    for (const RecordingMark& mark : state_.marks) {
        const microseconds at = mark.at;
        // The time is copied, because mark refers into state_.marks, which a later value replaces;
        // the same holds for markId below. Playback starts at the place markPlayStart derives from
        // the time, not necessarily at the mark itself.
        auto* row = new TapRow([this, at] { seekAndPlay(RecordingPageState::markPlayStart(at), true); });
        row->setObjectName(QStringLiteral("recordingMarkRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 8, 8);
        QLabel* icon = glyphLabel(icons::bookmark, 18);
        auto* time = new QLabel(formatPlaybackPosition(at));
        styleLabel(time, theme.text.bodyLarge);
        auto* remove = glyphButton(icons::x, 18);
        remove->setToolTip(toolkitLabelsFor(QLocale(texts.localeName())).remove);
        const QString markId = mark.id;
        // The row is not removed here; it goes when the marks provider delivers the list without
        // it.
        connect(remove, &QToolButton::clicked, this, [this, markId] {
            runDetached(scope_.read(recordingsRepositoryProvider)->deleteRecordingMark(markId));
        });
        line->addWidget(icon);
        line->addSpacing(12);
        line->addWidget(time, 1);
        line->addWidget(remove);
        // Disabling the row also disables its remove button, so marks can be neither played nor
        // deleted from here while recording.
        row->setEnabled(!live);
        marksLayout_->addWidget(row);
    }
    marksCard_->setVisible(!state_.marks.empty());
    noMarks_->setVisible(state_.marks.empty());
    noMarks_->setText(texts.lectureNoMarkedMoments());
    styleLabel(noMarks_, theme.text.bodyMedium, theme.scheme.onSurfaceVariant);
}

// rebuild calls this each time it has a recording to show, so the decision lies in takeLoad: it
// returns the segments when a load is due and nothing otherwise.
void RecordingDetailScreen::loadPlayer()
{
    if (std::optional<std::vector<RecordingSegment>> segments = state_.takeLoad())
        runDetached(runLoad(std::move(*segments)));
}

// The segments are taken by value so the coroutine owns them while it waits. A page closed in the
// meantime is noticed through self, and scope is kept as a separate pointer because the error path
// needs it even then.
QCoro::Task<> RecordingDetailScreen::runLoad(std::vector<RecordingSegment> segments)
{
    QPointer<RecordingDetailScreen> self(this);
    std::shared_ptr<RecordingFileStore> files = scope_.read(recordingFileStoreProvider);
    ProviderContainer* scope = &scope_;
    // Each task is named before it is awaited: this compiler mishandles temporaries that live
    // inside a co_await expression.
    try {
        // The resolver shares ownership of the file store, so the store lives for as long as the
        // player holds the resolver.
        LecturePlaybackController::PathResolver resolve = [files](const QString& path) {
            return files->recordingFilePath(path);
        };
        auto step1 = controller_->load(std::move(segments), std::move(resolve));
        const bool loaded = co_await step1;
        if (!self)
            co_return;
        if (loaded)
            state_.loaded();
        // The start moment is taken out of the state here, so a later load does not jump back to
        // it.
        if (const std::optional<microseconds> start = state_.takeStartSeek()) {
            auto step2 = controller_->seek(*start);
            co_await step2;
            // Opened at a moment (a search hit): its line comes into view.
            if (self)
                pane_->revealPosition(*start);
        }
    } catch (...) {
        // Reported before the page is checked, so that a failure is recorded even if the user has
        // left.
        reportFailure(*scope, std::current_exception(), std::nullopt);
        if (!self)
            co_return;
        state_.markAudioUnavailable();
        rebuild();
    }
}

void RecordingDetailScreen::seekAndPlay(microseconds target, bool play)
{
    LecturePlaybackController* controller = controller_.get();
    // The lambda must not capture anything: the lambda object dies at the end of this statement
    // while the coroutine may go on, so captures would dangle. Parameters are copied into the
    // coroutine's own frame instead.
    runDetached([](LecturePlaybackController* c, microseconds t, bool andPlay,
                   QPointer<RecordingDetailScreen> self) -> QCoro::Task<> {
        auto step3 = c->seek(t);
        co_await step3;
        // The page owns the controller, so with the page gone it must not be touched any more.
        if (andPlay && self) {
            auto playing = c->play();
            co_await playing;
        }
    }(controller, target, play, QPointer<RecordingDetailScreen>(this)));
}

QCoro::Task<> RecordingDetailScreen::rename()
{
    if (!state_.recording)
        co_return;
    // Id and repository are fetched before the dialog, because the page may be gone when it is
    // answered; nothing after the wait uses a member.
    const QString id = recordingId_;
    auto repository = scope_.read(recordingsRepositoryProvider);
    auto step4 = askRecordingTitle(this, state_.recording->title);
    const std::optional<QString> answer = co_await step4;
    const std::optional<QString> title = RecordingPageState::renameTitle(answer);
    if (!title)
        co_return;
    auto step5 = repository->renameRecording(id, *title);
    co_await step5;
}

QCoro::Task<> RecordingDetailScreen::deleteRecording()
{
    if (!state_.canDelete())
        co_return;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        co_return;
    QPointer<RecordingDetailScreen> self(this);
    auto* dialog = new CardDialog(this);
    dialog->setTitle(texts->lectureDeleteRecordingTitle());
    auto* body = new QLabel(texts->lectureDeleteRecordingBody(state_.recording->title));
    body->setWordWrap(true);
    dialog->setContent(body, 420);
    const ToolkitLabels labels = toolkitLabelsFor(QLocale(texts->localeName()));
    dialog->addAction(labels.cancel, ThemedButton::Kind::text, 0);
    dialog->addAction(labels.remove, ThemedButton::Kind::filled, 1);
    auto step6 = awaitDialog(dialog);
    const int answer = co_await step6;
    // Only the remove button answers 1. The state is asked again, since the recording can change
    // while the dialog is open.
    if (answer != 1 || !self || !state_.canDelete())
        co_return;
    const QString id = recordingId_;
    auto repository = scope_.read(recordingsRepositoryProvider);
    auto files = scope_.read(recordingFileStoreProvider);
    auto router = scope_.read(navigatorProvider);
    auto step7 = controller_->pause();
    co_await step7;
    // The row goes before the files: if deleting the row throws, the audio is still in place,
    // whereas the other order could leave a recording that lists audio it no longer has. Playback
    // has been paused by then.
    auto step8 = repository->deleteRecordingRow(id);
    co_await step8;
    files->deleteRecordingFiles(id);
    // Pops only when the page is still there, so a user who has already left is not taken back one
    // page further.
    if (self && router)
        router->pop();
}

QCoro::Task<> RecordingDetailScreen::exportRecording()
{
    if (!state_.canExport())
        co_return;
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        co_return;
    QPointer<RecordingDetailScreen> self(this);
    ProviderContainer* scope = &scope_;
    // Copies of the recording and its segments, so that the export works on one state although the
    // watched values may change during the dialogs.
    const Recording recording = *state_.recording;
    const std::vector<RecordingSegment> segments = state_.segments;
    RecordingShareContent content = RecordingShareContent::audio;
    if (!state_.transcript.empty()) {
        auto* dialog = new CardDialog(this);
        dialog->setTitle(texts->lectureShareWhat());
        dialog->addAction(texts->lectureShareAudio(), ThemedButton::Kind::text, 1);
        dialog->addAction(texts->lectureShareTranscript(), ThemedButton::Kind::text, 2);
        dialog->addAction(texts->lectureShareAudioAndTranscript(), ThemedButton::Kind::filled, 3);
        auto step9 = awaitDialog(dialog);
        const int answer = co_await step9;
        // shareChoice turns the button numbers 1 to 3 into the content to share; an answer it does
        // not know ends the export.
        const std::optional<RecordingShareContent> choice = RecordingPageState::shareChoice(answer);
        if (!choice || !self)
            co_return;
        content = *choice;
    }
    const QString savedText = texts->lectureShareFilesSaved();
    const QString failedText = texts->lectureFilesPrepareFailed();
    std::vector<PreparedShareFile> prepared;
    try {
        auto step10 = buildRecordingShareFiles(scope->read(recordingExporterProvider), recording, segments, content);
        prepared = co_await step10;
    } catch (...) {
        reportFailure(*scope, std::current_exception(), QStringLiteral("recording_share"));
        if (self)
            showAppMessage(scope, this, failedText, 4000);
        co_return;
    }
    // This desktop has no share sheet: each file goes through the save dialog.
    int saved = 0;
    try {
        std::shared_ptr<ExportFileService> saver = scope->read(exportFileServiceProvider);
        // Each file has its own dialog, and cancelling one skips just that file: with two files
        // and one cancelled, saved is 1 and the message appears; with both cancelled it is 0 and
        // nothing is said.
        for (const PreparedShareFile& file : prepared) {
            auto step11 = saver->create(file.fileName, file.mimeType);
            const std::optional<QString> target = co_await step11;
            if (!target)
                continue;
            auto step12 = saver->write(*target, file.path);
            co_await step12;
            ++saved;
        }
        if (saved > 0 && self)
            showAppMessage(scope, this, savedText, 4000);
    } catch (...) {
        // A failure ends the loop, so later files are not offered, while those already written
        // stay.
        reportFailure(*scope, std::current_exception(), QStringLiteral("recording_share"));
        if (self)
            showAppMessage(scope, this, failedText, 4000);
    }
    // The catch above does not return, so the prepared files are removed after success, cancelling
    // and failure alike.
    for (const PreparedShareFile& file : prepared)
        QFile::remove(file.path);
}

} // namespace brivane
