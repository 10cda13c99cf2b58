/*
 * Plays a lecture's segments as one timeline and keeps the player controls in step with it. The
 * controller mirrors the player's position and playing streams into its own fields and signals
 * changes; the free functions connect buttons and slider to it and write its state back into the
 * widgets. During a drag the dragged value stands in for the real position, and the seek comes on
 * release. load sets the total that seek and skip are held to, so it comes before them.
 */
#include "app/lectures/player/lecture_playback.h"

#include "app/l10n/app_localizations.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/recorder_dialogs.h"
#include "app/lectures/recorder_flows.h"
#include "platform/async/task_chain.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>

namespace brivane {

using std::chrono::microseconds;
using std::chrono::milliseconds;

QString playbackLoadKey(const std::vector<RecordingSegment>& segments)
{
    // Segments 1 and 2 with durations of 5000 and 7000 give "1:5000,2:7000". The path is not part
    // of the key, so a changed path alone does not count as a new recording.
    QStringList parts;
    for (const RecordingSegment& segment : segments)
        parts.append(QStringLiteral("%1:%2").arg(segment.seq).arg(segment.duration.count()));
    return parts.join(u',');
}

PlaybackSliderState playbackSlider(microseconds shown, microseconds length)
{
    // The slider counts whole milliseconds, so a length under one millisecond is treated as
    // nothing to play. A length of 90.5 s gives a maximum of 90500, and a position of 91 s is held
    // at that maximum.
    const qint64 lengthMs = length.count() / 1000;
    if (lengthMs <= 0)
        return {};
    return {int(lengthMs), int(std::clamp<qint64>(shown.count() / 1000, 0, lengthMs)), true};
}

LecturePlaybackController::LecturePlaybackController(LecturePlayerFactory factory, QObject* parent)
    : QObject(parent)
    , player_(factory())
{
    // Both listeners capture this, so they have to be cancelled before the controller goes; the
    // destructor and dispose each do it.
    positions_ = player_->positionStream().listen([this](const microseconds& at) {
        position_ = at;
        emit positionChanged();
    });
    playingFlags_ = player_->playingStream().listen([this](const bool& now) {
        // A repeated flag is dropped, so playingChanged stands for a real change.
        if (playing_ == now)
            return;
        playing_ = now;
        emit playingChanged();
    });
}

LecturePlaybackController::~LecturePlaybackController()
{
    positions_.cancel();
    playingFlags_.cancel();
}

QCoro::Task<bool> LecturePlaybackController::load(std::vector<RecordingSegment> segments, PathResolver resolve)
{
    const QString key = playbackLoadKey(segments);
    if (segments.empty() || key == key_)
        co_return false;
    // Set before the wait, so a second call with the same segments while the player is still
    // loading answers false instead of loading them twice.
    key_ = key;
    total_ = microseconds(0);
    std::vector<PlayerSegment> playable;
    for (const RecordingSegment& segment : segments) {
        total_ += segment.duration;
        playable.push_back({segment.duration, resolve(segment.path)});
    }
    auto step1 = player_->loadRecordingSegments(std::move(playable));
    co_await step1;
    co_return true;
}

QCoro::Task<> LecturePlaybackController::seek(microseconds target)
{
    // The new position is announced before the player has moved, so the controls follow at once.
    // With a total of 90 s, skipping 10 s on from 85 s lands on 90 s, and 10 s back from 4 s lands
    // on 0. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    position_ = std::clamp(target, microseconds(0), std::max(total_, microseconds(0)));
    emit positionChanged();
    auto step2 = player_->seek(position_);
    co_await step2;
}

QCoro::Task<> LecturePlaybackController::play()
{
    // The controller may be destroyed while play is waiting, so the handler checks this pointer
    // before it emits. Errors other than AudioToolsMissing go on to the caller.
    const QPointer<LecturePlaybackController> self(this);
    try {
        auto step3 = player_->play();
        co_await step3;
    } catch (const AudioToolsMissing&) {
        if (self)
            emit self->soundUnavailable();
    }
}

QCoro::Task<> LecturePlaybackController::pause()
{
    auto step4 = player_->pause();
    co_await step4;
}

QCoro::Task<> LecturePlaybackController::togglePlay()
{
    // Goes by the last flag the player reported, not by what was last asked of it: playing_
    // changes in the stream listener, not in play or pause.
    auto toggling = playing_ ? pause() : play();
    co_await toggling;
}

QCoro::Task<> LecturePlaybackController::skip(microseconds delta)
{
    auto step5 = seek(position_ + delta);
    co_await step5;
}

QCoro::Task<> LecturePlaybackController::cycleSpeed()
{
    speed_ = nextPlaybackSpeed(speed_);
    emit speedChanged();
    auto step6 = player_->setSpeed(speed_);
    co_await step6;
}

void LecturePlaybackController::setDrag(std::optional<int> milliseconds)
{
    drag_ = milliseconds;
    emit dragChanged();
}

microseconds LecturePlaybackController::shownPosition() const
{
    // A drag to 0 is still a drag, as the optional is tested and not its value. A drag value of
    // 1500 shows as 1.5 s.
    return drag_ ? microseconds(milliseconds(*drag_)) : position_;
}

QCoro::Task<> LecturePlaybackController::dispose()
{
    if (disposed_)
        co_return;
    // Set before the wait, so overlapping calls dispose of the player once. The destructor does
    // not call this.
    disposed_ = true;
    positions_.cancel();
    playingFlags_.cancel();
    auto step7 = player_->dispose();
    co_await step7;
}

namespace {

// A press on the slider's track moves the handle under the pointer first, so the press takes
// the handle: releasing seeks there (and a press that goes on drags), where the style would only
// step a page and seek nowhere.
class TrackPressToHandle final : public QObject {
public:
    explicit TrackPressToHandle(QSlider* slider)
        : QObject(slider)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* slider = qobject_cast<QSlider*>(watched);
        if (!slider || event->type() != QEvent::MouseButtonPress || !slider->isEnabled())
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || slider->orientation() != Qt::Horizontal)
            return false;
        // What QSlider fills in for its style (its own filler is not public).
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        option.tickPosition = slider->tickPosition();
        option.tickInterval = slider->tickInterval();
        // A right-to-left layout and an inverted appearance each flip the direction, and together
        // they cancel out.
        option.upsideDown = slider->invertedAppearance() != (option.direction == Qt::RightToLeft);
        option.subControls = QStyle::SC_All;
        QStyle* style = slider->style();
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint at = press->position().toPoint();
        // A press on the handle is already a grab; moving it would make the handle jump to centre
        // itself under the pointer.
        if (handle.contains(at))
            return false;
        const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const int span = groove.width() - handle.width();
        if (span <= 0)
            return false;
        // Half the handle's width is taken off so that its centre lands under the pointer. With a
        // groove 210 wide starting at 0 and a handle 10 wide, the span is 200; a press at 105
        // gives offset 100, which is 500 in a range of 0 to 1000.
        const int offset = at.x() - groove.x() - handle.width() / 2;
        slider->setSliderPosition(QStyle::sliderValueFromPosition(
            slider->minimum(), slider->maximum(), std::clamp(offset, 0, span), span, option.upsideDown));
        // The slider still has to get the press: it now finds its handle under the pointer and
        // starts the drag itself.
        return false;
    }
};

} // namespace

void explainMissingSound(QWidget* owner, LecturePlaybackController& controller, ProviderContainer* scope)
{
    QObject::connect(&controller, &LecturePlaybackController::soundUnavailable, owner,
                     [owner, scope] { runDetached(showAudioToolsMissing(owner, scope)); });
}

void connectPlaybackControls(QObject* context, LecturePlaybackController& controller, QAbstractButton* speed,
                             QAbstractButton* back, QAbstractButton* play, QAbstractButton* forward, QSlider* slider)
{
    using std::chrono::milliseconds;
    // The connections end with the context, but the lambdas hold a plain pointer, so the
    // controller has to live as long as the context and these widgets can still emit.
    LecturePlaybackController* c = &controller;
    QObject::connect(speed, &QAbstractButton::clicked, context, [c] { runDetached(c->cycleSpeed()); });
    QObject::connect(back, &QAbstractButton::clicked, context, [c] { runDetached(c->skip(-kSkipStep)); });
    QObject::connect(forward, &QAbstractButton::clicked, context, [c] { runDetached(c->skip(kSkipStep)); });
    QObject::connect(play, &QAbstractButton::clicked, context, [c] { runDetached(c->togglePlay()); });
    QObject::connect(slider, &QSlider::sliderMoved, context, [c](int value) { c->setDrag(value); });
    QObject::connect(slider, &QSlider::sliderReleased, context, [c, slider] {
        // Read before the drag is cleared: setDrag emits dragChanged, and a redraw on that signal
        // would put the slider back to the old position.
        const int value = slider->value();
        c->setDrag(std::nullopt);
        runDetached(c->seek(milliseconds(value)));
    });
    slider->installEventFilter(new TrackPressToHandle(slider));
}

void showPlaybackPosition(const LecturePlaybackController& controller, QSlider* slider, QLabel* position,
                          QLabel* length)
{
    const microseconds shown = controller.shownPosition();
    const PlaybackSliderState state = playbackSlider(shown, controller.total());
    // While the handle is held, position updates must not pull it away from the pointer. Otherwise
    // the blocker keeps these writes from going out as changes of value.
    if (!slider->isSliderDown()) {
        const QSignalBlocker quiet(slider);
        slider->setRange(0, state.maximum);
        slider->setValue(state.value);
    }
    slider->setEnabled(state.enabled);
    position->setText(formatPlaybackPosition(state.enabled ? shown : microseconds(0)));
    length->setText(formatPlaybackPosition(controller.total()));
}

void showPlaybackSpeed(const LecturePlaybackController& controller, QAbstractButton* speed,
                       const AppLocalizations* texts)
{
    // Without texts the label uses English formatting and the accessible name stays as it was.
    const QString label = formatPlaybackSpeed(controller.speed(), texts ? texts->localeName() : QStringLiteral("en"));
    speed->setText(label);
    if (texts)
        speed->setAccessibleName(texts->lectureSpeed() + QLatin1Char(' ') + label);
}

void setPlaybackTips(const AppLocalizations& texts, bool playing, QWidget* back, QWidget* play, QWidget* forward)
{
    back->setToolTip(texts.lectureBack10Seconds());
    forward->setToolTip(texts.lectureForward10Seconds());
    play->setToolTip(playing ? texts.lecturePause() : texts.lecturePlay());
}

bool restylesPlayer(const QEvent* event)
{
    // A new parent counts too, since a widget can inherit its palette from it.
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ParentChange;
}

} // namespace brivane
