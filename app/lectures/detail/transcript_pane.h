#pragma once

// A recording's transcript where it is played: how far transcription has come, the lines with
// their times, the line being heard highlighted, and a tap on a line to seek there. A new
// position only moves the highlight between two lines.

#include "app/lectures/recordings_model.h"
#include "app/lectures/transcription_queue.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStringView>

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

// The timed lines of a transcript as one surface inside the owner's scroll view. Rows are not
// widgets: each row's height comes from wrapping its words with cached word widths, and a paint
// draws only the rows in the exposed area, so a lecture of thousands of lines costs what the
// screen shows. A new current row repaints only the old and the new row.
class TranscriptLinesView : public QWidget {
    Q_OBJECT
public:
    TranscriptLinesView(TranscriptPaneForm form, std::function<void(int)> onTap, QWidget* parent = nullptr);

    void setSegments(const std::vector<TranscriptSegment>& segments);
    void setCurrent(int index);
    int current() const { return current_; }
    int rowCount() const { return int(segments_.size()); }
    // The row's box in this view at its present width; empty for no such row.
    QRect rowRect(int index) const;
    // The row under `y`, or -1.
    int rowAt(int y) const;
    // The rows the last paint drew: what is on screen, not the whole transcript.
    int paintedRows() const { return paintedRows_; }
    // Fonts and colours from the theme of the window the view is in.
    void restyle();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kTimeColumn = 56;
    struct Layout {
        int width = -1;
        std::vector<int> tops; // one per row and the end
    };
    QMargins rowMargins() const;
    // Above the first row and below the last: the card's padding in the full form.
    int surfacePadding() const;
    int textWidth(int width) const;
    // Where the row's text breaks at `width` of text: the start and length of each line.
    void wrap(const QString& text, int width, std::vector<std::pair<int, int>>& lines) const;
    qreal wordWidth(QStringView word) const;
    const Layout& layoutFor(int width) const;
    void forgetLayouts();

    TranscriptPaneForm form_;
    std::function<void(int)> onTap_;
    std::vector<TranscriptSegment> segments_;
    int current_ = -1;
    int paintedRows_ = 0;
    QFont timeFont_;
    QFont textFont_;
    QColor timeColor_;
    QColor textColor_;
    QColor highlight_;
    QColor card_;
    int textLine_ = 20;
    int timeLine_ = 16;
    qreal spaceWidth_ = 4;
    QFontMetricsF textMetrics_;
    mutable QHash<QStringView, qreal> wordWidths_;
    mutable std::vector<Layout> layouts_; // the last few widths asked for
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
    TranscriptLinesView* linesView() const { return view_; }
    // Moves to `position` and scrolls the owner's view to its line, now or once the lines are in.
    void revealPosition(std::chrono::microseconds position);
    int rebuildCount() const { return rebuilds_; }
    // The texts of every piece, one per line, to the clipboard.
    void copyAll();
    // Builds the lines and the status for `segments` (what the watched transcript calls).
    void showTranscript(std::vector<TranscriptSegment> segments);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildStatus();
    void rebuildLines();
    void revealIfPending();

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
    TranscriptLinesView* view_ = nullptr;
    bool revealPending_ = false;
};

} // namespace brivane
