#pragma once

// The window's full-screen state. The holder follows the window's own reports on
// "varnelode/window" ("fullScreenChanged") and owns the Control+Command+F shortcut (Command is
// the Meta key here); both stay handled while the holder lives, which the app root ensures.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace brivane {

// Off on this desktop build unless the student chose it.
inline constexpr bool kDefaultFullScreen = false;

// The stored "display.full_screen" value read at start.
inline const Provider<std::optional<bool>> initialFullScreenProvider{[](Ref&) { return std::optional<bool>(); },
                                                                     KeepAlive::yes, "initialFullScreen"};

// Asks the window to enter or leave full screen ("setFullScreen" on "varnelode/window");
// errors are ignored.
QCoro::Task<> requestFullScreen(bool on);

class FullScreenNotifier : public Notifier<bool> {
public:
    FullScreenNotifier();
    ~FullScreenNotifier() override;

    bool build(Ref& ref) override;

    // Sets the state and stores "display.full_screen".
    QCoro::Task<> recordFullScreenState(bool on);
    // requestFullScreen, then recordFullScreenState.
    QCoro::Task<> applyFullScreenSetting(bool on);

private:
    void release();

    std::shared_ptr<bool> alive_;
    QObject* shortcut_ = nullptr;
};

inline const NotifierProvider<FullScreenNotifier> fullScreenProvider{KeepAlive::yes, "fullScreen"};

} // namespace brivane
