#pragma once
// The lectures list: the subjects lectures are grouped by, the list with its live banner and
// empty state, and one row per recording. The lectures screen owns the selection and the
// filter; rows hold no state of their own and are built again from what the screen gives.
#include "app/lectures/recorder_service.h"
#include "app/lectures/recordings_model.h"
#include "platform/async/stream.h"
#include "platform/providers/stream_provider.h"

#include <QFrame>
#include <QHash>
#include <QMargins>
#include <QScrollArea>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace brivane {

class AppLocalizations;
class FitLineText;
class HeaderIconButton;
class ProviderContainer;
class PulsingDot;

// A subject as the lecture list sees it: a recording belongs to the subject whose name occurs
// in its title; nothing links the two in storage.
struct SubjectLabel {
    QString name;
    quint32 colour = 0; // ARGB
    bool operator==(const SubjectLabel&) const = default;
};

// The subjects lectures are matched to; none until start-up gives the planner's, in its order.
inline const StreamProvider<std::vector<SubjectLabel>> subjectLabelsProvider{
    [](Ref&) { return Stream<std::vector<SubjectLabel>>::value({}); }, KeepAlive::no, "subjectLabels"};

// The subject whose folded name (lower case, accents removed) occurs in the folded text; an
// empty name never matches, the longer stored name wins, the earlier one on a tie.
std::optional<SubjectLabel> matchNamedItemInText(const QString& text, const std::vector<SubjectLabel>& subjects);

// The subjects' names folded once, for matching many titles against the same subjects.
class FoldedSubjectNames {
public:
    explicit FoldedSubjectNames(const std::vector<SubjectLabel>& subjects);
    // The index of the subject matchNamedItemInText would answer for a text already folded;
    // -1 for none.
    int matchFolded(const QString& foldedText) const;

private:
    std::vector<QString> folded_;
    std::vector<qsizetype> lengths_; // of the names as stored
};

// The minutes text from one minute on, "m:ss" below.
QString formatMinutesText(const AppLocalizations& texts, std::chrono::microseconds duration);

// A chip shows only the first word of a name of two or more words that is 15 characters or longer.
QString subjectChipLabel(const QString& name);

// The detail lines a row chooses from, longest first: long date, time and minutes; only within
// the current year the short date, time and minutes; the short date and minutes.
QStringList recordingDetailCandidates(const AppLocalizations& texts, const Recording& recording, const QDate& today);

// The colour of a lecture without a subject.
inline constexpr quint32 kNoSubjectColour = 0xFFA99BDE;

// One line that shows the first of its candidates that fits, else the last scaled down.
class FittingCandidatesLine : public QWidget {
public:
    explicit FittingCandidatesLine(QWidget* parent = nullptr);
    void setCandidates(QStringList candidates, double size);
    // The index of the candidate this width shows.
    int candidateFor(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList candidates_;
    double size_ = 12.5;
};

class RecordingListRow : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onTap;
        std::function<void()> onPlay;
        std::function<void()> onSelect;
        std::function<void()> onOpen; // the menu's open entry: always the detail screen
    };
    RecordingListRow(const Recording& recording, std::optional<SubjectLabel> subject, bool highlighted,
                     std::optional<bool> ticked, Actions actions, QWidget* parent = nullptr);

    const QString& recordingId() const { return recording_.id; }
    bool isTicked() const { return ticked_.value_or(false); }
    bool isHighlighted() const { return highlighted_; }
    QToolButton* playButton() const { return play_; }
    HeaderIconButton* menuButton() const { return menu_; }
    FittingCandidatesLine* detailLine() const { return details_; }
    // The menu of the row's menu button (open, select), made on request.
    QMenu* makeMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    Recording recording_;
    std::optional<SubjectLabel> subject_;
    bool highlighted_ = false;
    std::optional<bool> ticked_;
    Actions actions_;
    QWidget* leading_ = nullptr;
    FitLineText* title_ = nullptr;
    FittingCandidatesLine* details_ = nullptr;
    QToolButton* play_ = nullptr;
    HeaderIconButton* menu_ = nullptr;
    QTimer* longPress_ = nullptr;
    bool longPressed_ = false;
};

// The first entry of the list while a recording runs: status, time, pause or resume, and stop.
class LiveRecordingBanner : public QFrame {
    Q_OBJECT
public:
    explicit LiveRecordingBanner(ProviderContainer& scope, QWidget* parent = nullptr);
    QLabel* detailsLabel() const { return details_; }
    QToolButton* pauseButton() const { return pause_; }
    QToolButton* stopButton() const { return stop_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    ProviderContainer& scope_;
    PulsingDot* dot_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* details_ = nullptr;
    QToolButton* pause_ = nullptr;
    QToolButton* stop_ = nullptr;
};

struct RecordingsListContent {
    std::optional<RecorderActive> active;
    std::vector<Recording> rows;
    QHash<QString, SubjectLabel> subjectOf; // absent: no subject
    std::optional<QSet<QString>> selection;
    std::optional<QString> highlightedId;
    QMargins padding{16, 12, 16, 32};
};

class RecordingsList : public QScrollArea {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString& id)>;
    using Open = std::function<void(const QString& id, bool autoplay)>;
    RecordingsList(ProviderContainer& scope, Toggle toggle, Open open, QWidget* parent = nullptr);

    void setContent(RecordingsListContent content);
    const std::vector<RecordingListRow*>& rows() const { return rows_; }
    LiveRecordingBanner* banner() const { return banner_; }
    bool showsEmptyState() const { return empty_ != nullptr; }

private:
    ProviderContainer& scope_;
    Toggle toggle_;
    Open open_;
    QWidget* body_ = nullptr;
    std::vector<RecordingListRow*> rows_;
    LiveRecordingBanner* banner_ = nullptr;
    QWidget* empty_ = nullptr;
};

} // namespace brivane
