#include "app/base/feature_start_values.h"

#include "app/core/json_text.h"

#include <algorithm>
#include <cmath>

namespace brivane {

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
