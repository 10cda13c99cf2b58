/*
 * Plays a recording under its notebook and shows the transcript line spoken at the current
 * position. Two watched providers feed it: the first non-empty segment list starts the single
 * load, and transcript changes redraw the line. Buttons, slider and outside seek requests go to
 * the playback controller, whose signals come back to refresh. Positions are also passed to the
 * owner's sink. Asynchronous work runs detached, so what continues after a wait first checks that
 * the bar is still there.
 */
#include "app/lectures/player/replay_audio_bar.h"

#include "app/base/error_reporting.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/player/lecture_playback.h"
#include "app/lectures/player/player_controls.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/ui/components/app_bar_button.h"
#include "app/ui/components/icon_glyphs.h"
#include "app/ui/components/label_style.h"
#include "app/ui/screen_lifecycle.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivane {

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// A new sheet restyles the widget and tells it its palette changed: only when it differs.
void setSheet(QWidget* widget, const QString& sheet)
{
    // The bar's changeEvent calls refresh on a palette change, and refresh comes back here; the
    // comparison ends that circle.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

// A segment covers its start but not its end: with 0 to 5 s and 5 to 9 s, position 5 s gives the
// second. Where segments overlap the first in the list wins, and a gap gives an empty text.
QString replayTranscriptLine(const std::vector<TranscriptSegment>& transcript, microseconds position)
{
    for (const TranscriptSegment& segment : transcript) {
        if (segment.start <= position && segment.end > position)
            return segment.text;
    }
    return {};
}

ReplayAudioBar::ReplayAudioBar(ProviderContainer& scope, QString recordingId, PositionSink onPosition,
                               SeekRegistrar registerSeek, QWidget* parent)
    : QFrame(parent)
    , scope_(scope)
    , recordingId_(std::move(recordingId))
    , onPosition_(std::move(onPosition))
    , controller_(std::make_unique<LecturePlaybackController>(scope.read(lecturePlayerFactoryProvider)))
{
    setObjectName(QStringLiteral("replayAudioBar"));
    explainMissingSound(this, *controller_, &scope_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    line_ = new QLabel;
    line_->setObjectName(QStringLiteral("replayLine"));
    line_->setAlignment(Qt::AlignCenter);
    line_->setWordWrap(true);
    column->addWidget(line_);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    back_ = new SkipTenButton(SkipTenButton::Direction::back);
    // Replaces the name the button gave itself, as the forward button does below.
    back_->setObjectName(QStringLiteral("replayBack"));
    play_ = glyphButton(icons::play, 24);
    play_->setObjectName(QStringLiteral("replayPlay"));
    play_->setAutoRaise(false);
    play_->setFixedSize(44, 44);
    forward_ = new SkipTenButton(SkipTenButton::Direction::forward);
    forward_->setObjectName(QStringLiteral("replayForward"));
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("replayPosition"));
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("replaySlider"));
    length_ = new QLabel;
    length_->setObjectName(QStringLiteral("replayLength"));
    row->addWidget(back_);
    row->addWidget(play_);
    row->addWidget(forward_);
    row->addSpacing(8);
    row->addWidget(position_);
    // The slider alone stretches and takes the width the buttons and times leave.
    row->addWidget(slider_, 1);
    row->addWidget(length_);
    column->addLayout(row);

    LecturePlaybackController* controller = controller_.get();
    // Skips count from the shown position, so during a drag they start at the dragged point. From
    // 4 s a step back asks for -6 s, which seekPlayback raises to 0.
    connect(back_, &QToolButton::clicked, this,
            [this] { seekPlayback(controller_->shownPosition() - microseconds(kSkipStep)); });
    connect(forward_, &QToolButton::clicked, this,
            [this] { seekPlayback(controller_->shownPosition() + microseconds(kSkipStep)); });
    connect(play_, &QToolButton::clicked, this, [controller] { runDetached(controller->togglePlay()); });
    connect(slider_, &QSlider::sliderMoved, this, [controller](int value) { controller->setDrag(value); });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        // The value is read before the drag is cleared: clearing it can trigger a refresh that
        // moves the slider back to the old position.
        const int value = slider_->value();
        controller_->setDrag(std::nullopt);
        seekPlayback(milliseconds(value));
    });
    // Every position the bar receives, also those of its own seeks, becomes the notebook's.
    connect(controller, &LecturePlaybackController::positionChanged, this, [this] {
        // The sink may be empty. It gets the real position, not the dragged one, so a drag reaches
        // the notebook only through the seek on release.
        if (onPosition_)
            onPosition_(controller_->position());
        refresh();
    });
    connect(controller, &LecturePlaybackController::dragChanged, this, &ReplayAudioBar::refresh);
    connect(controller, &LecturePlaybackController::playingChanged, this, &ReplayAudioBar::refresh);

    if (registerSeek) {
        // The owner may keep the registered function longer than the bar lives; the guarded
        // pointer turns a late call into nothing.
        QPointer<ReplayAudioBar> self(this);
        registerSeek([self](microseconds target) {
            if (self)
                self->seekAndPlay(target);
        });
    }

    // Watched last, because these callbacks lead to refresh, which needs the labels, slider and
    // buttons to exist.
    keepValueIn(this, scope_, watchRecordingSegmentsProvider(recordingId_), segments_, [this] { loadOnce(); });
    keepValueIn(this, scope_, watchTranscriptProvider(recordingId_), transcript_, [this] { refresh(); });
    refresh();
}

ReplayAudioBar::~ReplayAudioBar()
{
    // Leaving the notebook ends the replay's sound.
    runDetached(controller_->dispose());
}

void ReplayAudioBar::loadOnce()
{
    // One load per bar: segments written later do not restart what plays.
    if (loaded_ || segments_.empty())
        return;
    // Set before the load begins, so a segment update during the wait cannot start a second one. A
    // failed load is not tried again either.
    loaded_ = true;
    std::shared_ptr<RecordingFileStore> files = scope_.read(recordingFileStoreProvider);
    // The lambda captures nothing and takes all it needs as parameters: those are kept in the
    // coroutine's frame, while captures would vanish with the temporary lambda at its first
    // suspension.
    runDetached([](LecturePlaybackController* controller, std::vector<RecordingSegment> segments,
                   std::shared_ptr<RecordingFileStore> files, ProviderContainer* scope,
                   QPointer<ReplayAudioBar> shown) -> QCoro::Task<> {
        try {
            // The resolver holds its own share of the file store, so the store lasts as long as
            // the load may ask for paths.
            LecturePlaybackController::PathResolver resolve = [files](const QString& path) {
                return files->recordingFilePath(path);
            };
            auto load = controller->load(std::move(segments), std::move(resolve));
            co_await load;
        } catch (...) {
            // The bar stays silent; the transcript line still follows what is shown.
            if (auto reporter = scope->read(errorReporterProvider))
                reporter->reportError(std::current_exception(), QString(), std::nullopt);
        }
        // The bar may have been destroyed while the load was waiting.
        if (shown)
            shown->refresh();
    }(controller_.get(), segments_, std::move(files), &scope_, QPointer<ReplayAudioBar>(this)));
    refresh();
}

// Moves the position without starting or stopping playback, unlike seekAndPlay. Only the lower
// bound is applied here; the controller limits the target to the length.
void ReplayAudioBar::seekPlayback(microseconds target)
{
    runDetached(controller_->seek(std::max(target, microseconds(0))));
}

void ReplayAudioBar::seekAndPlay(microseconds target)
{
    runDetached([](LecturePlaybackController* controller, microseconds to, StillShown shown) -> QCoro::Task<> {
        auto seek = controller->seek(std::max(to, microseconds(0)));
        // Play waits for the seek, so the sound starts at the target and not at the old position.
        co_await seek;
        // Leaving the screen during the seek must not start the sound afterwards.
        if (!shown)
            co_return;
        auto play = controller->play();
        co_await play;
    }(controller_.get(), target, StillShown(this)));
}

void ReplayAudioBar::refresh()
{
    const AppTheme& theme = appThemeOrLight(this);
    const AppLocalizations* texts = findAppTexts(this);
    // The selector names the bar itself, so its border and background do not spread to child
    // widgets. It must match the object name set in the constructor.
    setSheet(this,
             QStringLiteral("#replayAudioBar { background: %1; border-top: 1px solid %2; }")
                 .arg(theme.scheme.surface.name(), theme.scheme.outlineVariant.name()));
    // Uses the real position, so the line stays put while the slider is dragged, although the time
    // label follows the drag.
    const QString text = replayTranscriptLine(transcript_, controller_->position());
    if (text.isEmpty()) {
        line_->setText(texts ? texts->lectureTapStrokeHint() : QString());
        styleLabel(line_, theme.text.bodySmall, theme.scheme.onSurfaceVariant);
    } else {
        line_->setText(text);
        styleLabel(line_, theme.text.bodyLarge, theme.scheme.onSurface);
    }
    // Room for four lines and 2 pixels more: a line spacing of 20 gives 82. Measured after the
    // label is styled, since the two text styles may differ in height.
    line_->setMaximumHeight(line_->fontMetrics().lineSpacing() * 4 + 2);

    showPlaybackPosition(*controller_, slider_, position_, length_);
    styleLabel(position_, theme.text.labelLarge, theme.scheme.onSurface);
    styleLabel(length_, theme.text.labelLarge, theme.scheme.onSurface);
    play_->setText(glyphText(controller_->playing() ? icons::pause : icons::play));
    setSheet(play_,
             QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 22px; }")
                 .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    if (texts)
        setPlaybackTips(*texts, controller_->playing(), back_, play_, forward_);
}

void ReplayAudioBar::showEvent(QShowEvent* event)
{
    // Once the bar is being shown it can find the window's theme and texts, which may have been
    // missing during construction.
    refresh();
    QFrame::showEvent(event);
}

void ReplayAudioBar::changeEvent(QEvent* event)
{
    if (restylesPlayer(event))
        refresh();
    QFrame::changeEvent(event);
}

} // namespace brivane
