#pragma once
// The recording picked in the wide lectures screen, beside the list: what and how long, the
// player (or a tile while it still records, or when its audio cannot be played), and the
// transcript and study tabs. Keyed by the recording: another one gets a new pane.
#include "app/lectures/list/recordings_list.h"

#include <QAbstractButton>
#include <QFrame>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class LecturePlaybackController;
class LecturePlayerPanel;
class PanelRoundButton;
class TranscriptPane;

// A row of equally wide tabs over a line; the chosen one is filled and underlined.
class PaneTabStrip : public QWidget {
    Q_OBJECT
public:
    PaneTabStrip(QStringList labels, int chosen, std::function<void(int)> onSelect, QWidget* parent = nullptr);
    void setLabels(const QStringList& labels);
    void setChosen(int index);
    int chosen() const { return chosen_; }
    QList<QAbstractButton*> tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QAbstractButton*> tabs_;
    int chosen_ = 0;
    std::function<void(int)> onSelect_;
};

class RecordingPreviewPane : public QFrame {
    Q_OBJECT
public:
    RecordingPreviewPane(ProviderContainer& scope, QString recordingId, bool autoplay, QWidget* parent = nullptr);
    ~RecordingPreviewPane() override;

    const QString& recordingId() const { return recordingId_; }
    LecturePlaybackController& controller() { return *controller_; }
    bool audioFailed() const { return audioFailed_; }
    bool autoplayed() const { return autoplayed_; }
    int tab() const { return tab_; }
    int loadCount() const { return loads_; }
    PaneTabStrip* tabStrip() const { return tabs_; }
    TranscriptPane* transcriptPane() const { return transcript_; }
    QWidget* liveTile() const { return liveTile_; }
    QWidget* failedTile() const { return failedTile_; }
    LecturePlayerPanel* playerPanel() const { return panel_; }
    PanelRoundButton* openButton() const { return open_; }
    QLabel* detailsLabel() const { return details_; }
    QLabel* studyHint() const { return studyHint_; }
    // The player's open button: pauses, then the recording's own screen.
    QCoro::Task<> openFull();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showTab(int tab);
    void loadSegments();
    QCoro::Task<> runLoad(std::vector<RecordingSegment> segments);

    ProviderContainer& scope_;
    QString recordingId_;
    bool autoplay_ = false;
    bool autoplayed_ = false;
    bool audioFailed_ = false;
    int tab_ = 0;
    int loads_ = 0;
    std::unique_ptr<LecturePlaybackController> controller_;
    std::optional<Recording> recording_;
    std::vector<RecordingSegment> segments_;
    std::vector<TranscriptSegment> transcriptPieces_;
    std::vector<SubjectLabel> subjects_;
    QString loadedKey_;
    QWidget* body_ = nullptr;
    QWidget* tile_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* details_ = nullptr;
    QWidget* liveTile_ = nullptr;
    QWidget* failedTile_ = nullptr;
    LecturePlayerPanel* panel_ = nullptr;
    PaneTabStrip* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    TranscriptPane* transcript_ = nullptr;
    QWidget* studyPage_ = nullptr;
    QVBoxLayout* studyLayout_ = nullptr;
    QWidget* studyPanel_ = nullptr;
    QLabel* studyHint_ = nullptr;
    QLabel* liveText_ = nullptr;
    QLabel* failedText_ = nullptr;
    PanelRoundButton* open_ = nullptr;
    QHBoxLayout* headerRow_ = nullptr;
};

} // namespace brivane
