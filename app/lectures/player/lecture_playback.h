#pragma once

// The playback state a view keeps over its player: the shown position, the playing flag, the
// speed and the slider's drag, with the rules every lecture view shares (seeks clamped to the
// recording, 10-second skips, the speed cycle, one load per segment list).

#include "app/lectures/player/lecture_player.h"
#include "app/lectures/recordings_model.h"

#include <QObject>

#include <optional>

class QAbstractButton;
class QEvent;
class QLabel;
class QSlider;
class QWidget;

namespace brivane {

class AppLocalizations;
class ProviderContainer;

// Each segment's seq and duration in order: any change of either, or of the count, changes it.
QString playbackLoadKey(const std::vector<RecordingSegment>& segments);

// The slider's state for a shown position over a length: milliseconds, disabled at length 0.
struct PlaybackSliderState {
    int maximum = 1;
    int value = 0;
    bool enabled = false;
};
PlaybackSliderState playbackSlider(std::chrono::microseconds shown, std::chrono::microseconds length);

class LecturePlaybackController : public QObject {
    Q_OBJECT
public:
    explicit LecturePlaybackController(LecturePlayerFactory factory, QObject* parent = nullptr);
    ~LecturePlaybackController() override;

    using PathResolver = std::function<QString(const QString& relativePath)>;
    // Loads the player unless the list is empty or has the key of the last load. True when it
    // loaded; a failing player load is thrown to the caller.
    QCoro::Task<bool> load(std::vector<RecordingSegment> segments, PathResolver resolve);

    // Clamped to 0 .. total; the position moves at once, then the player follows.
    QCoro::Task<> seek(std::chrono::microseconds target);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> togglePlay();
    QCoro::Task<> skip(std::chrono::microseconds delta);
    QCoro::Task<> cycleSpeed();
    void setDrag(std::optional<int> milliseconds);

    std::chrono::microseconds position() const { return position_; }
    // The drag while one exists, else the position.
    std::chrono::microseconds shownPosition() const;
    std::chrono::microseconds total() const { return total_; }
    bool playing() const { return playing_; }
    double speed() const { return speed_; }
    std::optional<int> drag() const { return drag_; }
    LecturePlayer& player() { return *player_; }

    QCoro::Task<> dispose();

signals:
    void positionChanged();
    // Play found no sound output (no sound server or device); nothing plays.
    void soundUnavailable();
    void playingChanged();
    void speedChanged();
    void dragChanged();

private:
    std::unique_ptr<LecturePlayer> player_;
    StreamSubscription positions_;
    StreamSubscription playingFlags_;
    QString key_;
    std::chrono::microseconds position_{0};
    std::chrono::microseconds total_{0};
    bool playing_ = false;
    double speed_ = 1.0;
    std::optional<int> drag_;
    bool disposed_ = false;
};

// Ties a player view's controls to its controller: the speed cycle, 10-second skips, play and
// pause, and the slider's drag ending in a seek. `context` owns the connections.
// Play without a sound output opens the dialog that says how to install one, over owner.
void explainMissingSound(QWidget* owner, LecturePlaybackController& controller, ProviderContainer* scope);

void connectPlaybackControls(QObject* context, LecturePlaybackController& controller, QAbstractButton* speed,
                             QAbstractButton* back, QAbstractButton* play, QAbstractButton* forward, QSlider* slider);

// The pieces every player view refreshes alike. The slider and the position and length texts
// follow the controller's shown position; a slider the user holds stays where it is, and the
// position reads 0:00 while there is no length.
void showPlaybackPosition(const LecturePlaybackController& controller, QSlider* slider, QLabel* position,
                          QLabel* length);
// The speed label as the chip's text and, with the catalogue, its accessible name ("Speed 1.5x").
void showPlaybackSpeed(const LecturePlaybackController& controller, QAbstractButton* speed,
                       const AppLocalizations* texts);
// The tooltips of the 10-second skips and of play, which offers to pause while the sound plays.
void setPlaybackTips(const AppLocalizations& texts, bool playing, QWidget* back, QWidget* play, QWidget* forward);
// A change of language, palette or parent (which brings the window's texts and theme): what a
// player view refreshes on.
bool restylesPlayer(const QEvent* event);

} // namespace brivane
