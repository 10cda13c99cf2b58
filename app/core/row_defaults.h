#pragma once

// What a repository or store falls back on when its host hands it no id generator or clock: a
// random UUID without braces for each new row, and the system's local time.

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>

namespace brivane {

inline std::function<QString()> orRandomIds(std::function<QString()> ids)
{
    if (ids)
        return ids;
    return [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

inline std::function<QDateTime()> orSystemClock(std::function<QDateTime()> clock)
{
    if (clock)
        return clock;
    return [] { return QDateTime::currentDateTime(); };
}

} // namespace brivane
