#pragma once

// A recording's transcript where it is played: how far transcription has come, the lines with
// their times, the line being heard highlighted, and a tap on a line to seek there. A new
// position only moves the highlight between two lines; the lines are built again only for a new
// transcript.

#include "app/lectures/recordings_model.h"
#include "app/lectures/transcription_queue.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class SpeechModelBanner;

// The last piece whose start is not after `position`; -1 before the first or with none.
int findTranscriptSegmentAt(const std::vector<TranscriptSegment>& segments, std::chrono::microseconds position);

// Online transcription is switched on, not paused and has a transcriber.
bool cloudTranscriptionUsable(const TranscriptionState& state, bool transcriberConfigured);

enum class TranscriptPaneForm { full, compact };

class TranscriptLine : public QFrame {
    Q_OBJECT
public:
    TranscriptLine(const TranscriptSegment& segment, TranscriptPaneForm form, std::function<void()> onTap,
                   QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    void restyle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TranscriptPaneForm form_;
    std::function<void()> onTap_;
    QLabel* time_;
    QLabel* text_;
    bool current_ = false;
};

class TranscriptPane : public QWidget {
    Q_OBJECT
public:
    TranscriptPane(ProviderContainer& scope, QString recordingId, TranscriptPaneForm form,
                   std::function<void(std::chrono::microseconds)> onTap, QWidget* parent = nullptr);
    ~TranscriptPane() override;

    // Follows the player: only the highlight moves.
    void setPosition(std::chrono::microseconds position);
    int currentIndex() const { return currentIndex_; }
    const std::vector<TranscriptLine*>& lines() const { return lines_; }
    int rebuildCount() const { return rebuilds_; }
    // The texts of every piece, one per line, to the clipboard.
    void copyAll();
    // Builds the lines and the status for `segments` (what the watched transcript calls).
    void showTranscript(std::vector<TranscriptSegment> segments);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildStatus();
    void rebuildLines();

    ProviderContainer& scope_;
    QString recordingId_;
    TranscriptPaneForm form_;
    std::function<void(std::chrono::microseconds)> onTap_;
    std::vector<TranscriptSegment> segments_;
    std::optional<TranscriptProgress> progress_;
    std::optional<TranscriptionState> queue_;
    std::chrono::microseconds position_{0};
    int currentIndex_ = -1;
    int rebuilds_ = 0;

    QLabel* heading_ = nullptr;
    QToolButton* copy_ = nullptr;
    SpeechModelBanner* banner_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* noSpeech_ = nullptr;
    QFrame* surface_ = nullptr;
    QVBoxLayout* linesLayout_ = nullptr;
    std::vector<TranscriptLine*> lines_;
};

} // namespace brivane
