#pragma once

// The study timer on a dashboard: the time shown (the focus length while idle, else what is
// left), today's study time or the phase below it, and one round button that starts, pauses or
// resumes. A tap on the card opens the focus screen.

#include "app/focus/focus_timer_state.h"
#include "app/ui/components/surfaces.h"

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;

namespace brivane {

class FocusTimerTicker;
class ProviderContainer;

class StudyTimerCard : public SurfaceCard {
public:
    explicit StudyTimerCard(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* shownTime() const { return time_; }
    QLabel* caption() const { return caption_; }
    QAbstractButton* actionButton() const { return button_; }
    // The round button's action for the current state.
    QCoro::Task<> runAction();

private:
    void showState(const FocusTimerState& state, const QDateTime& now);

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    FocusTimerTicker* ticker_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* caption_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

} // namespace brivane
