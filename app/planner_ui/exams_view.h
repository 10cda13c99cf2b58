#pragma once

// The exams section page's body: the exams still to come as cards (days left, date, subject and
// how far their review tasks are), one or two columns by width, and below them the past exams in
// a card that opens on a tap; with no exam at all, an invitation to add one.

#include "app/planner/planner_model.h"
#include "app/ui/translated_screen.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QGridLayout;
class QScrollArea;

namespace brivane {

class ProviderContainer;

// One upcoming exam; a tap opens its sheet, a right click its actions.
class ExamCard : public QWidget {
    Q_OBJECT
public:
    ExamCard(ProviderContainer& scope, PlannerEvent exam, QWidget* parent = nullptr);
    const PlannerEvent& exam() const { return exam_; }
    // "3/4", or "No review planned" when no task belongs to the exam.
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ProviderContainer& scope_;
    PlannerEvent exam_;
    QString progress_;
};

// The cards in the given order, two columns from 720 wide (16 apart), else one.
class ExamCardGrid : public QWidget {
    Q_OBJECT
public:
    explicit ExamCardGrid(QList<QWidget*> cards, QWidget* parent = nullptr);
    static int columnsFor(int width) { return width >= kTwoColumnsFrom ? 2 : 1; }
    int columns() const { return columns_; }
    static constexpr int kTwoColumnsFrom = 720;
    static constexpr int kGap = 16;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QList<QWidget*> cards_;
    QGridLayout* grid_;
    int columns_ = 0;
};

// No exam at all: an icon, "No exams", a hint and the button that adds one.
QWidget* examsEmptyState(const QWidget* context, std::function<void()> onAdd, QWidget* parent = nullptr);

class ExamsSectionBody : public TranslatedScreen {
    Q_OBJECT
public:
    explicit ExamsSectionBody(ProviderContainer& scope, QWidget* parent = nullptr);
    QList<ExamCard*> cards() const;
    // The collapsed tile of the past exams, none when there are none.
    QAbstractButton* pastToggle() const { return pastToggle_; }
    // The past exams' titles while the tile is open, newest first.
    QStringList pastTitles() const;

private:
    void retranslate() override;
    void rebuild();

    ProviderContainer& scope_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QAbstractButton* pastToggle_ = nullptr;
    QWidget* pastRows_ = nullptr;
};

} // namespace brivane
