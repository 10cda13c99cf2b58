#pragma once
// The lectures section at "/recorder": the recordings newest first, the live banner while one
// records, subject chips, selection and delete, record and import, and on wide windows the
// picked recording in a preview pane beside the list. All of it behind the recordings lock.
#include "app/lectures/list/recordings_list.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace brivane {

class ChipButton;
class RecordingPreviewPane;
class RecordingsLockGate;
class ScreenHeader;
class SelectionBar;

enum class LecturesLayout { compact, medium, wide };

// Compact below 640, wide from 900, medium between.
LecturesLayout lecturesLayoutForWidth(int width);

// What one build of the screen shows, from the list, the subjects, the filter and the selection.
struct LecturesView {
    std::vector<Recording> items; // without the one that records now
    QHash<QString, SubjectLabel> subjectOf;
    std::vector<SubjectLabel> chipSubjects;
    std::optional<QString> effectiveFilter;
    std::vector<Recording> visibleItems;
    bool allSelected = false;
};

LecturesView deriveLecturesView(const std::vector<Recording>& recordings, const std::optional<QString>& activeId,
                                const std::vector<SubjectLabel>& subjects, const std::optional<QString>& filter,
                                const std::optional<QStringList>& selection);

class LecturesScreen : public QWidget {
    Q_OBJECT
public:
    // The import button's action, given the screen; the flow's new recording comes back through
    // showImported(). Without one the button does nothing.
    using ImportAction = std::function<void(LecturesScreen& screen)>;
    explicit LecturesScreen(ProviderContainer& scope, ImportAction onImport = {}, QWidget* parent = nullptr);

    LecturesLayout layoutForm() const { return layout_; }
    // Ids in the order they entered the selection; none outside selection mode.
    const std::optional<QStringList>& selection() const { return selection_; }
    const std::optional<QString>& previewId() const { return previewId_; }
    const std::optional<QString>& subjectFilter() const { return subjectFilter_; }
    const LecturesView& view() const { return view_; }
    RecordingsList* list() const { return list_; }
    RecordingPreviewPane* previewPane() const { return preview_; }
    SelectionBar* selectionBar() const { return selectionBar_; }
    ScreenHeader* header() const { return header_; }
    RecordingsLockGate* gate() const { return gate_; }
    QList<ChipButton*> chips() const;

    // The row actions and the bar's, as the widgets call them.
    void open(const QString& id, bool autoplay);
    void toggle(const QString& id);
    void closeSelection();
    void toggleSelectAll();
    void chooseChip(std::optional<QString> subjectName);
    QCoro::Task<> deleteSelected();
    // The import flow's new recording: beside the list when wide, else its own screen.
    void showImported(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void rebuildHeader();
    void rebuildChips();

    ProviderContainer& scope_;
    ImportAction onImport_;
    LecturesLayout layout_ = LecturesLayout::medium;
    std::optional<LecturesLayout> headerLayout_;
    bool headerRecording_ = false;
    QString headerLanguage_;
    std::optional<QStringList> selection_;
    std::optional<QString> previewId_;
    bool previewAutoplay_ = false;
    std::optional<QString> subjectFilter_;
    std::optional<QString> shownActiveId_;
    AsyncValue<std::vector<Recording>> recordings_;
    std::vector<SubjectLabel> subjects_;
    LecturesView view_;
    QString chipsKey_;

    SelectionBar* selectionBar_ = nullptr;
    RecordingsLockGate* gate_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    ScreenHeader* header_ = nullptr;
    QWidget* headerGap_ = nullptr;
    QHBoxLayout* contentRow_ = nullptr;
    QWidget* listColumn_ = nullptr;
    QWidget* chipsHost_ = nullptr;
    QWidget* chipsScroll_ = nullptr;
    QWidget* stateView_ = nullptr;
    RecordingsList* list_ = nullptr;
    QWidget* previewColumn_ = nullptr;
    RecordingPreviewPane* preview_ = nullptr;
};

} // namespace brivane
