#pragma once

// Whether the host's tablet reports its pen on the surface. Qt sees some tablets' pens as a
// mouse; while the host says the pen is down, a mouse-kind pointer counts as a pen. The
// composition root fills the port with the state its tablet channel keeps; the default is a
// state of its own that stays up.

#include "platform/providers/provider.h"

#include <atomic>
#include <memory>

namespace brivane {

class TabletPenState {
public:
    bool isDown() const { return down_.load(); }
    void setDown(bool down) { down_.store(down); }

private:
    std::atomic<bool> down_{false};
};

inline const Provider<std::shared_ptr<TabletPenState>> tabletPenStateProvider{
    [](Ref&) { return std::make_shared<TabletPenState>(); }, KeepAlive::yes, "tabletPenState"};

} // namespace brivane
