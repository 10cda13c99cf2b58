#pragma once

// SIGTERM and SIGINT (a log-out, `kill`, Ctrl+C in a terminal) handled as the student closing the
// window: what is typed gets committed and the app quits as it always does, instead of ending
// mid-write with the instance socket left behind. The handler only writes one byte to a socket
// pair; a notifier on the other end runs the action on the thread that made this object. After
// the first signal the default disposition is back, so a second one ends a run that hangs.
//
//   brivane::TerminationSignals termination([&window] { window.close(); });

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace brivane {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time per process: the handlers are the process's.
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    // Puts the dispositions found at construction back.
    ~TerminationSignals() override;

    bool installed() const { return installed_; }

private:
    void deliver();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace brivane
