#pragma once

// The few steps that the features share to read and write the JSON texts they store or send
// (tool settings, view states, Drive requests and answers, start values). Objects keep their
// members in insertion order, and integers stay apart from reals.
//
//   const nlohmann::ordered_json answer = tryDecodeJsonObject(body);
//   if (const nlohmann::ordered_json* id = jsonMember(answer, "id"); id && id->is_string()) ...

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace brivane {

// The top-level JSON object of the text; an empty object for any other value or bad JSON.
inline nlohmann::ordered_json tryDecodeJsonObject(const QString& text)
{
    nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object())
        return nlohmann::ordered_json::object();
    return json;
}

// The member `key` of `json`, or null when `json` is no object or has no such member.
inline const nlohmann::ordered_json* jsonMember(const nlohmann::ordered_json& json, const char* key)
{
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

// A number as the stored texts have always written it: a whole value as an integer ("14", not
// "14.0"), any other value in the shortest form that reads back the same.
inline nlohmann::ordered_json jsonNumber(double value)
{
    constexpr double kLargestExact = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= kLargestExact)
        return static_cast<std::int64_t>(value);
    return value;
}

// The compact text of `json`; text that is not UTF-8 is replaced rather than thrown over.
inline QString jsonText(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The text of a JSON string (which `json` must be).
inline QString jsonString(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.get_ref<const std::string&>());
}

} // namespace brivane
