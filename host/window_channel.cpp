/*
 * Connects the app's window requests to a QWidget. A request only changes the window's state; the
 * report to the app comes from the event filter, which sees the change whether the app or the user
 * made it. A request for a hidden window waits in pending_ until the window is activated.
 */
#include "window_channel.h"

#include "platform/channels/method_channel.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QWindowStateChangeEvent>

namespace brivane {

WindowChannel* WindowChannel::registerChannel(MessengerEnd& messenger, QWidget* window)
{
    return new WindowChannel(messenger, window);
}

WindowChannel::WindowChannel(MessengerEnd& messenger, QWidget* window)
    : QObject(window)
    , messenger_(messenger)
    , window_(window)
{
    window->installEventFilter(this);
    // The handler can outlive this object, so it holds a QPointer, which turns null, and not a
    // bare `this`.
    MethodChannel(messenger_, QString::fromLatin1(kName))
        .setSyncMethodCallHandler([guard = QPointer<WindowChannel>(this)](const MethodCall& call) {
            // A window that is gone answers everything with null.
            if (!guard || !guard->window_)
                return MethodResult::success();
            WindowChannel& self = *guard;
            if (call.method == u"setFullScreen") {
                // The type is checked because toBool() would turn a string such as "yes" into
                // true.
                if (call.arguments.typeId() == QMetaType::Bool) {
                    const bool wanted = call.arguments.toBool();
                    // A request equal to the current state leaves pending_ alone: on a hidden
                    // window, true followed by false still opens full screen.
                    if (wanted != self.isFullScreen()) {
                        if (self.window_->isVisible())
                            self.toggleFullScreen();
                        else
                            self.pending_ = wanted;
                    }
                }
                return MethodResult::success();
            }
            if (call.method == u"isFullScreen")
                return MethodResult::success(self.isFullScreen());
            if (call.method == u"setAppIcon") {
                QPixmap pixmap;
                // Bytes that do not decode as an image leave the icon unchanged.
                if (call.arguments.typeId() == QMetaType::QByteArray &&
                    pixmap.loadFromData(call.arguments.toByteArray()))
                    QApplication::setWindowIcon(QIcon(pixmap));
                return MethodResult::success();
            }
            return MethodResult::notImplemented();
        });
}

bool WindowChannel::isFullScreen() const
{
    return window_ && window_->windowState().testFlag(Qt::WindowFullScreen);
}

// Flips only the full-screen bit, so a maximised state is kept. Callers first check that the state
// differs, or this would go the wrong way.
void WindowChannel::toggleFullScreen()
{
    window_->setWindowState(window_->windowState() ^ Qt::WindowFullScreen);
}

void WindowChannel::applyPending()
{
    if (!pending_)
        return;
    const bool wanted = *pending_;
    // Cleared before the toggle, whose events come back through eventFilter.
    pending_.reset();
    // The window may have reached the wanted state by other means since the request.
    if (wanted != isFullScreen())
        toggleFullScreen();
}

bool WindowChannel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WindowActivate) {
            applyPending();
        } else if (event->type() == QEvent::WindowStateChange) {
            // The event carries the old state and the window already has the new one. Minimising
            // also arrives here, but leaves the two flags equal and sends nothing.
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
            const bool now = isFullScreen();
            if (was != now)
                MethodChannel(messenger_, QString::fromLatin1(kName))
                    .invokeMethod(QStringLiteral("fullScreenChanged"), now, {});
        }
    }
    // The event is only watched, so the window still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace brivane
