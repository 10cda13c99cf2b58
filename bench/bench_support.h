#pragma once

// What the ratio benchmarks share: the times each timed benchmark records per iteration, kept
// for the verdict benchmark that runs after them, and the median their verdicts compare.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace brivane::bench {

// Per-iteration times in milliseconds, by the name the timed benchmark records them under.
inline std::map<std::string, std::vector<double>>& iterationTimes()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

// The middle value (the upper one of an even count); 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

} // namespace brivane::bench
