#pragma once

// How a position in a recording is written next to the text it comes from.

#include <QString>

#include <chrono>
#include <optional>

namespace brivane {

class AppLocalizations;

// "m:ss" below one hour (minutes not padded), "h:mm:ss" from one hour on; truncated to seconds.
QString formatClockDuration(std::chrono::milliseconds duration);

// The label of a reference: its position when it has one, else its page, else none.
std::optional<QString> formatSegmentTime(const AppLocalizations& texts, std::optional<std::chrono::milliseconds> at,
                                         std::optional<int> page);

} // namespace brivane
