#pragma once

// Whether alarm sounds can ring: the answer of the platform's alarm-sound service, which the
// alarm-sound settings and the reminders watch and refresh. On this desktop the sounds are played
// by the app itself, so the service always answers yes; a failing query also counts as yes, so
// a broken platform call never hides the sounds.
//
//   const AsyncValue<bool> status = scope.read(alarmStatusProvider);
//   scope.invalidate(alarmStatusProvider); // asks the service again

#include "platform/providers/future_provider.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brivane {

class AlarmSoundService {
public:
    virtual ~AlarmSoundService() = default;
    // Whether the alarm sounds can be heard; may fail.
    virtual QCoro::Task<bool> queryAlarmStatus() = 0;
};

// The desktop's service: no permission or system setting stands between the app and its sounds.
class DesktopAlarmSoundService final : public AlarmSoundService {
public:
    QCoro::Task<bool> queryAlarmStatus() override;
};

inline const Provider<std::shared_ptr<AlarmSoundService>> alarmSoundServiceProvider{
    [](Ref&) -> std::shared_ptr<AlarmSoundService> { return std::make_shared<DesktopAlarmSoundService>(); },
    KeepAlive::yes, "alarmSoundService"};

// The service's answer, read once per computation (a new service alone does not recompute it);
// true when the query fails. Refreshed by invalidation.
extern const FutureProvider<bool> alarmStatusProvider;

} // namespace brivane
