#pragma once

// The toolkit's date and time pickers: card dialogs over the window with the toolkit's own
// labels. The date picker is a month calendar that starts its weeks on Monday and offers the
// years from five before to five after the initial date; days a `selectable` test refuses are
// greyed and cannot be chosen. Both answer nothing when dismissed.
//
//   const std::optional<QDate> day = co_await pickDateFromCalendar(screen, QDate::currentDate());

#include "platform/widgets/card_dialog.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <functional>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace brivane {

using DateTest = std::function<bool(QDate)>;

class DatePickerDialog : public CardDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, DateTest selectable, QWidget* parent);

    QCalendarWidget* calendar() const { return calendar_; }
    ThemedButton* confirmButton() const { return confirm_; }
    // Whether the test lets the day be chosen (every day in range without a test).
    bool isSelectable(QDate day) const;
    // The day the dialog closed with; none until it was confirmed.
    std::optional<QDate> chosen() const { return chosen_; }

private:
    void greyRefusedDays();
    void choose(QDate day);

    QCalendarWidget* calendar_;
    ThemedButton* confirm_ = nullptr;
    DateTest selectable_;
    std::optional<QDate> chosen_;
};

// The time picker's display format for a language: its short time form, without seconds.
QString timePickerFormat(const QLocale& locale);

class TimePickerDialog : public CardDialog {
    Q_OBJECT
public:
    TimePickerDialog(QTime initial, QWidget* parent);

    QTimeEdit* editor() const { return editor_; }
    ThemedButton* confirmButton() const { return confirm_; }
    std::optional<QTime> chosen() const { return chosen_; }

private:
    QTimeEdit* editor_;
    ThemedButton* confirm_ = nullptr;
    std::optional<QTime> chosen_;
};

// The chosen day, or nothing when the dialog was dismissed (or the context went away).
QCoro::Task<std::optional<QDate>> pickDateFromCalendar(QWidget* context, QDate initial, DateTest selectable = {});
// The chosen hour and minute, or nothing when dismissed.
QCoro::Task<std::optional<QTime>> pickTimeOfDay(QWidget* context, QTime initial);

} // namespace brivane
