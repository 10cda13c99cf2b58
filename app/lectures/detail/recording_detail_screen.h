#pragma once

// The page of one lecture recording at "/recording/:recordingId" ("at" in milliseconds starts
// it there): when and how long, the notebook it belongs to, the player card, the transcript that
// follows and seeks the player, the marks, and rename, delete, guide and export.

#include "app/lectures/recordings_model.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>

#include <optional>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class LecturePlaybackController;
class ProviderContainer;
class ThemedButton;
class TranscriptPane;

// The position, length and the four controls of a recording's player.
class RecordingPlayerCard : public QFrame {
    Q_OBJECT
public:
    explicit RecordingPlayerCard(LecturePlaybackController& controller, QWidget* parent = nullptr);
    void refresh();
    QSlider* slider() const { return slider_; }
    QLabel* positionLabel() const { return position_; }
    QLabel* lengthLabel() const { return length_; }
    ThemedButton* speedButton() const { return speed_; }
    QToolButton* playButton() const { return play_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LecturePlaybackController& controller_;
    QSlider* slider_;
    QLabel* position_;
    QLabel* length_;
    ThemedButton* speed_;
    QToolButton* back_;
    QToolButton* play_;
    QToolButton* forward_;
};

class RecordingDetailScreen : public QWidget {
    Q_OBJECT
public:
    RecordingDetailScreen(ProviderContainer& scope, QString recordingId,
                          std::optional<std::chrono::milliseconds> startAt, QWidget* parent = nullptr);
    ~RecordingDetailScreen() override;

    LecturePlaybackController& controller() { return *controller_; }
    TranscriptPane* transcriptPane() const { return pane_; }
    RecordingPlayerCard* playerCard() const { return card_; }
    bool audioUnavailable() const { return audioUnavailable_; }
    int loadCount() const { return loads_; }

    // The menu's and the bar's actions, also for tests.
    QCoro::Task<> rename();
    QCoro::Task<> deleteRecording();
    QCoro::Task<> exportRecording();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void loadPlayer();
    QCoro::Task<> runLoad(std::vector<RecordingSegment> segments);
    // Clamped to the recording, then the player follows; then plays unless told not to.
    void seekAndPlay(std::chrono::microseconds target, bool play);
    bool inProgress() const;

    ProviderContainer& scope_;
    QString recordingId_;
    std::optional<std::chrono::milliseconds> startAt_;
    std::unique_ptr<LecturePlaybackController> controller_;
    std::optional<Recording> recording_;
    bool recordingKnown_ = false;
    std::vector<RecordingSegment> segments_;
    std::vector<RecordingMark> marks_;
    std::vector<TranscriptSegment> transcript_;
    bool audioUnavailable_ = false;
    bool initialSeekDone_ = false;
    int loads_ = 0;
    QString loadedKey_;

    QLabel* title_;
    QToolButton* back_;
    QToolButton* share_;
    QToolButton* menu_;
    QWidget* body_;
    QLabel* subtitle_;
    ThemedButton* notebook_;
    ThemedButton* replay_;
    QFrame* liveCard_;
    QLabel* liveText_;
    QFrame* unavailableCard_;
    QLabel* unavailableText_;
    RecordingPlayerCard* card_;
    TranscriptPane* pane_;
    QLabel* marksHeading_;
    QFrame* marksCard_;
    QVBoxLayout* marksLayout_;
    QLabel* noMarks_;
};

} // namespace brivane
