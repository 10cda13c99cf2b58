#pragma once

// What is due for review today, as home shows it: the list of due materials and the card that
// lists the first three, each row opening its material.

#include "app/study/study_review.h"
#include "app/ui/components/fit_text.h"
#include "app/ui/translated_screen.h"
#include "platform/providers/providers.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace brivane {

class ProviderContainer;
class SectionCard;

// dueReviewsOn over the saved materials (none while they load or fail) and the study clock.
extern const Provider<QList<DueReview>> dueReviewsProvider;

class DueReviewRow : public QFrame {
    Q_OBJECT
public:
    DueReviewRow(ProviderContainer& scope, const DueReview& review, QWidget* parent = nullptr);
    FitLineText* title() const { return title_; }
    QLabel* line() const { return line_; }
    const QString& docId() const { return docId_; }
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProviderContainer& scope_;
    QString docId_;
    FitLineText* title_ = nullptr;
    QLabel* line_ = nullptr;
};

// Nothing while nothing is due; else a section card with three rows at most and "+n" for the
// rest.
class DueReviewsCard : public TranslatedScreen {
    Q_OBJECT
public:
    static constexpr int kRowLimit = 3;
    explicit DueReviewsCard(ProviderContainer& scope, QWidget* parent = nullptr);
    QList<DueReviewRow*> rows() const;
    QLabel* moreLabel() const { return more_; }
    bool hasEntries() const { return !entries_.isEmpty(); }

protected:
    void retranslate() override;

private:
    ProviderContainer& scope_;
    QList<DueReview> entries_;
    QVBoxLayout* column_ = nullptr;
    SectionCard* card_ = nullptr;
    QLabel* more_ = nullptr;
};

} // namespace brivane
