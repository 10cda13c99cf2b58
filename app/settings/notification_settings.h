#pragma once

// The reminder switches of the settings page: the app-wide notifications switch and the two
// daily notifications (the morning summary and the evening deadlines), each stored as "true" or
// "false" under its key. The reminders follow these holders.

#include "app/base/app_state.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// Sets the notifications switch, then stores "notifications.enabled". A failed write propagates
// and the switch keeps its new state.
QCoro::Task<> setNotificationsEnabled(ProviderContainer& container, bool on);

// One daily notification, loaded from its key: none while loading (shown on), then on unless
// the stored text is "false".
class DailySummarySetting : public Notifier<std::optional<bool>> {
public:
    // `stored` reads the key once; the holder takes its first state from it.
    DailySummarySetting(QString key, const FutureProvider<std::optional<QString>>& stored);

    std::optional<bool> build(Ref& ref) override;
    const QString& key() const { return key_; }
    // What the switch shows of the setting itself (reminders aside).
    bool shownValue() const { return state().value_or(true); }
    // Sets the state, then stores the key. A failed write propagates; the state stays.
    QCoro::Task<> setDailySummary(bool on);

private:
    QString key_;
    const FutureProvider<std::optional<QString>>& stored_;
};

extern const NotifierProvider<DailySummarySetting> morningSummaryProvider;
extern const NotifierProvider<DailySummarySetting> eveningDeadlinesProvider;

// Asks the system for permission to notify, while notifications are on; shows its own note when
// refused. This build has no notification service that asks, so by default it does nothing.
using NotificationPermissionRequest = std::function<QCoro::Task<>(QWidget* context, ProviderContainer* container)>;
inline const Provider<NotificationPermissionRequest> ensureNotificationPermissionProvider{
    [](Ref&) -> NotificationPermissionRequest {
        return [](QWidget*, ProviderContainer*) -> QCoro::Task<> { co_return; };
    },
    KeepAlive::yes, "ensureNotificationPermission"};

} // namespace brivane
