/*
 * Publishes the alarm-sound service's answer as a provider value, reading a null service or an
 * exception as yes.
 */
#include "app/focus/alarm_status.h"

namespace brivane {

namespace {

QCoro::Task<bool> alarmStatusOrYes(Ref ref)
{
    try {
        const std::shared_ptr<AlarmSoundService> service = ref.read(alarmSoundServiceProvider);
        if (!service)
            co_return true;
        auto asking = service->queryAlarmStatus();
        // Awaited inside the try, so a failure during the query reaches the catch.
        co_return co_await asking;
    } catch (...) {
        co_return true;
    }
}

} // namespace

QCoro::Task<bool> DesktopAlarmSoundService::queryAlarmStatus()
{
    co_return true;
}

const FutureProvider<bool> alarmStatusProvider{alarmStatusOrYes, KeepAlive::yes, "alarmStatus"};

} // namespace brivane
