#pragma once

// Shared pieces of the study screens that only show what they are given and call back: the
// card listing one group of candidate sources, and the card that invites a new student to make
// a first material.

#include "app/ai/study_run.h"

#include <QFrame>
#include <QList>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace brivane {

class DueReviewsCard;

class ProviderContainer;
class ThemedButton;

class SourceGroupCard : public QFrame {
    Q_OBJECT
public:
    using IsSelected = std::function<bool(const StudySource&)>;
    using Toggle = std::function<void(const StudySource&)>;
    using ToggleGroup = std::function<void(const QList<StudySource>&)>;

    SourceGroupCard(IsSelected isSelected, Toggle toggle, ToggleGroup toggleGroup, QWidget* parent = nullptr);

    void setTexts(const QString& title, const std::optional<QString>& subtitle);
    void setOptions(const QList<StudySourceOption>& options);
    // Ticks the rows and words the group button after the selection changed.
    void refresh();

    const QList<StudySourceOption>& options() const { return options_; }
    ThemedButton* groupButton() const { return groupButton_; }
    QList<QCheckBox*> rows() const { return rows_; }

private:
    void rebuild();

    IsSelected isSelected_;
    Toggle toggle_;
    ToggleGroup toggleGroup_;
    QList<StudySourceOption> options_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    ThemedButton* groupButton_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<QCheckBox*> rows_;
    QList<QLabel*> facts_;
};

// The sources part of a study set-up: how many are chosen, the note shown while nothing can be
// chosen, and one card per kind of source (lectures, PDFs, handwritten notes), each following its
// list. The screen keeps the selection: the cards ask it through the callbacks, and `changed`
// runs whenever a list arrives.
class StudySourceList : public QWidget {
public:
    StudySourceList(ProviderContainer& scope, SourceGroupCard::IsSelected isSelected, SourceGroupCard::Toggle toggle,
                    SourceGroupCard::ToggleGroup toggleGroup, std::function<void()> changed, QWidget* parent = nullptr);

    // Texts and colours, from the catalogue and theme above the list.
    void retranslate();
    // Shows the cards that have something to offer (the note when none has) and counts `chosen`.
    void refresh(int chosen);

    SourceGroupCard* group(int index) const { return groups_[index]; }
    QLabel* noSources() const { return empty_; }

private:
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    // Lectures, PDFs, handwritten notes and photos, typed notes.
    std::array<SourceGroupCard*, 4> groups_{};
};

// The facts under a source's title: date, then duration, then page count, joined by " · ".
QString studySourceFacts(const AppLocalizations& texts, const StudySourceOption& option);

// Invites a student without any material to make one; its button opens the study screen.
class NewStudyMaterialCard : public QFrame {
    Q_OBJECT
public:
    explicit NewStudyMaterialCard(ProviderContainer& scope, QWidget* parent = nullptr);
    ThemedButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    QLabel* title_ = nullptr;
    QLabel* text_ = nullptr;
    ThemedButton* button_ = nullptr;
};

// Shows the due reviews while something is due, else the invitation while no material is
// saved, else the given card.
class StudyInvitationSlot : public QWidget {
    Q_OBJECT
public:
    StudyInvitationSlot(ProviderContainer& scope, QWidget* card, QWidget* parent = nullptr);
    NewStudyMaterialCard* invitation() const { return invitation_; }
    DueReviewsCard* dueReviews() const { return dueReviews_; }

private:
    QWidget* card_ = nullptr;
    NewStudyMaterialCard* invitation_ = nullptr;
    DueReviewsCard* dueReviews_ = nullptr;
};

} // namespace brivane
