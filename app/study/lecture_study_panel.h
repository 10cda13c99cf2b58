#pragma once
// On a lecture's screen: the study materials made from its transcript, and the way to make a
// summary of it. The lecture feature asks for it through its panel hook.

#include "app/ai/study_material.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace brivane {

class PillButton;
class ProviderContainer;
class StudyMaterialCard;

// The materials, in stream order, with a transcript source of this recording.
QList<StudyDoc> lectureStudyDocs(const QList<StudyDoc>& docs, const QString& recordingId);

class LectureStudyPanel : public QWidget {
    Q_OBJECT
public:
    LectureStudyPanel(ProviderContainer& scope, QString recordingId, QString title, QWidget* parent = nullptr);

    StudySource transcriptSource() const;
    QList<StudyMaterialCard*> cards() const;
    QLabel* emptyText() const { return empty_; }
    PillButton* summaryButton() const { return summary_; }
    // Shown in place of the summary button while the recording has no transcript.
    QLabel* transcriptHint() const { return needsTranscript_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    ProviderContainer& scope_;
    QString recordingId_;
    QString title_;
    QList<StudyDoc> docs_;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    PillButton* summary_ = nullptr;
    QLabel* needsTranscript_ = nullptr;
    // None until the list of transcribed recordings has answered.
    std::optional<bool> hasTranscript_;
};

} // namespace brivane
