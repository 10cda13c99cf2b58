#pragma once

// The hub's day view: the dashboard of cards about the selected day (its timeline, what is
// coming up, the tasks to finish, the day's progress and the quote of the day), arranged in
// three, two or one column by width, and the day column of the time grids with its blocks, hour
// lines and the line of now. The cards read the planner's live lists and rebuild with them.

#include "app/planner/planner_model.h"
#include "app/planner_ui/calendar_values.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace brivane {

class ProviderContainer;

// An exam's tap opens it; every other event opens in the editor.
QCoro::Task<> openEvent(QWidget* context, ProviderContainer* scope, PlannerEvent event,
                        std::optional<QDateTime> occurrenceDay = std::nullopt);

class DayDashboard : public QWidget {
    Q_OBJECT
public:
    explicit DayDashboard(ProviderContainer& scope, QWidget* parent = nullptr);
    DashboardForm form() const { return form_; }
    // The cards in layout order, column by column.
    QList<QList<QWidget*>> columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer& scope_;
    QScrollArea* scroll_;
    DashboardForm form_ = DashboardForm::threeColumns;
    QList<QList<QWidget*>> columns_;
};

// One day of a time grid: 52 per hour, 1248 high.
class DayTimelineColumn : public QWidget {
    Q_OBJECT
public:
    DayTimelineColumn(ProviderContainer* scope, QDateTime day, QDateTime now, std::vector<EventOccurrence> occurrences,
                      std::function<QColor(const EventOccurrence&)> colorFor, QWidget* parent = nullptr);
    QList<QWidget*> blocks() const { return blocks_; }
    // A tap on the column outside the blocks: a new event at the hour.
    std::function<void(int hour)> onEmptyTap;
    QSize sizeHint() const override { return {120, kDayColumnHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QDateTime day_;
    QDateTime now_;
    std::vector<EventOccurrence> occurrences_;
    QList<QWidget*> blocks_;
    QWidget* nowLine_ = nullptr;
};

// The block of one timed occurrence: solid for exams, tinted otherwise; title, start and place.
class WeekEventBlock : public QWidget {
    Q_OBJECT
public:
    WeekEventBlock(const EventOccurrence& occurrence, QColor color, QWidget* parent = nullptr);
    std::function<void()> onTap;
    std::function<void()> onMenu;

    // The lines the block's size shows, the title's first.
    struct ShownLines {
        QStringList texts;
        int titleLines = 0;
    };
    ShownLines shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont titleFont() const;
    QFont detailFont() const;

    EventOccurrence occurrence_;
    QColor color_;
};

} // namespace brivane
