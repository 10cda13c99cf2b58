#pragma once

// The screen on which a student makes a new study material: what to make, from which sources,
// with which summary options and where. It runs the generation, saves the material and puts
// the material's screen in its place; an offline cloud run may be queued for later.

#include "app/ai/study_run.h"
#include "app/study/study_views.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace brivane {

class OptionSwitchRow;
class ProviderContainer;
class SegmentedButtons;
class SourceGroupCard;
class ThemedButton;

// Five kind cards in two rows from 560 pixels of width, five chips and the chosen kind's
// description below that.
class OutputKindPicker : public QWidget {
    Q_OBJECT
public:
    explicit OutputKindPicker(std::function<void(AiOutputKind)> onChange, QWidget* parent = nullptr);
    void setKind(AiOutputKind kind);
    void retranslate();
    QPushButton* cardFor(AiOutputKind kind) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    std::function<void(AiOutputKind)> onChange_;
    AiOutputKind kind_ = AiOutputKind::summary;
    std::array<QPushButton*, 5> buttons_{};
    // A push button cannot wrap its text, so each card's words sit in a wrapping label on it.
    std::array<QLabel*, 5> cardTexts_{};
    std::array<QLabel*, 5> cardHints_{};
    QLabel* description_ = nullptr;
    bool wide_ = true;
};

// The two sliders of a summary, in steps of 5.
class SummaryOptionsCard : public QWidget {
    Q_OBJECT
public:
    explicit SummaryOptionsCard(std::function<void(SummaryOptions)> onChange, QWidget* parent = nullptr);
    void setOptions(SummaryOptions options);
    void retranslate();
    QSlider* lengthSlider() const { return length_; }
    QSlider* depthSlider() const { return depth_; }

private:
    std::function<void(SummaryOptions)> onChange_;
    SummaryOptions options_;
    QSlider* length_ = nullptr;
    QSlider* depth_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QLabel* depthLabel_ = nullptr;
    QLabel* depthHint_ = nullptr;
};

// The generators a study run uses: on the device and in the cloud, with the age rule.
extern const Provider<StudyGenerators> studyGenerationProvider;

// A slider value moved onto the step of 5 from the minimum.
int snapToStep(int value, int minimum, int maximum);

class StudyScreen : public TranslatedScreen {
    Q_OBJECT
public:
    StudyScreen(ProviderContainer& scope, std::optional<StudySource> source, std::optional<AiOutputKind> output,
                std::function<void()> leave, QWidget* parent = nullptr);

    AiOutputKind kind() const { return kind_; }
    const QList<StudySource>& selection() const { return sources_; }
    GenerationEngine chosenEngine() const { return engine_; }
    GenerationEngine shownEngine() const;
    bool high() const { return high_; }
    bool generating() const { return generating_; }
    SummaryOptions summaryOptions() const { return summary_; }
    // The request a create or a queued job sends now.
    StudyRequest currentRequest() const;

    void setKind(AiOutputKind kind);
    void toggleSource(const StudySource& source);
    void toggleGroup(const QList<StudySource>& group);
    void setEngine(GenerationEngine engine);
    void setHigh(bool high);
    void saveSummaryOptions(SummaryOptions options);

    // The whole create flow; failures end in a note.
    static QCoro::Task<> createStudyMaterial(QPointer<StudyScreen> screen);
    // Asks whether to queue the request until the device is online.
    static QCoro::Task<> offerQueuedStudyJob(QPointer<StudyScreen> screen);

    ThemedButton* createButton() const { return create_; }
    SegmentedButtons* engineChoice() const { return engineChoice_; }
    OutputKindPicker* picker() const { return picker_; }
    SummaryOptionsCard* summaryCard() const { return summaryCard_; }
    QLabel* hintLine() const { return hint_; }
    QWidget* progressRow() const { return progress_; }
    QWidget* highRow() const;
    SourceGroupCard* group(int index) const { return sourceList_->group(index); }

protected:
    void retranslate() override;

private:
    static QCoro::Task<> loadSummaryOptions(QPointer<StudyScreen> screen);
    void refresh();
    void setGenerating(bool on);

    ProviderContainer& scope_;
    std::function<void()> leave_;
    AiOutputKind kind_ = AiOutputKind::summary;
    QList<StudySource> sources_;
    GenerationEngine engine_ = GenerationEngine::onDevice;
    bool high_ = false;
    bool generating_ = false;
    SummaryOptions summary_;

    QLabel* title_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* kindHeading_ = nullptr;
    OutputKindPicker* picker_ = nullptr;
    QLabel* summaryHeading_ = nullptr;
    SummaryOptionsCard* summaryCard_ = nullptr;
    QLabel* sourcesHeading_ = nullptr;
    StudySourceList* sourceList_ = nullptr;
    QLabel* engineHeading_ = nullptr;
    SegmentedButtons* engineChoice_ = nullptr;
    QLabel* hint_ = nullptr;
    QVBoxLayout* highSlot_ = nullptr;
    OptionSwitchRow* highRow_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    ThemedButton* create_ = nullptr;
};

} // namespace brivane
