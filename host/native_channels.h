#pragma once

// The host's service channels: "varnelode/device" tells the app the machine's memory, and
// "varnelode/tablet" reports, for every left press in the app's windows, whether a pen made it.

#include <QObject>

#include <cstdint>

namespace brivane {

class MessengerEnd;

namespace NativeChannels {
void registerChannels(MessengerEnd& messenger);
}

// The machine's physical memory in bytes, limited to the largest signed 64-bit value.
std::int64_t physicalMemoryBytes();

// Watches the application's events: tablet proximity sets the pen-near flag, and each left
// press on a window sends "pointerDown" with whether it came from a pen. Events pass unchanged.
class TabletMonitor : public QObject {
    Q_OBJECT
public:
    explicit TabletMonitor(MessengerEnd& messenger, QObject* parent = nullptr);
    bool penNear() const { return penNear_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MessengerEnd& messenger_;
    bool penNear_ = false;
};

} // namespace brivane
