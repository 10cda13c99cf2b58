#include "app/focus/notification_service.h"

namespace brivane {

Stream<QString> SilentNotificationService::taps() const
{
    // Never delivers and never ends.
    return Stream<QString>([](StreamSink<QString>) -> std::function<void()> { return {}; });
}

QCoro::Task<std::optional<QString>> SilentNotificationService::launchRoute() const
{
    co_return std::nullopt;
}

} // namespace brivane
