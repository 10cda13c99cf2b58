#pragma once

// The app clock: every screen, painter and setter that needs "now" reads it from here, never
// from the system directly, so a test or demo container can replace time for the whole app.

#include "platform/providers/provider.h"

#include <QDateTime>

#include <functional>

namespace brivane {

using AppClock = std::function<QDateTime()>;

// The system's current local time unless a container overrides it.
inline const Provider<AppClock> appClockProvider{
    [](Ref&) -> AppClock { return [] { return QDateTime::currentDateTime(); }; }, KeepAlive::yes, "appClock"};

} // namespace brivane
