/*
 * Builds a card that previews one recording: a header, then the player or a status tile, then a
 * transcript tab and a study tab. Provider subscriptions keep the recording, its segments, its
 * transcript and the subjects in members, and rebuild() turns these into what the widgets show, so
 * it must bear being run again at any moment. It also hands the segments of a finished recording
 * on to be loaded into the playback controller. Seeking, loading and pausing run as detached
 * coroutines that can outlast the pane, so they hold a QPointer and test it after waiting, before
 * they touch members.
 */
#include "app/lectures/list/recording_preview_pane.h"

#include "app/base/error_reporting.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/detail/recording_detail_screen.h"
#include "app/lectures/detail/transcript_pane.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/lecture_player_panel.h"
#include "app/lectures/player/player_controls.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recording_hooks.h"
#include "app/lectures/recordings_repository.h"
#include "app/library/subject_icons.h"
#include "app/ui/art/animated_marks.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/icon_tiles.h"
#include "app/ui/components/label_style.h"
#include "app/ui/screen_lifecycle.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/see_through_scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

using std::chrono::microseconds;

namespace {

// Paints itself whole: the checked tab gets a filled shape with rounded top corners and an
// underline, an unchecked one just its text. Which tab is checked is decided by PaneTabStrip.
class PaneTab : public QAbstractButton {
public:
    explicit PaneTab(const QString& label, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // With the width ignored and a hint of 0, equal stretch in the strip's row gives the tabs
        // equal widths. A long label is cut with an ellipsis instead of widening its tab.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        QFont face(fonts::dmSerifText);
        face.setPixelSize(16);
        // The 24 is the 12 above and 12 below the text that paintEvent() takes off again; change
        // both together.
        return {0, QFontMetrics(face).height() + 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette& palette = appPaletteOf(&appThemeOrLight(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            // Starts at the bottom left, climbs to 10 below the top and curves round with the
            // corner itself as control point. The bottom corners stay square so that the tab sits
            // flat on the strip's line.
            QPainterPath shape;
            const QRectF box(rect());
            shape.moveTo(box.bottomLeft());
            shape.lineTo(box.left(), box.top() + 10);
            shape.quadTo(box.topLeft(), QPointF(box.left() + 10, box.top()));
            shape.lineTo(box.right() - 10, box.top());
            shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + 10));
            shape.lineTo(box.bottomRight());
            shape.closeSubpath();
            painter.fillPath(shape, palette.background);
            painter.fillRect(QRectF(box.left(), box.bottom() - 2.5, box.width(), 2.5), palette.primary);
        }
        QFont face(fonts::dmSerifText);
        face.setPixelSize(15);
        painter.setFont(face);
        painter.setPen(isChecked() ? palette.title : palette.secondaryText);
        // A tab 100 wide leaves 88 for its label before the text is elided.
        const QRect inner = rect().adjusted(6, 12, -6, -12);
        painter.drawText(inner, Qt::AlignCenter, QFontMetrics(face).elidedText(text(), Qt::ElideRight, inner.width()));
    }
};

// A tile row of the pane: the live one leads to the live screen.
class TapTile : public QFrame {
public:
    // An empty callback gives an inert tile, with the normal cursor and no reaction to clicks.
    TapTile(std::function<void()> onTap, QWidget* parent = nullptr)
        : QFrame(parent)
        , onTap_(std::move(onTap))
    {
        if (onTap_)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release and only while the pointer is still inside, so dragging off the tile
        // cancels the tap.
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// A click only reports its index through onSelect; the chosen tab changes when the owner answers
// with setChosen(). The number of tabs is fixed here by the number of labels.
PaneTabStrip::PaneTabStrip(QStringList labels, int chosen, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent)
    , chosen_(chosen)
    , onSelect_(std::move(onSelect))
{
    setObjectName(QStringLiteral("paneTabStrip"));
    auto* row = new QHBoxLayout(this);
    // The bottom pixel is kept free of tabs for the line that paintEvent() draws.
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new PaneTab(labels[i], this);
        tab->setChecked(i == chosen_);
        tab->setAccessibleName(labels[i]);
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            // A checkable button has already flipped itself when clicked arrives, so this puts it
            // back. With tab 0 chosen, a click on tab 1 unchecks it again until setChosen(1); a
            // click on tab 0 leaves it checked.
            tabs_[i]->setChecked(i == chosen_); // the owner chooses
            if (onSelect_)
                onSelect_(i);
        });
        row->addWidget(tab, 1);
        tabs_.append(tab);
    }
}

// Renames the existing tabs only: surplus labels are dropped, and tabs without a new label keep
// their old one.
void PaneTabStrip::setLabels(const QStringList& labels)
{
    for (int i = 0; i < tabs_.size() && i < labels.size(); ++i) {
        tabs_[i]->setText(labels[i]);
        tabs_[i]->setAccessibleName(labels[i]);
    }
}

// Does not call onSelect_, so the owner can call this from within that callback without a loop.
void PaneTabStrip::setChosen(int index)
{
    chosen_ = index;
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setChecked(i == index);
    update();
}

void PaneTabStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), appPaletteOf(&appThemeOrLight(this)).line);
}

// The controller exists before the widgets because the player panel takes a reference to it. The
// subscriptions come last, since their callbacks run rebuild(), which uses nearly every widget
// made here.
RecordingPreviewPane::RecordingPreviewPane(ProviderContainer& scope, QString recordingId, bool autoplay,
                                           QWidget* parent)
    : QFrame(parent)
    , scope_(scope)
    , recordingId_(std::move(recordingId))
    , autoplay_(autoplay)
    , controller_(std::make_unique<LecturePlaybackController>(scope.read(lecturePlayerFactoryProvider)))
{
    setObjectName(QStringLiteral("recordingPreviewPane"));
    explainMissingSound(this, *controller_, &scope_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 8);
    outer->setSpacing(0);
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    headerRow_ = new QHBoxLayout;
    headerRow_->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("previewTitle"));
    title_->setWordWrap(true);
    details_ = new QLabel;
    details_->setObjectName(QStringLiteral("previewDetails"));
    texts->addWidget(title_);
    texts->addWidget(details_);
    headerRow_->addLayout(texts, 1);
    column->addLayout(headerRow_);
    column->addSpacing(16);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("previewDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(16);

    ProviderContainer* container = &scope_;
    auto* live = new TapTile([container] { openLiveRecording(container); });
    liveTile_ = live;
    liveTile_->setObjectName(QStringLiteral("previewLiveTile"));
    auto* liveRow = new QHBoxLayout(liveTile_);
    liveRow->setContentsMargins(0, 0, 0, 0);
    liveRow->setSpacing(12);
    liveRow->addWidget(new PulsingDot(false, 10));
    liveText_ = new QLabel;
    liveRow->addWidget(liveText_, 1);
    liveRow->addWidget(glyphLabel(icons::chevronRight, 18));
    column->addWidget(liveTile_);

    failedTile_ = new TapTile({});
    failedTile_->setObjectName(QStringLiteral("previewFailedTile"));
    auto* failedRow = new QHBoxLayout(failedTile_);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(12);
    failedRow->addWidget(glyphLabel(icons::circleAlert, 18));
    failedText_ = new QLabel;
    failedText_->setWordWrap(true);
    failedRow->addWidget(failedText_, 1);
    column->addWidget(failedTile_);

    // Created before the panel, which takes it as an argument; the pane keeps the pointer for the
    // click and for the translated tooltip.
    open_ = new PanelRoundButton;
    open_->setObjectName(QStringLiteral("previewOpen"));
    connect(open_, &QToolButton::clicked, this, [this] { runDetached(openFull()); });
    panel_ = new LecturePlayerPanel(*controller_, recordingId_, open_);
    column->addWidget(panel_);
    column->addSpacing(18);

    // The labels start empty and get their text in rebuild(), but two must be passed, as
    // setLabels() adds no tabs.
    tabs_ = new PaneTabStrip({QString(), QString()}, 0, [this](int index) { showTab(index); });
    column->addWidget(tabs_);
    // Page order must match the labels: index 0 is the transcript, 1 the study page. showTab()
    // uses one index for both.
    pages_ = new QStackedWidget;
    auto* transcriptScroll = new QScrollArea;
    transcriptScroll->setFrameShape(QFrame::NoFrame);
    transcriptScroll->setWidgetResizable(true);
    transcriptScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* transcriptBody = new QWidget;
    auto* transcriptColumn = new QVBoxLayout(transcriptBody);
    transcriptColumn->setContentsMargins(0, 8, 0, 0);
    transcript_ = new TranscriptPane(scope_, recordingId_, TranscriptPaneForm::compact, [this](microseconds at) {
        QPointer<RecordingPreviewPane> self(this);
        // The pane and the time are passed as parameters because a coroutine copies those into its
        // frame. Captures would live in this temporary lambda, which is gone once the call
        // returns.
        runDetached([](QPointer<RecordingPreviewPane> self, microseconds at) -> QCoro::Task<> {
            if (!self)
                co_return;
            // Keeps the target inside the loaded audio: with a total of 60 s, a request for 75 s
            // seeks to 60 s.
            const microseconds target = std::clamp(at, microseconds(0), self->controller_->total());
            auto seek = self->controller_->seek(target);
            co_await seek;
            // Asked after the seek, as the pane may have gone or the status changed meanwhile. A
            // recording still in progress is moved to the spot but not played.
            if (self && !(self->recording_ && self->recording_->status == RecordingStatus::recording)) {
                auto play = self->controller_->play();
                co_await play;
            }
        }(self, at));
    });
    transcriptColumn->addWidget(transcript_);
    transcriptColumn->addStretch(1);
    setSeeThroughScrollContent(transcriptScroll, transcriptBody);
    pages_->addWidget(transcriptScroll);
    studyPage_ = new QWidget;
    studyLayout_ = new QVBoxLayout(studyPage_);
    studyLayout_->setContentsMargins(0, 12, 0, 0);
    studyHint_ = new QLabel;
    studyHint_->setObjectName(QStringLiteral("previewStudyHint"));
    studyHint_->setWordWrap(true);
    studyLayout_->addWidget(studyHint_);
    studyLayout_->addStretch(1);
    pages_->addWidget(studyPage_);
    column->addWidget(pages_, 1);

    connect(controller_.get(), &LecturePlaybackController::positionChanged, this,
            [this] { transcript_->setPosition(controller_->shownPosition()); });

    keepValueIn(this, scope_, watchRecordingProvider(recordingId_), recording_, [this] { rebuild(); });
    keepValueIn(this, scope_, watchRecordingSegmentsProvider(recordingId_), segments_, [this] { rebuild(); });
    keepWhileAlive(this,
                   scope_.listen(
                       watchTranscriptProvider(recordingId_),
                       [this](const auto&, const AsyncValue<std::vector<TranscriptSegment>>& next) {
                           // Rebuilds only when the transcript turns from empty to filled or back,
                           // because rebuild() replaces the study panel. Growing from 3 pieces to
                           // 4 just updates the stored list.
                           const bool had = !transcriptPieces_.empty();
                           transcriptPieces_ = next.valueOr({});
                           if (had != !transcriptPieces_.empty())
                               rebuild();
                       },
                       true));
    keepValueIn(this, scope_, subjectLabelsProvider, subjects_, [this] { rebuild(); });
}

RecordingPreviewPane::~RecordingPreviewPane()
{
    // The pane's playback ends with it.
    runDetached(controller_->dispose());
}

// Without a recording the pane hides and nothing else is touched. Without texts it stops as well,
// and changeEvent() tries again on a new parent or language.
void RecordingPreviewPane::rebuild()
{
    body_->setVisible(recording_.has_value());
    setVisible(recording_.has_value());
    const AppLocalizations* texts = findAppTexts(this);
    if (!recording_ || !texts)
        return;
    const bool inProgress = recording_->status == RecordingStatus::recording;
    // Loading waits until the recording has ended. Later rebuilds pass here too, and the load key
    // stops them from loading the same segments again.
    if (!inProgress)
        loadSegments();
    const AppTheme& theme = appThemeOrLight(this);
    const std::optional<SubjectLabel> subject = matchNamedItemInText(recording_->title, subjects_);
    // The length shown is the sum of the segments, so 10 and 5 minutes read as 15, and it is zero
    // until segments arrive.
    microseconds length{0};
    for (const RecordingSegment& segment : segments_)
        length += segment.duration;

    // Deleting the old tile also takes it out of the layout, so the new one at index 0 does not
    // pile up beside it.
    delete tile_;
    tile_ = new ColorIconTile(subjectIconForName(subject ? subject->name : recording_->title),
                              QColor::fromRgba(subject ? subject->colour : kNoSubjectColour), 52);
    headerRow_->insertWidget(0, tile_, 0, Qt::AlignTop);
    title_->setText(recording_->title);
    const TextStyle titleStyle = serifTitleStyle(this, 19.0);
    styleLabel(title_, titleStyle);
    // Caps the wrapped title at two lines, rounded up so that a fractional line height does not
    // clip the second.
    title_->setMaximumHeight(int(std::ceil(titleStyle.lineSpacing() * 2)));
    const DateTexts dates(texts->localeName());
    details_->setText(dates.formatMediumDate(recording_->createdAt) + QStringLiteral(" · ") +
                      formatMinutesText(*texts, length));
    styleLabel(details_, captionTextStyle(this).withSize(14));
    // The divider is found by the object name given in the constructor and used without a null
    // check, so the two names must stay equal.
    findChild<QFrame*>(QStringLiteral("previewDivider"))
        ->setStyleSheet(QStringLiteral("background: %1;").arg(appPaletteOf(&theme).line.name(QColor::HexArgb)));

    // Exactly one of the three shows: the live tile while recording, whatever audioFailed_ says,
    // then the failure tile, else the player.
    liveTile_->setVisible(inProgress);
    failedTile_->setVisible(!inProgress && audioFailed_);
    panel_->setVisible(!inProgress && !audioFailed_);
    liveText_->setText(texts->lectureRecordingInProgress());
    styleLabel(liveText_, theme.text.bodyLarge, theme.scheme.onSurface);
    failedText_->setText(texts->lectureAudioUnavailable());
    styleLabel(failedText_, theme.text.bodyLarge, theme.scheme.onSurfaceVariant);
    open_->setToolTip(texts->lectureOpen());

    tabs_->setLabels({texts->lectureTranscript(), texts->lectureStudyTab()});
    tabs_->setChosen(tab_);
    pages_->setCurrentIndex(tab_);

    // The study panel is made anew on each full rebuild, so no pointer to it may be kept
    // elsewhere. It is reset to null first because the hook may be absent or the transcript empty.
    delete studyPanel_;
    studyPanel_ = nullptr;
    const auto hook = scope_.read(lectureStudyPanelHookProvider);
    if (!transcriptPieces_.empty() && hook)
        studyPanel_ = (*hook)(scope_, recordingId_, recording_->title, this);
    if (studyPanel_)
        studyLayout_->insertWidget(0, studyPanel_);
    studyHint_->setVisible(transcriptPieces_.empty());
    studyHint_->setText(texts->lectureSummaryNeedsTranscript());
    styleLabel(studyHint_, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    update();
}

// Remembers the tab so that a later rebuild() shows the same one again.
void RecordingPreviewPane::showTab(int tab)
{
    tab_ = tab;
    tabs_->setChosen(tab);
    pages_->setCurrentIndex(tab);
}

void RecordingPreviewPane::loadSegments()
{
    if (segments_.empty() || playbackLoadKey(segments_) == loadedKey_)
        return;
    // Stored before the load starts, so a rebuild during the wait does not begin a second one. A
    // changed key starts a new load.
    loadedKey_ = playbackLoadKey(segments_);
    runDetached(runLoad(segments_));
}

// Takes the segments by value: segments_ may be replaced by its subscription while the load is
// waiting.
QCoro::Task<> RecordingPreviewPane::runLoad(std::vector<RecordingSegment> segments)
{
    QPointer<RecordingPreviewPane> self(this);
    // Held apart from the pane so that an error can still be reported after the pane has closed.
    ProviderContainer* scope = &scope_;
    std::shared_ptr<RecordingFileStore> files = scope_.read(recordingFileStoreProvider);
    try {
        // The resolver shares ownership of the file store, which therefore lives as long as the
        // resolver does.
        LecturePlaybackController::PathResolver resolve = [files](const QString& path) {
            return files->recordingFilePath(path);
        };
        auto load = controller_->load(std::move(segments), std::move(resolve));
        const bool loaded = co_await load;
        if (!self)
            co_return;
        if (loaded)
            ++loads_;
        if (loaded && autoplay_ && !autoplayed_) {
            // Set before waiting on play(), so autoplay happens at most once per pane, even if
            // changed segments load later.
            autoplayed_ = true;
            auto play = controller_->play();
            co_await play;
        }
    } catch (...) {
        if (auto reporter = scope->read(errorReporterProvider))
            reporter->reportError(std::current_exception(), QString());
        if (!self)
            co_return;
        // Reached when either the load or the automatic play throws. The rebuild swaps the player
        // for the failure tile; the key is already stored, so it does not start the same load
        // again.
        audioFailed_ = true;
        rebuild();
    }
}

// Pauses first, so the preview is not still playing under the full screen. If the pane goes away
// during the pause, nothing opens.
QCoro::Task<> RecordingPreviewPane::openFull()
{
    QPointer<RecordingPreviewPane> self(this);
    ProviderContainer* scope = &scope_;
    const QString id = recordingId_;
    auto pause = controller_->pause();
    co_await pause;
    if (self)
        openRecording(scope, id);
}

void RecordingPreviewPane::paintEvent(QPaintEvent*)
{
    if (!recording_)
        return;
    const AppPalette& palette = appPaletteOf(&appThemeOrLight(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset centres the 1 wide outline on the edge pixels, so it is drawn sharp and
    // not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, palette.cardSurface);
    painter.setPen(QPen(palette.line, 1));
    painter.drawPath(shape);
}

void RecordingPreviewPane::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)
        rebuild();
}

} // namespace brivane
