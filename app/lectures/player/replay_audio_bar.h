#pragma once

// The player of a notebook opened to replay one of its recordings: the transcript line being
// said, back and forward 10 s, play or pause, the position over the recording. Every position it
// receives goes to the notebook, and the notebook gets from it a function that seeks and plays,
// for a tap on a linked stroke.

#include "app/lectures/recordings_model.h"

#include <QFrame>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;

namespace brivane {

class LecturePlaybackController;
class ProviderContainer;

// The text of the first segment whose start is not after `position` and whose end is after it;
// empty when none is.
QString replayTranscriptLine(const std::vector<TranscriptSegment>& transcript, std::chrono::microseconds position);

class ReplayAudioBar : public QFrame {
    Q_OBJECT
public:
    using PositionSink = std::function<void(std::chrono::microseconds)>;
    using SeekFunction = std::function<void(std::chrono::microseconds)>;
    using SeekRegistrar = std::function<void(SeekFunction)>;

    ReplayAudioBar(ProviderContainer& scope, QString recordingId, PositionSink onPosition, SeekRegistrar registerSeek,
                   QWidget* parent = nullptr);
    ~ReplayAudioBar() override;

    // A negative target is 0; the position moves at once, then the player follows.
    void seekPlayback(std::chrono::microseconds target);
    void seekAndPlay(std::chrono::microseconds target);

    LecturePlaybackController& controller() { return *controller_; }
    bool loaded() const { return loaded_; }
    QLabel* lineLabel() const { return line_; }
    QSlider* slider() const { return slider_; }
    QToolButton* playButton() const { return play_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void loadOnce();

    ProviderContainer& scope_;
    QString recordingId_;
    PositionSink onPosition_;
    std::unique_ptr<LecturePlaybackController> controller_;
    std::vector<RecordingSegment> segments_;
    std::vector<TranscriptSegment> transcript_;
    bool loaded_ = false;
    QString shownLine_;

    QLabel* line_;
    QToolButton* back_;
    QToolButton* play_;
    QToolButton* forward_;
    QLabel* position_;
    QSlider* slider_;
    QLabel* length_;
};

} // namespace brivane
