#pragma once

// The page of one lecture recording at "/recording/:recordingId" ("at" in milliseconds starts
// it there): when and how long, the notebook it belongs to, the player card, the transcript that
// follows and seeks the player, the marks, and rename, delete, guide and export.

#include "app/lectures/detail/recording_page_state.h"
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

class FitLineText;

class AppLocalizations;
struct AppTheme;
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
    const RecordingPageState& state() const { return state_; }
    bool audioUnavailable() const { return state_.audioUnavailable(); }
    int loadCount() const { return state_.loadCount(); }

    // The menu's and the bar's actions, also for tests.
    QCoro::Task<> rename();
    QCoro::Task<> deleteRecording();
    QCoro::Task<> exportRecording();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildBar();
    QWidget* buildBody();
    void addHeading(QVBoxLayout* column);
    void addPlaybackCards(QVBoxLayout* column);
    void addMarks(QVBoxLayout* column);
    void connectActions();
    void showMenu();
    void watchRecording();
    void rebuild();
    void styleCards(const AppTheme& theme);
    void rebuildMarks(const AppLocalizations& texts, const AppTheme& theme);
    void refreshStudyPanel();
    void loadPlayer();
    QCoro::Task<> runLoad(std::vector<RecordingSegment> segments);
    // Clamped to the recording, then the player follows; then plays unless told not to.
    void seekAndPlay(std::chrono::microseconds target, bool play);

    ProviderContainer& scope_;
    QString recordingId_;
    std::unique_ptr<LecturePlaybackController> controller_;
    RecordingPageState state_;

    FitLineText* title_;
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
