#pragma once

// The one-time question of planner sync: "Planner on all your devices?" with the choice
// between keeping the planner on this device and syncing it. A tap outside the card does not
// close it; Escape or the window's close gives no answer, and the question comes again later.
//
//   const std::optional<bool> sync = co_await askPlannerSyncQuestion(window);

#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brivane {

class PlannerSyncQuestionDialog : public CardDialog {
    Q_OBJECT
public:
    explicit PlannerSyncQuestionDialog(QWidget* parent);
    ThemedButton* noButton() const { return no_; }
    ThemedButton* yesButton() const { return yes_; }
    // true: sync; false: only here; none: closed without an answer.
    const std::optional<bool>& answer() const { return answer_; }

private:
    ThemedButton* no_;
    ThemedButton* yes_;
    std::optional<bool> answer_;
};

QCoro::Task<std::optional<bool>> askPlannerSyncQuestion(QWidget* context);

} // namespace brivane
