#pragma once

// What feature screens start with when they open: the summary options of the study screen read
// from their stored JSON.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace brivane {

struct SummaryOptions {
    int length = 10; // 5..50
    int depth = 50;  // 10..100
    bool operator==(const SummaryOptions&) const = default;
};
SummaryOptions clampSummaryOptions(SummaryOptions options);
// An object's integer "length" and "depth" (10 and 50 otherwise), clamped; any other value
// gives the defaults.
SummaryOptions summaryOptionsFromJson(const nlohmann::ordered_json& value);
// The stored text ("study.summary_options"): none or text that is not JSON leaves `current`.
SummaryOptions summaryOptionsFromStored(const std::optional<QString>& text, SummaryOptions current = {});

} // namespace brivane
