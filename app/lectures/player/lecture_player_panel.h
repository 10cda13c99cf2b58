#pragma once

// The compact player of a recordings pane: the recording's bar strip filled up to the shown
// position, the slider, the position and length, and a row of speed, back 10 s, play, forward
// 10 s and a control of the owner's.

#include <QWidget>

#include <cstdint>

class QLabel;
class QSlider;
class QToolButton;

namespace brivane {

class LecturePlaybackController;
class PainterView;
class PlaybackSpeedChip;
class SkipTenButton;

// The same recording id always gives the same seed, in every run.
std::int64_t recordingBarsSeed(const QString& recordingId);
// The shown position over the length, clamped to 0 .. 1; 0 for a length not above 0.
double playedFraction(std::chrono::microseconds shown, std::chrono::microseconds length);

class LecturePlayerPanel : public QWidget {
    Q_OBJECT
public:
    // The panel takes `trailing` as its last control (may be null).
    LecturePlayerPanel(LecturePlaybackController& controller, const QString& recordingId, QWidget* trailing,
                       QWidget* parent = nullptr);

    void refresh();
    PainterView* strip() const { return strip_; }
    QSlider* slider() const { return slider_; }
    QLabel* positionLabel() const { return position_; }
    QLabel* lengthLabel() const { return length_; }
    PlaybackSpeedChip* speedChip() const { return speed_; }
    SkipTenButton* backButton() const { return back_; }
    SkipTenButton* forwardButton() const { return forward_; }
    QToolButton* playButton() const { return play_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LecturePlaybackController& controller_;
    std::int64_t seed_ = 0;
    PainterView* strip_;
    QSlider* slider_;
    QLabel* position_;
    QLabel* length_;
    PlaybackSpeedChip* speed_;
    SkipTenButton* back_;
    QToolButton* play_;
    SkipTenButton* forward_;
};

} // namespace brivane
