#include "platform/widgets/date_time_pickers.h"

#include "platform/widgets/await_dialog.h"
#include "platform/widgets/toolkit_labels.h"
#include "platform/widgets/widget_style.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimeEdit>

namespace brivane {

namespace {

constexpr int kYearsAround = 5;

// A month page: the days of the month only. The weeks around it leave the neighbouring months'
// days blank and deaf to the pointer, so that a click never jumps the page to another month
// (the arrows and the keyboard still do); weekdays are headed by their narrow names, which fit
// the narrowest column.
class MonthPage : public QCalendarWidget {
public:
    MonthPage()
    {
        setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        if (auto* view = findChild<QTableView*>()) {
            view->viewport()->installEventFilter(this);
            // An application's padding for list items would leave a phone-wide column too little
            // room for "30", which then read "…".
            view->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px; }"));
        }
    }

    bool isShown(QDate day) const { return day.year() == yearShown() && day.month() == monthShown(); }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (isShown(date))
            QCalendarWidget::paintCell(painter, rect, date);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (auto* view = findChild<QTableView*>(); view && watched == view->viewport())
                return isOtherMonthCell(view, view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            break;
        default:
            break;
        }
        return QCalendarWidget::eventFilter(watched, event);
    }

private:
    // The grid's six week rows follow its header row and show day numbers only: a number above
    // 7 in the first week is the month before, one below 15 in the last two weeks the month after.
    static bool isOtherMonthCell(const QTableView* view, const QModelIndex& index)
    {
        if (!index.isValid())
            return false;
        const int week = index.row() - (view->model()->rowCount() - 6);
        bool isNumber = false;
        const int day = index.data(Qt::DisplayRole).toInt(&isNumber);
        if (week < 0 || !isNumber)
            return false;
        return (week == 0 && day > 7) || (week >= 4 && day < 15);
    }
};

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, DateTest selectable, QWidget* parent)
    : CardDialog(parent)
    , calendar_(new MonthPage)
    , selectable_(std::move(selectable))
{
    setObjectName(QStringLiteral("datePickerDialog"));
    const ToolkitLabels& labels = toolkitLabelsFor(locale());
    setTitle(labels.selectDate);
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setLocale(locale());
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setFont(widgetStyleOf(parent).textFont(13));
    calendar_->setMinimumHeight(300);
    calendar_->setMinimumDate(QDate(initial.year() - kYearsAround, 1, 1));
    calendar_->setMaximumDate(QDate(initial.year() + kYearsAround, 12, 31));
    calendar_->setSelectedDate(initial);
    setContent(calendar_, 380);
    addAction(labels.cancel, ThemedButton::Kind::text, QDialog::Rejected);
    confirm_ = addAction(labels.ok, ThemedButton::Kind::filled, [this] { choose(calendar_->selectedDate()); });
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, [this] { greyRefusedDays(); });
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { confirm_->setEnabled(isSelectable(calendar_->selectedDate())); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { choose(day); });
    greyRefusedDays();
    confirm_->setEnabled(isSelectable(initial));
}

bool DatePickerDialog::isSelectable(QDate day) const
{
    if (!day.isValid() || day < calendar_->minimumDate() || day > calendar_->maximumDate())
        return false;
    return !selectable_ || selectable_(day);
}

void DatePickerDialog::greyRefusedDays()
{
    // The page shows up to six weeks around its month; each refused one is drawn faint.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    if (!selectable_)
        return;
    const QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
    QTextCharFormat refused;
    refused.setForeground(widgetStyleOf(this).controlMuted);
    for (QDate day = first.addDays(-7); day <= first.addDays(44); day = day.addDays(1))
        if (!isSelectable(day))
            calendar_->setDateTextFormat(day, refused);
}

void DatePickerDialog::choose(QDate day)
{
    if (!isSelectable(day))
        return;
    chosen_ = day;
    done(QDialog::Accepted);
}

QString timePickerFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Some locales' short form still carries seconds or a zone.
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return format.trimmed().isEmpty() ? QStringLiteral("HH:mm") : format.trimmed();
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget* parent)
    : CardDialog(parent)
    , editor_(new QTimeEdit(initial))
{
    setObjectName(QStringLiteral("timePickerDialog"));
    const ToolkitLabels& labels = toolkitLabelsFor(locale());
    setTitle(labels.selectTime);
    editor_->setObjectName(QStringLiteral("timePickerEditor"));
    // The clock of the interface language (12-hour "h:mm AP" in English, 24-hour in German), as
    // every time the app writes out; hours and minutes only.
    editor_->setDisplayFormat(timePickerFormat(locale()));
    editor_->setWrapping(true);
    editor_->setFont(widgetStyleOf(this).textFont(28, 600));
    editor_->setAlignment(Qt::AlignCenter);
    setContent(editor_, 240);
    addAction(labels.cancel, ThemedButton::Kind::text, QDialog::Rejected);
    confirm_ = addAction(labels.ok, ThemedButton::Kind::filled, [this] {
        const QTime time = editor_->time();
        chosen_ = QTime(time.hour(), time.minute());
        done(QDialog::Accepted);
    });
}

QCoro::Task<std::optional<QDate>> pickDateFromCalendar(QWidget* context, QDate initial, DateTest selectable)
{
    if (!context || !context->window())
        co_return std::nullopt;
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(initial, std::move(selectable), context->window());
    // Read the answer before the dialog deletes itself on the next turn.
    auto answer = std::make_shared<std::optional<QDate>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer] {
        if (dialog)
            *answer = dialog->chosen();
    });
    auto asking = awaitDialog(dialog);
    const int code = co_await asking;
    co_return code == QDialog::Accepted ? *answer : std::nullopt;
}

QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QTime initial)
{
    if (!context || !context->window())
        co_return std::nullopt;
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(initial, context->window());
    auto answer = std::make_shared<std::optional<QTime>>();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer] {
        if (dialog)
            *answer = dialog->chosen();
    });
    auto asking = awaitDialog(dialog);
    const int code = co_await asking;
    co_return code == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace brivane
