#pragma once

// The class timetable: the lessons of a normal week, taken from the weekly timed planner events
// that have not ended (whatever their kind). Below 600 wide a list by weekday, from 600 a week
// grid of one pixel per minute; with no lesson an invitation to add one or import a timetable.

#include "app/planner/planner_model.h"
#include "app/ui/translated_screen.h"

#include <QHash>
#include <QWidget>

#include <vector>

class QScrollArea;

namespace brivane {

class DateTexts;
class ProviderContainer;

struct TimetableSlot {
    int weekday = 1; // of the event's start, 1 = Monday
    PlannerEvent event;
    int startMinute = 0;
    int endMinute = 0; // 1440 when the event ends on a later day
};

// Weekly, not all-day events whose repetition has not ended before today, by weekday, start
// minute, then title.
std::vector<TimetableSlot> currentTimetableSlots(const std::vector<PlannerEvent>& events, const QDateTime& now);
std::vector<PlannerEvent> currentTimetableEvents(const std::vector<PlannerEvent>& events, const QDateTime& now);
// Monday to Saturday, and Sunday when a slot falls on it.
QList<int> timetableDays(const std::vector<TimetableSlot>& lessonSlots);
// "9:00–11:00" in the locale's form; an end at 1440 shows as 23:59.
QString formatSlotTimeRange(const DateTexts& dates, const TimetableSlot& slot);
// The time of day of minutes since midnight, on 1 January 2024 (for formatting only).
QDateTime minutesToClockTime(int minutes);

// The grid's hour rows: from min(8, first start hour) to max(19, last end hour rounded up),
// at least one row and never past 24.
struct TimetableHours {
    int first = 8;
    int last = 19;
};
TimetableHours timetableHours(const std::vector<TimetableSlot>& lessonSlots);

// Opens the import page over the window.
void openTimetableImportPage(QWidget* context, ProviderContainer* scope);

class TimetableLessonBlock : public QWidget {
    Q_OBJECT
public:
    TimetableLessonBlock(ProviderContainer& scope, TimetableSlot slot, QColor color, bool hasSubject,
                         QWidget* parent = nullptr);
    const TimetableSlot& slot() const { return slot_; }
    QColor color() const { return color_; }
    bool hasSubject() const { return hasSubject_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ProviderContainer& scope_;
    TimetableSlot slot_;
    QColor color_;
    bool hasSubject_;
};

// One weekday of the grid: the hour cells (a tap adds a lesson at that hour) and the lesson
// blocks placed by the overlap layout.
class TimetableDayColumn : public QWidget {
    Q_OBJECT
public:
    TimetableDayColumn(ProviderContainer& scope, int weekday, std::vector<TimetableSlot> lessonSlots, int firstHour,
                       int hours, const QHash<QString, Subject>& subjects, QWidget* parent = nullptr);
    QList<TimetableLessonBlock*> blocks() const { return blocks_; }
    int weekday() const { return weekday_; }
    // Where each block goes for the column's width.
    void placeBlocks();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& scope_;
    int weekday_;
    std::vector<TimetableSlot> lessonSlots_;
    int firstHour_;
    int hours_;
    QList<TimetableLessonBlock*> blocks_;
};

class TimetableScreen : public TranslatedScreen {
    Q_OBJECT
public:
    explicit TimetableScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    static constexpr int kGridFrom = 600;
    // "empty", "list" or "grid": what the last build showed.
    QString shownForm() const { return form_; }
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate() override;
    void rebuild();
    QWidget* buildEmptyState();
    QWidget* buildList(const std::vector<TimetableSlot>& lessonSlots, int today);
    QWidget* buildGrid(const std::vector<TimetableSlot>& lessonSlots, int today);

    ProviderContainer& scope_;
    QWidget* content_ = nullptr;
    QString form_;
};

} // namespace brivane
