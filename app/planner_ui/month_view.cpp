/*
 * Shows the planner's calendar as a month grid or a week grid, with the agenda of the selected day
 * beside or below it. The three views derive from LiveCalendarView, whose rebuild() collects the
 * texts, colours, selected day and current time and passes them to the view's build(), which
 * replaces the old child widgets with new ones. A click on a day only writes that day to
 * plannerCalendarProvider, and the views follow because they rebuild on its changes.
 * CalendarAgendaLayout reads the mode from the same provider to choose between month and week, and
 * places its children by hand, without a layout.
 */
#include "app/planner_ui/month_view.h"

#include "app/base/app_clock.h"
#include "app/base/text_helpers.h"
#include "app/l10n/app_texts_scope.h"
#include "app/planner/planner_repository.h"
#include "app/planner_ui/calendar_values.h"
#include "app/planner_ui/day_view.h"
#include "app/planner_ui/event_editor.h"
#include "app/planner_ui/planner_rows.h"
#include "app/planner_ui/planner_state.h"
#include "app/planner_ui/planner_widgets.h"
#include "app/planner_ui/task_editor.h"
#include "app/ui/components/component_support.h"
#include "app/ui/theme/app_fonts.h"
#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/text_styles.h"
#include "platform/async/task_chain.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_subscription.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/widget_style.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace brivane {

namespace {

// Half the height of an hour's label in the week grid's gutter.
constexpr int kHourLabelHalf = 8;

// The subjects are read once and copied into the returned function, so one build colours all its
// events from the same state. The function keeps the context's address and must not be called
// after that widget is gone; the views pass themselves and hand it to widgets they own.
std::function<QColor(const EventOccurrence&)> colorsBySubject(const QWidget* context, ProviderContainer& scope)
{
    const QHash<QString, Subject> subjects = scope.read(subjectsById);
    return [context, subjects](const EventOccurrence& o) { return subjectColor(context, subjects, o.event.subjectId); };
}

// An all-day chip of the week grid: a tap opens the event, a right click its actions.
using TappableEventChip = TapAndMenu<EventChip>;

// A day of the week grid's header: the weekday over the day of the month, in the longest of the
// weekday's forms that fits the column ("Mon", "Mo", "M"), so that seven pills share any width
// without overlapping or cutting their names.
class WeekDayPill : public QPushButton {
public:
    // The list has to run from the longest form to the shortest, since resizeEvent() takes the
    // first that fits and falls back on the last. The longest is set at the start, before the
    // width is known.
    WeekDayPill(const DateTexts& dates, const QDateTime& day)
        : weekdays_{dates.formatSkeleton(day, QStringLiteral("E")), dates.formatSkeleton(day, QStringLiteral("EEEEEE")),
                    dates.formatSkeleton(day, QStringLiteral("EEEEE"))}
        , day_(QString::number(day.date().day()))
    {
        // The preferred width is ignored and the minimum is zero, so the seven pills get equal
        // widths whatever their names are.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(weekdays_.front() + u'\n' + day_);
    }

    // Only the width is given up; the height still has to hold both lines of text.
    QSize minimumSizeHint() const override { return {0, QPushButton::minimumSizeHint().height()}; }

protected:
    // Picks the weekday's form for the new width. If "Mon" measures 28, "Mo" 20 and "M" 12 in a
    // pill 30 wide, "Mon" needs 34 with the padding and is passed over, while "Mo" needs 26 and is
    // taken.
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        const QFontMetrics metrics = fontMetrics();
        // Stands if no form fits, so a very narrow pill still names its day.
        QString chosen = weekdays_.back();
        for (const QString& weekday : weekdays_) {
            if (metrics.horizontalAdvance(weekday) + kPadding <= width()) {
                chosen = weekday;
                break;
            }
        }
        const QString text = chosen + u'\n' + day_;
        // A new text makes the button ask its layout for space again, so an unchanged one is left
        // alone during a resize.
        if (text != this->text())
            setText(text);
    }

private:
    // The room for both sides together, not for each.
    static constexpr int kPadding = 6;
    QStringList weekdays_;
    QString day_;
};

} // namespace

// --- Month cell ----------------------------------------------------------------------------

MonthDayCell::MonthDayCell(QDateTime day, bool inMonth, bool isToday, bool isSelected,
                           std::vector<EventOccurrence> occurrences,
                           std::function<QColor(const EventOccurrence&)> colorOf, int openTaskCount, QWidget* parent)
    : QAbstractButton(parent)
    , day_(std::move(day))
    , inMonth_(inMonth)
    , isToday_(isToday)
    , occurrences_(std::move(occurrences))
    , colorOf_(std::move(colorOf))
    , openTaskCount_(openTaskCount)
{
    setObjectName(QStringLiteral("monthDayCell"));
    // The checked state stands for the selected day; paintEvent() reads it from the button, as the
    // cell has no field of its own for it.
    setCheckable(true);
    setChecked(isSelected);
    setCursor(Qt::PointingHandCursor);
    // The parent must already be where texts can be found; otherwise the cell gets neither its
    // spoken name nor the task mark. MonthGrid meets this, since build() runs only once the texts
    // are there.
    if (const AppLocalizations* texts = findAppTexts(parent)) {
        setAccessibleName(DateTexts(*texts).formatFullWeekdayDate(day_));
        if (openTaskCount_ > 0) {
            auto* mark = new QLabel(glyphText(glyphs::checkCheck), this);
            mark->setObjectName(QStringLiteral("monthTaskMark"));
            mark->setFont(components::iconFont(14));
            mark->setToolTip(texts->plannerTasksCount(openTaskCount_));
            // Stays unset on a day without open tasks, which arrange() checks before placing it.
            taskMark_ = mark;
        }
    }
}

// Reads the texts back from the child widgets in the order they were made: the chips first, then
// the "+N" label if there is one. The layout is a child too and matches neither cast. Dots are
// painted, not widgets, so they do not appear here, and before the first arrange() the list is
// empty.
QStringList MonthDayCell::shownTexts() const
{
    QStringList list;
    if (!events_)
        return list;
    for (QObject* child : events_->children()) {
        if (auto* chip = dynamic_cast<EventChip*>(child))
            list << chip->text();
        else if (auto* label = qobject_cast<QLabel*>(child))
            list << label->text();
    }
    return list;
}

void MonthDayCell::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    arrange();
}

// Fits the day's events to the cell's height. The chips are made anew only when the number of
// lines that fit has changed; otherwise their box is just resized, which keeps dragging the window
// cheap.
void MonthDayCell::arrange()
{
    // In the top right corner: in a cell 100 wide the mark covers 80 to 96 and leaves 4 free at
    // the edge.
    if (taskMark_)
        taskMark_->setGeometry(width() - 20, 6, 16, 18);
    const int lines = monthCellLines(height());
    // The test for events_ makes the first call build the box whatever value lines_ starts with.
    if (lines == lines_ && events_) {
        events_->setGeometry(4, 30, width() - 8, height() - 32);
        return;
    }
    lines_ = lines;
    delete events_;
    events_ = new QWidget(this);
    // Clicks pass through the chips to the cell, so a tap on an event in the month selects its day
    // like a tap beside it.
    events_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box starts at 30 to stay clear of the day's number, whose circle ends at 28.5, and stops
    // 2 short of the cell's bottom.
    events_->setGeometry(4, 30, width() - 8, height() - 32);
    auto* column = new QVBoxLayout(events_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Decides between chips, dots and a "+N" rest from the number of events and lines. Chips and
    // dots are both counted from the front of occurrences_, so the earlier entries are the ones
    // that get shown.
    const MonthCellContent content = monthCellContent(int(occurrences_.size()), lines);
    dots_ = content.dots;
    for (int i = 0; i < content.chips; ++i)
        column->addWidget(new EventChip(occurrences_[size_t(i)], colorOf_(occurrences_[size_t(i)]), events_));
    if (content.more > 0) {
        const AppPalette& palette = appPaletteOf(this);
        QLabel* more = plannerLabel(QStringLiteral("+%1").arg(content.more), smallTextStyle(palette).font(),
                                    palette.secondaryText, events_);
        more->setObjectName(QStringLiteral("monthMore"));
        column->addWidget(more);
    }
    column->addStretch(1);
    // A child made while its parent is already visible stays hidden until it is shown.
    events_->show();
    // The dots are drawn by paintEvent(), so a new dots_ needs a repaint of the cell itself.
    update();
}

// Paints the background, the day's number and the dots; chips, the "+N" label and the task mark
// are child widgets and lie on top.
void MonthDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& palette = appPaletteOf(this);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Being selected goes before belonging to the month, so a selected day of a neighbouring month
    // is filled as well. An unselected one gets no background at all.
    if (isChecked()) {
        QColor fill = palette.primarySoft;
        fill.setAlphaF(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 8, 8);
    } else if (inMonth_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.field);
        painter.drawRoundedRect(frame, 8, 8);
    }
    const QRectF number(frame.left() + 3, frame.top() + 3, 24, 24);
    QColor text = palette.title;
    // Today keeps its disc and its text colour even when it falls outside the shown month; only
    // other outside days are faded.
    if (isToday_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.primary);
        painter.drawEllipse(number);
        text = palette.onPrimary;
    } else if (!inMonth_) {
        text = palette.secondaryText;
        text.setAlphaF(0.5);
    }
    painter.setPen(text);
    painter.setFont(widgetStyleOf(this).textFont(13, isToday_ || isChecked() ? 800 : 600));
    painter.drawText(number, Qt::AlignCenter, QString::number(day_.date().day()));
    if (dots_ > 0) {
        for (int i = 0; i < dots_; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorOf_(occurrences_[size_t(i)]));
            // Dots are 6 wide and start every 8, so 2 stay free between them; the third begins 20
            // from the frame's left edge plus its margin of 4 less the first dot's place, in a
            // single row under the number.
            painter.drawEllipse(QRectF(frame.left() + 4 + i * 8, frame.top() + 31, 6, 6));
        }
    }
}

// --- Live views ----------------------------------------------------------------------------

LiveCalendarView::LiveCalendarView(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
{
}

// Later shows, such as a return to the page, do not build again. If the texts still cannot be
// found, built_ stays false and the next show tries once more.
void LiveCalendarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!built_)
        rebuild(); // the texts are found once the widget is in the window
}

// Also called for changes before the view has ever been shown, where it returns as long as no
// texts are found. The inputs exist only during build(), so whatever a click handler needs later
// has to be copied out of them.
void LiveCalendarView::rebuild()
{
    const AppLocalizations* texts = findAppTexts(this);
    if (!texts)
        return;
    built_ = true;
    build(CalendarViewInputs{*texts, appPaletteOf(this), DateTexts(*texts), scope_.read(plannerCalendarProvider).day,
                             scope_.read(appClockProvider)()});
}

// --- Month grid ----------------------------------------------------------------------------

MonthGrid::MonthGrid(ProviderContainer& scope, QWidget* parent)
    : LiveCalendarView(scope, parent)
    , header_(new QWidget(this))
{
    setObjectName(QStringLiteral("monthGrid"));
    // Tasks are in the list because the cells count the open ones. header_ is made once and kept;
    // only the weekday labels in it and the cells are replaced.
    rebuildOnChangesOf(plannerEventsProvider, plannerTasksProvider, subjectsProvider, plannerCalendarProvider);
}

// Expands the events once for the whole grid, shares the occurrences out to the days and makes a
// new label for each weekday and a new cell for each day. place() then gives them their positions.
void MonthGrid::build(const CalendarViewInputs& inputs)
{
    const AppPalette& palette = inputs.palette;
    const DateTexts& dates = inputs.dates;
    const QDateTime& selected = inputs.day;
    const QDateTime& now = inputs.now;
    const QDateTime start = monthGridStart(selected);
    // Expanding turns the events into single occurrences between the first cell's day and the day
    // after the last. Without a value from the provider the grid still shows its days, only empty.
    const std::vector<EventOccurrence> list = expandEventOccurrences(scope_.read(plannerEventsProvider).valueOr({}),
                                                                     start, addDaysKeepingTime(start, kMonthGridDays));
    const MonthCells perDay = monthCellOccurrences(list, start);
    const std::vector<PlannerTask> tasks = scope_.read(plannerTasksProvider).valueOr({});
    const auto colorOf = colorsBySubject(this, scope_);

    // Later: a rebuild can run inside a cell's own click.
    for (QWidget* old : weekdays_) {
        // deleteLater() leaves the label alive until the event loop runs again, so it is hidden
        // now to keep it from showing along with its successor.
        old->hide();
        old->deleteLater();
    }
    weekdays_.clear();
    for (int d = 1; d <= 7; ++d) {
        // 1 January 2024 was a Monday, so the days 1 to 7 give the names from Monday to Sunday.
        // The cells fit under them only if monthGridStart() returns a Monday.
        QLabel* label =
            plannerLabel(dates.formatSkeleton(QDateTime(QDate(2024, 1, d), QTime(0, 0)), QStringLiteral("E")),
                         smallTextStyle(palette).font(), palette.secondaryText, header_);
        label->setAlignment(Qt::AlignCenter);
        weekdays_.push_back(label);
    }
    for (QWidget* old : cells_) {
        old->hide();
        old->deleteLater();
    }
    cells_.clear();
    ProviderContainer* scope = &scope_;
    for (int i = 0; i < kMonthGridDays; ++i) {
        const QDateTime day = addDaysKeepingTime(start, i);
        std::vector<EventOccurrence> occurrences;
        // perDay holds positions in the list, not the occurrences. They are copied here because
        // the list ends with build() while the cells live on.
        for (size_t index : perDay[size_t(i)])
            occurrences.push_back(list[index]);
        // Counts the tasks due on this date, at whatever time, that are not done; a task without a
        // due date belongs to no cell.
        const int open = int(std::count_if(tasks.begin(), tasks.end(), [&](const PlannerTask& t) {
            return !t.done && t.dueAt && t.dueAt->date() == day.date();
        }));
        // Comparing the month's number without the year is enough, since the grid's few weeks
        // cannot reach the same month of another year.
        auto* cell = new MonthDayCell(day, day.date().month() == selected.date().month(), day.date() == now.date(),
                                      day.date() == selected.date(), std::move(occurrences), colorOf, open, this);
        // The day is copied into the handler. Nothing in the grid is changed here: the provider's
        // change brings the rebuild that moves the selection.
        connect(cell, &QAbstractButton::clicked, this,
                [scope, day] { scope->read(plannerCalendarProvider.notifier())->selectDay(day); });
        cells_.push_back(cell);
        // The grid is normally visible by now, and children added to a visible widget have to be
        // shown one by one.
        cell->show();
    }
    for (QWidget* label : weekdays_)
        label->show();
    // A rebuild does not change the grid's size, so no resize event would come to place the new
    // cells.
    place();
}

void MonthGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Sets the labels and cells in seven columns and six rows under a header strip. At 700 by 624 a
// column is 100 wide and a row (624 - 24) / 6 = 100 high, so the cell at index 8 is in row 1,
// column 1, at x 100 and y 124.
void MonthGrid::place()
{
    // Kept as a fraction and rounded for each cell. At a width of 704 whole-number columns of 100
    // would leave 4 pixels empty at the right, while 704 / 7 brings the last cell to the edge.
    const double column = width() / 7.0;
    header_->setGeometry(0, 0, width(), 20);
    for (qsizetype i = 0; i < weekdays_.size(); ++i)
        weekdays_[i]->setGeometry(int(i * column), 0, int(column), 20);
    const double top = 24;
    const double row = (height() - top) / 6.0;
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        const int r = int(i / 7);
        const int c = int(i % 7);
        cells_[i]->setGeometry(QRectF(c * column, top + r * row, column, row).toRect());
    }
}

// --- Week grid -----------------------------------------------------------------------------

WeekTimeGrid::WeekTimeGrid(ProviderContainer& scope, QWidget* parent)
    : LiveCalendarView(scope, parent)
    , scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("weekTimeGrid"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The scroll area is the layout's only lasting entry, and adding it here gives it its parent.
    // build() puts the header and the all-day row above it.
    layout->addWidget(scroll_, 1);
    // Tasks are not listened to, because the week shows none.
    rebuildOnChangesOf(plannerEventsProvider, subjectsProvider, plannerCalendarProvider);
}

// Makes the three parts of the week from top to bottom: the day pills, a row of all-day events if
// there are some, and the scrolling body with the hours and seven day columns. The first two stay
// in place while the body scrolls.
void WeekTimeGrid::build(const CalendarViewInputs& inputs)
{
    const AppPalette& palette = inputs.palette;
    const DateTexts& dates = inputs.dates;
    const QDateTime& selected = inputs.day;
    const QDateTime& now = inputs.now;
    const QDateTime monday = startOfWeek(selected);
    // Expanded once for the seven days from Monday; occurrencesForDay() then picks out each day's
    // all-day or timed ones.
    const std::vector<EventOccurrence> week =
        expandEventOccurrences(scope_.read(plannerEventsProvider).valueOr({}), monday, addDaysKeepingTime(monday, 7));
    const auto colorOf = colorsBySubject(this, scope_);
    ProviderContainer* scope = &scope_;

    // Later: a rebuild can run inside a chip's or a day's own click.
    for (QWidget* old : {header_, allDay_}) {
        // There is no header before the first build, and no all-day row after a week that had
        // none.
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    // Must not keep the address of the widget just given up: if this week has no all-day events
    // nothing else sets it, and it is tested again when the parts are inserted.
    allDay_ = nullptr;
    allDayColumns_.clear();
    // The lists are collected before any widget is made, because the whole row, with its divider,
    // is left out when all seven are empty.
    std::array<std::vector<EventOccurrence>, 7> allDayLists;
    bool anyAllDay = false;
    for (int d = 0; d < 7; ++d) {
        allDayLists[size_t(d)] = occurrencesForDay(week, addDaysKeepingTime(monday, d), true);
        anyAllDay = anyAllDay || !allDayLists[size_t(d)].empty();
    }
    if (anyAllDay) {
        allDay_ = new QWidget;
        allDay_->setObjectName(QStringLiteral("weekAllDayRow"));
        auto* stack = new QVBoxLayout(allDay_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* allDayRow = new QHBoxLayout;
        stack->addLayout(allDayRow);
        // The same 48 as the width of the hours' gutter below, so that each day's chips stand over
        // its column. The header row uses it too, and the three have to change together.
        allDayRow->setContentsMargins(48, 0, 0, 0);
        allDayRow->setSpacing(0);
        for (const std::vector<EventOccurrence>& list : allDayLists) {
            auto* dayColumn = new QWidget;
            auto* chips = new QVBoxLayout(dayColumn);
            chips->setContentsMargins(1, 0, 1, 0);
            chips->setSpacing(1);
            for (const EventOccurrence& o : list) {
                auto* chip = new TappableEventChip(o, colorOf(o), dayColumn);
                // Copied for the handlers, since the lists end with build(). The start goes along
                // with the event because it belongs to this occurrence and the event alone does
                // not tell which one was tapped.
                const PlannerEvent event = o.event;
                const QDateTime start = o.start;
                chip->onTap = [chip, scope, event, start] {
                    runReporting(scope, openEvent(chip, scope, event, start));
                };
                chip->onMenu = [chip, scope, event, start] {
                    runReporting(scope, showEventActions(chip, scope, event, start));
                };
                chips->addWidget(chip);
            }
            // Keeps the chips of a day with few of them at the top, in line with the fuller days.
            chips->addStretch(1);
            // Empty days get a column as well, so the position in the list is the weekday, with
            // Monday at 0.
            allDayColumns_.push_back(dayColumn);
            allDayRow->addWidget(dayColumn, 1);
        }
        auto* divider = new QWidget;
        // Has the plain widget paint the background its style sheet gives it.
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(palette.line.name()));
        divider->setFixedHeight(1);
        stack->addWidget(divider);
    }
    header_ = new QWidget;
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(48, 0, 0, 0);
    headerRow->setSpacing(0);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* hours = new QWidget;
    // As high as a day's column, so that the hours scroll with the columns and stay level with
    // them.
    hours->setFixedSize(48, kDayColumnHeight);
    // The hours on the clock of the language, as every other time the planner shows ("1 PM" in
    // English, "13:00" in German); a 12-hour clock leaves out the minutes to fit the gutter.
    const bool twelveHour =
        !dates.formatTimeOfDay(QDateTime(QDate(2024, 1, 1), QTime(13, 0))).contains(QStringLiteral("13"));
    // The probe formats 13:00: "1:00 PM" contains no "13" and means a 12-hour clock, "13:00" does
    // and means a 24-hour one.
    const QString hourSkeleton = twelveHour ? QStringLiteral("j") : QStringLiteral("Hm");
    // Midnight gets no label, as its upper half would lie above the body's top edge and be cut
    // off.
    for (int h = 1; h < 24; ++h) {
        QLabel* label = plannerLabel(dates.formatSkeleton(QDateTime(QDate(2024, 1, 1), QTime(h, 0)), hourSkeleton),
                                     captionTextStyle(palette).font(), palette.secondaryText, hours);
        // Centred on the hour's line, 8 above and 8 below. The label is 42 wide in a gutter of 48,
        // which leaves 6 between the text and the first column.
        label->setGeometry(0, h * kHourHeight - kHourLabelHalf, 42, 2 * kHourLabelHalf);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    row->addWidget(hours, 0, Qt::AlignTop);
    for (int d = 0; d < 7; ++d) {
        const QDateTime day = addDaysKeepingTime(monday, d);
        // The false asks for the timed occurrences only; the all-day ones are already in the row
        // above.
        row->addWidget(new DayTimelineColumn(scope, day, now, occurrencesForDay(week, day, false), colorOf), 1,
                       Qt::AlignTop);
        auto* dayButton = new WeekDayPill(dates, day);
        dayButton->setObjectName(QStringLiteral("weekDayPill"));
        dayButton->setFlat(true);
        dayButton->setCursor(Qt::PointingHandCursor);
        // When today is also the selected day, today's colours win; the bold weight is the same
        // for both.
        const bool today = day.date() == now.date();
        const bool chosen = day.date() == selected.date();
        // The app's buttons are padded to 66 px at least: seven of those overlapped in a phone's week.
        dayButton->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: %2; border-radius: 18px; border: none; "
                           "padding: 6px 0; min-width: 0; %3 }")
                .arg((today ? palette.onPrimary : palette.title).name())
                .arg(today || chosen ? 800 : 500)
                .arg(today        ? QStringLiteral("background: %1;").arg(palette.primary.name())
                         : chosen ? QStringLiteral("background: %1;").arg(palette.primarySoft.name())
                                  : QStringLiteral("background: transparent;")));
        connect(dayButton, &QPushButton::clicked, this,
                [scope, day] { scope->read(plannerCalendarProvider.notifier())->selectDay(day); });
        headerRow->addWidget(dayButton, 1);
    }
    // Relies on the constructor having set a QVBoxLayout; with another kind of layout this cast
    // would be wrong without any warning.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(0, header_);
    // Position 1 is between the header, just inserted at 0, and the scroll area.
    if (allDay_)
        column->insertWidget(1, allDay_);
    // Read before the swap, because setWidget() sets the scroll bar back to zero. It is put back
    // below, so that a change to an event does not throw the user to another hour.
    const int position = scroll_->verticalScrollBar()->value();
    // Taken out first, since setWidget() would delete the old body at once, even if the rebuild
    // was started by a click inside it.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(body);
    if (old)
        old->deleteLater();
    if (!opened_) {
        // Set at the first build only, so that later ones keep the user's place. The 07:00 label
        // begins 8 above its line and the view 12 above it, which leaves 4 free over the label.
        opened_ = true;
        // Opened at 07:00 once the body has its height, a little above the hour so that its label
        // (centred on the hour's line) shows whole under the header.
        QTimer::singleShot(
            0, scroll_, [bar = scroll_->verticalScrollBar()] { bar->setValue(7 * kHourHeight - kHourLabelHalf - 4); });
    } else {
        scroll_->verticalScrollBar()->setValue(position);
    }
}

// Gives seven lists, Monday first, with an empty one for a day without all-day events, but no
// lists at all when the week has no all-day row. The cast skips the column's layout, which is a
// child too.
QList<QStringList> WeekTimeGrid::allDayTexts() const
{
    QList<QStringList> days;
    for (QWidget* column : allDayColumns_) {
        QStringList texts;
        for (QObject* child : column->children())
            if (auto* chip = dynamic_cast<EventChip*>(child))
                texts << chip->text();
        days << texts;
    }
    return days;
}

// --- Agenda --------------------------------------------------------------------------------

DayAgendaPanel::DayAgendaPanel(ProviderContainer& scope, QWidget* parent)
    : LiveCalendarView(scope, parent)
    , scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("dayAgendaPanel"));
    fillWithScroll(this, scroll_);
    rebuildOnChangesOf(plannerEventsProvider, plannerTasksProvider, plannerCalendarProvider);
}

// Makes the panel's content anew: the day's name, the buttons that add something, then the day's
// events and the tasks due. All of it scrolls together.
void DayAgendaPanel::build(const CalendarViewInputs& inputs)
{
    const AppLocalizations& texts = inputs.texts;
    const AppPalette& palette = inputs.palette;
    const DateTexts& dates = inputs.dates;
    const QDateTime& day = inputs.day;
    const QDateTime& now = inputs.now;
    const std::vector<EventOccurrence> occurrences =
        expandEventOccurrences(scope_.read(plannerEventsProvider).valueOr({}), day, addDaysKeepingTime(day, 1));
    std::vector<PlannerTask> tasks;
    // Tasks already done are listed as well, unlike in the month's task mark, which counts only
    // the open ones.
    for (const PlannerTask& task : scope_.read(plannerTasksProvider).valueOr({}))
        if (task.dueAt && task.dueAt->date() == day.date())
            tasks.push_back(task);
    // compareTasks() returns a number below, at or above zero, while the sort wants a yes or no.
    // Tasks that compare equal keep the provider's order.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const PlannerTask& a, const PlannerTask& b) { return compareTasks(a, b) < 0; });
    ProviderContainer* scope = &scope_;

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 96);
    column->setSpacing(8);
    QLabel* header = plannerLabel(dates.formatFullWeekdayDate(day, true, now.date()),
                                  widgetStyleOf(this).textFont(17, 700), palette.title);
    header->setObjectName(QStringLiteral("agendaHeader"));
    header->setContentsMargins(4, 0, 0, 0);
    column->addWidget(header);
    // The adds wrap onto a second row where their names are long or the panel narrow.
    auto* chips = new FlowLayout(nullptr, 8, 8);
    // Captures by reference and is therefore only for use inside build(); what has to last, the
    // action, is moved into the connection. That connection ends with the content.
    const auto chip = [&](const QString& label, const char* name, std::function<void()> run) {
        auto* button = new QPushButton(glyphText(glyphs::plus) + QStringLiteral(" ") + label);
        button->setObjectName(QString::fromLatin1(name));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, content, std::move(run));
        chips->addWidget(button);
    };
    // The editors get the panel as their context and not the content, because each rebuild
    // replaces the content while the panel stays.
    QWidget* context = this;
    chip(texts.plannerKindEvent(), "agendaNewEvent", [context, scope, day] {
        EventEditorOptions options;
        options.day = day.date();
        runReporting(scope, showEventEditor(context, scope, options));
    });
    chip(texts.plannerKindExam(), "agendaNewExam", [context, scope, day] {
        // Differs from the button before only in the kind, so the editor opens already set to an
        // exam on the selected day.
        EventEditorOptions options;
        options.day = day.date();
        options.kind = CalendarEventKind::exam;
        runReporting(scope, showEventEditor(context, scope, options));
    });
    chip(texts.plannerAddTaskButton(), "agendaNewTask", [context, scope, day] {
        TaskEditorOptions options;
        options.dueDate = day;
        runReporting(scope, showTaskEditor(context, scope, options));
    });
    column->addLayout(chips);
    // The notice needs both lists to be empty. With only one of them filled its section stands
    // alone, and the other leaves out its heading too.
    if (occurrences.empty() && tasks.empty()) {
        column->addSpacing(8);
        column->addWidget(noticeCard(glyphs::calendar, texts.plannerNothingPlanned(), content));
    }
    if (!occurrences.empty()) {
        column->addWidget(sectionHeader(texts.plannerScheduleTitle(), std::nullopt, nullptr, std::nullopt, content));
        QList<QWidget*> rows;
        for (const EventOccurrence& o : occurrences) {
            auto* row = new EventOccurrenceRow(scope, o, {}, content);
            // Copied for the handler, which outlives the list of occurrences.
            const PlannerEvent event = o.event;
            const QDateTime start = o.start;
            row->onTap = [row, scope, event, start] { runReporting(scope, openEvent(row, scope, event, start)); };
            rows.push_back(row);
        }
        column->addWidget(cardGroup(rows, content));
    }
    if (!tasks.empty()) {
        column->addWidget(sectionHeader(texts.plannerTasksDueTitle(), std::nullopt, nullptr, std::nullopt, content));
        column->addWidget(taskRowsCard(scope, tasks, content));
    }
    column->addStretch(1);
    // The swap keeps the old content alive until the event loop runs, as one of its own buttons or
    // rows may have led to this rebuild.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
}

// --- Calendar and agenda -------------------------------------------------------------------

namespace {

// The line between calendar and agenda, in the line colour of the theme it is painted in (it is
// made before the layout reaches the window and its theme, and stays through theme changes).
class ThemedDivider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), appPaletteOf(this).line); }
};

} // namespace

CalendarAgendaLayout::CalendarAgendaLayout(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent)
    , scope_(scope)
{
    setObjectName(QStringLiteral("calendarAgendaLayout"));
    // The provider also changes when another day is selected, and the views deal with that
    // themselves. Only a change between month and week needs another calendar widget, so the mode
    // is compared with the one now shown.
    keepWhileAlive(this, scope_.listen(plannerCalendarProvider, [this](const auto&, const auto&) {
        if ((scope_.read(plannerCalendarProvider).mode == CalendarMode::month) != monthShown_)
            rebuild();
    }));
    // Makes the children before a resize event can arrive, because place() uses all three without
    // testing for null.
    rebuild();
}

// Replaces the calendar for the current mode, while the agenda and the divider are made once and
// kept, so the agenda does not have to be built again on a switch.
void CalendarAgendaLayout::rebuild()
{
    // Set first, since both the choice of widget and place() depend on it.
    monthShown_ = scope_.read(plannerCalendarProvider).mode == CalendarMode::month;
    delete calendar_;
    if (monthShown_)
        calendar_ = new MonthGrid(scope_, this);
    else
        calendar_ = new WeekTimeGrid(scope_, this);
    if (!agenda_)
        agenda_ = new DayAgendaPanel(scope_, this);
    if (!divider_) {
        divider_ = new ThemedDivider(this);
        divider_->setObjectName(QStringLiteral("calendarAgendaDivider"));
    }
    // After a switch the layout is already visible and the new calendar would stay hidden. The
    // other two are shown or hidden by place().
    calendar_->show();
    place();
}

void CalendarAgendaLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Chooses one of three arrangements. From kAgendaBesideFrom on, the agenda has a fixed width at
// the right, and calendar, divider and agenda add up to exactly w. Below that a week takes all the
// room and a month has the agenda under it.
void CalendarAgendaLayout::place()
{
    const int w = width();
    const int h = height();
    if (w >= kAgendaBesideFrom) {
        calendar_->setGeometry(0, 0, w - kAgendaWidth - 1, h);
        divider_->setGeometry(w - kAgendaWidth - 1, 0, 1, h);
        agenda_->setGeometry(w - kAgendaWidth, 0, kAgendaWidth, h);
        divider_->show();
        // The agenda is hidden here, not deleted, and comes back when the window widens or the
        // month is chosen.
        agenda_->show();
    } else if (!monthShown_) {
        calendar_->setGeometry(0, 0, w, h);
        divider_->hide();
        agenda_->hide();
    } else {
        // The month's height depends on both sides of the window. With h at 800 and a box of 500
        // the divider lies at 500 and the agenda starts at 501 with a height of 299.
        const int box = int(monthGridBoxHeight(w, h));
        calendar_->setGeometry(0, 0, w, box);
        divider_->setGeometry(0, box, w, 1);
        // If the month takes the whole height, h - box - 1 is -1, and the agenda gets a height of
        // zero instead.
        agenda_->setGeometry(0, box + 1, w, std::max(0, h - box - 1));
        divider_->show();
        agenda_->show();
    }
}

} // namespace brivane
