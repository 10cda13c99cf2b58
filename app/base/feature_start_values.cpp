#include "app/base/feature_start_values.h"

#include "app/core/json_text.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace brivane {

QTime addMinutesClamped(QTime time, int minutes)
{
    const int total = time.hour() * 60 + time.minute() + minutes;
    if (total >= 24 * 60)
        return QTime(23, 59);
    return QTime(std::max(0, total) / 60, std::max(0, total) % 60);
}

EventEditorStart newEventStartValues(const QDateTime& now, std::optional<QDate> day, std::optional<QTime> time,
                                     CalendarEventKind kind, bool weeklyRepeat)
{
    EventEditorStart start;
    start.kind = kind;
    start.date = day.value_or(now.date());
    start.allDay = kind == CalendarEventKind::deadline;
    if (time)
        start.start = QTime(time->hour(), time->minute());
    else if (kind == CalendarEventKind::exam)
        start.start = QTime(9, 0);
    else
        start.start = QTime(std::clamp(now.time().hour() + 1, 0, 22), 0);
    const int length = kind == CalendarEventKind::exam ? 180 : kind == CalendarEventKind::lecture ? 120 : 60;
    start.end = addMinutesClamped(start.start, length);
    start.weeklyRepeat = kind != CalendarEventKind::exam && weeklyRepeat;
    if (kind == CalendarEventKind::exam)
        start.reminderMinutes = 1440;
    return start;
}

SummaryOptions clampSummaryOptions(SummaryOptions options)
{
    return SummaryOptions{std::clamp(options.length, 5, 50), std::clamp(options.depth, 10, 100)};
}

namespace {

std::optional<int> integerOf(const nlohmann::ordered_json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = value->get<double>();
    if (number != std::floor(number) || std::fabs(number) > 1e9)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

SummaryOptions summaryOptionsFromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return {};
    return clampSummaryOptions(SummaryOptions{integerOf(jsonMember(value, "length")).value_or(10),
                                              integerOf(jsonMember(value, "depth")).value_or(50)});
}

SummaryOptions summaryOptionsFromStored(const std::optional<QString>& text, SummaryOptions current)
{
    if (!text)
        return current;
    // Any JSON value decodes, a stored scalar or list too (and gives the defaults).
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return current;
    return summaryOptionsFromJson(json);
}

} // namespace brivane
