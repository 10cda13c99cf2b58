#pragma once
// The optional lock over the lecture screens: with it on, they show a lock view until the
// student passes the device's own authentication. The unlock lasts for this run of the app and
// is taken back when the app has been away from the foreground for more than a minute. Only the
// screens are hidden: the recordings stay as they are on disk.
#include "app/settings/device_auth.h"
#include "platform/providers/notifier_provider.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace brivane {

class ProviderContainer;
class OptionSwitchRow;
class PushedPageBar;
class ThemedButton;

inline constexpr char kRecordingsLockKey[] = "recordings.lock";

// Whether "recordings.lock" read "true" at start (start-up supplies it).
inline const Provider<bool> recordingsLockStoredProvider{[](Ref&) { return false; }, KeepAlive::yes,
                                                         "recordingsLockStored"};

struct RecordingsLock {
    bool locked = false;   // the lock is on
    bool unlocked = false; // the student authenticated since the start or the last relock
    // Whether the recordings are to stay out of sight: the lock is on and not unlocked.
    bool hidesRecordings() const { return locked && !unlocked; }
    bool operator==(const RecordingsLock&) const = default;
};

// Away for longer than this, an unlock is taken back.
inline constexpr qint64 kRecordingsRelockAfterMs = 60'000;

class RecordingsLockNotifier : public Notifier<RecordingsLock> {
public:
    RecordingsLock build(Ref& ref) override;

    // The application's state as QGuiApplication reports it: any state but active counts as
    // away; coming back after more than a minute locks again.
    void applicationStateChanged(Qt::ApplicationState state);
    const std::optional<QDateTime>& hiddenAt() const { return hiddenAt_; }

    // On ok the screens open; any other answer changes nothing.
    QCoro::Task<DeviceAuthResult> unlock(QString reason);
    // Turning the lock on or off asks first; on ok the choice is stored and counts as unlocked.
    QCoro::Task<DeviceAuthResult> setLocked(QString reason, bool enabled);

private:
    std::function<QDateTime()> clock_;
    std::shared_ptr<DeviceAuthenticator> authenticator_;
    std::optional<QDateTime> hiddenAt_;
};

inline const NotifierProvider<RecordingsLockNotifier> recordingsLockProvider{KeepAlive::yes, "recordingsLock"};

// Asks the lock at each call whether it hides the recordings; for what shows recordings outside
// the lecture screens (search, study sources), which must then show nothing of them.
std::function<bool()> recordingsHiddenCheck(Ref& ref);

QCoro::Task<DeviceAuthResult> unlockRecordings(ProviderContainer* scope, QString reason);
QCoro::Task<DeviceAuthResult> setRecordingsLock(ProviderContainer* scope, QString reason, bool enabled);
// The settings switch's action: the same reason text; a 4-second notice when the device cannot
// authenticate.
QCoro::Task<> toggleRecordingsLock(QWidget* context, ProviderContainer* scope, bool enabled);

enum class RecordingsLockGateForm {
    inline_, // inside a screen that keeps its own bar
    page,    // a whole route: the lock view under a bar of its own
};

// Shows its content, or the lock view while the lock is on and not unlocked. The first lock view
// of a gate asks for the unlock by itself right after it is shown.
class RecordingsLockGate : public QWidget {
    Q_OBJECT
public:
    // The gate owns `content`. `onBack` is the page form's back button.
    RecordingsLockGate(ProviderContainer& scope, QWidget* content, RecordingsLockGateForm form,
                       std::function<void()> onBack = {}, QWidget* parent = nullptr);

    bool showsLockView() const;
    QWidget* content() const { return content_; }
    QLabel* unavailableLabel() const { return unavailable_; }
    ThemedButton* unlockButton() const { return unlock_; }
    QCoro::Task<> requestUnlock();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    ProviderContainer& scope_;
    RecordingsLockGateForm form_;
    QStackedLayout* stack_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* lockPage_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QWidget* unavailableGap_ = nullptr;
    ThemedButton* unlock_ = nullptr;
    PushedPageBar* bar_ = nullptr;
    bool lastUnavailable_ = false;
    bool prompted_ = false;
};

// The settings switch of the lock; takes no space where the device cannot authenticate.
class RecordingsLockSwitch : public QWidget {
    Q_OBJECT
public:
    explicit RecordingsLockSwitch(ProviderContainer& scope, QWidget* parent = nullptr);
    OptionSwitchRow* row() const { return row_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    ProviderContainer& scope_;
    OptionSwitchRow* row_ = nullptr;
};

QWidget* buildRecordingsLockSwitch(QWidget* parent, ProviderContainer& container);

} // namespace brivane
