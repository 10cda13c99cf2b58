#pragma once

// An exam's detail sheet (days left, its date, Edit, Open notebooks, Study now, Review plan and
// its preparation tasks) and the review plan it creates: a dialog asks for a number of
// sessions or a list of topics, and one batch inserts the review tasks spread before the exam.

#include "app/planner/planner_model.h"
#include "platform/providers/provider.h"
#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QSlider;

namespace brivane {

class ProviderContainer;

// Opens a library folder; none until start-up installs the shell's way to go there.
using OpenSubjectNotebooks = std::function<void(QWidget* context, const QString& folderId)>;
inline const Provider<std::optional<OpenSubjectNotebooks>> openSubjectNotebooksProvider{
    [](Ref&) { return std::optional<OpenSubjectNotebooks>(); }, KeepAlive::yes, "openSubjectNotebooks"};

QCoro::Task<> showEventDetails(QWidget* context, ProviderContainer* scope, PlannerEvent event,
                               std::optional<QDateTime> occurrenceDay = std::nullopt);

struct ReviewPlanRequest {
    int sessions = 1;
    QStringList topics;
};

class ReviewPlanDialog : public CardDialog {
    Q_OBJECT
public:
    ReviewPlanDialog(int daysLeft, QWidget* parent = nullptr);
    ReviewPlanRequest request() const;
    QPlainTextEdit* topicsField() const { return topics_; }
    QSlider* slider() const { return slider_; }

private:
    void refresh();

    int daysLeft_;
    int sessions_;
    QPlainTextEdit* topics_;
    QLabel* summary_;
    QSlider* slider_;
};

// Asks for the plan and inserts its tasks in one batch; nothing for an exam today or past.
QCoro::Task<> createExamReviewPlan(QWidget* context, ProviderContainer* scope, PlannerEvent exam);

} // namespace brivane
