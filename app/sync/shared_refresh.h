#pragma once

// When shared notebooks sync. The refresh driver keeps every shared notebook in step in the
// background: at start, every minute, when the device comes back online, and shortly after
// local changes reach the outbox (150 ms after the last one, or at once once unsent changes have
// kept coming for a second). The poller syncs the notebooks open in an editor, with presence,
// every second while someone else is there or something changed in the last two minutes, else
// every five seconds, and only while the app is in the foreground and online.
//
// Both run on the UI thread on timers the tests fire themselves (fireTimer) and a clock they
// set, and reach the puller through hooks, so each trigger can be watched on its own.

#include "app/base/app_clock.h"
#include "app/sync/shared_notebook_puller.h"
#include "platform/async/stream.h"
#include "platform/async/task_chain.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brivane {

// The notebooks open in an editor, with how many editors each has open, in the order they were
// first opened.
class OpenNotebookRegistry final : public QObject {
    Q_OBJECT
public:
    // Open adds one editor (the first makes the entry); close takes one away (the last removes
    // it). Listeners hear of every call.
    void setNotebookOpen(const QString& notebookId, bool open);
    QStringList openNotebooks() const { return order_; }

signals:
    void changed();

private:
    QStringList order_;
    QHash<QString, int> counts_;
};

struct SharedPollerHooks {
    std::function<bool()> configured;
    std::function<QCoro::Task<bool>(QString)> isShared;
    std::function<QCoro::Task<>(QString)> syncWithPresence; // quiet, with presence
    std::function<QStringList(QString)> presentMembers;
    std::function<void(QString)> clearPresentMembers;
    Stream<SharedPageChanges> activity; // pulled changes count as activity
};
SharedPollerHooks pollerHooksFor(const std::shared_ptr<SharedNotebookPuller>& puller);

inline constexpr std::chrono::milliseconds kPollBusy{1000};
inline constexpr std::chrono::milliseconds kPollIdle{5000};
inline constexpr std::chrono::milliseconds kPollActivityWindow{120000};

class SharedNotebookPoller final : public QObject {
    Q_OBJECT
public:
    // `mayPoll`: the app is in the foreground and the device online.
    SharedNotebookPoller(SharedPollerHooks hooks, std::shared_ptr<OpenNotebookRegistry> registry,
                         std::function<bool()> mayPoll, AppClock clock, ErrorSink onError = {});
    ~SharedNotebookPoller() override;

    void markActivity() { lastActivity_ = clock_(); }
    void dispose();
    const QStringList& watched() const { return watched_; }
    QTimer& timer() { return timer_; }

private:
    void onRegistryChanged();
    void schedule(std::chrono::milliseconds delay);
    QCoro::Task<> tick();

    SharedPollerHooks hooks_;
    std::shared_ptr<OpenNotebookRegistry> registry_;
    std::function<bool()> mayPoll_;
    AppClock clock_;
    ErrorSink onError_;
    QStringList watched_;
    QTimer timer_;
    QDateTime lastActivity_ = QDateTime::fromMSecsSinceEpoch(0);
    bool disposed_ = false;
    StreamSubscription activity_;
    QMetaObject::Connection registryConnection_;
};

struct SharedDriverHooks {
    std::function<QCoro::Task<>()> syncAll;
    std::function<QCoro::Task<>()> syncPending;
};

inline constexpr std::chrono::milliseconds kRefreshPeriod{60000};
inline constexpr std::chrono::milliseconds kPushWait{150};
inline constexpr std::chrono::milliseconds kPushBurstLimit{1000};

class SharedRefreshDriver final : public QObject {
    Q_OBJECT
public:
    // Syncs everything at once (the device counts as online until told otherwise). `poller`
    // may be none.
    SharedRefreshDriver(SharedDriverHooks hooks, Stream<int> outboxCount, std::shared_ptr<SharedNotebookPoller> poller,
                        AppClock clock, ErrorSink onError = {});
    ~SharedRefreshDriver() override;

    // The device's connectivity; coming back online syncs everything.
    void setOnline(bool online);
    bool online() const { return online_; }
    QTimer& periodicTimer() { return periodic_; }
    QTimer& pushTimer() { return push_; }

private:
    void onOutboxCount(int count);
    void run(const std::function<QCoro::Task<>()>& sync);

    SharedDriverHooks hooks_;
    std::shared_ptr<SharedNotebookPoller> poller_;
    AppClock clock_;
    ErrorSink onError_;
    bool online_ = true;
    std::optional<QDateTime> burstStart_;
    QTimer periodic_;
    QTimer push_;
    StreamSubscription outbox_;
};

} // namespace brivane
