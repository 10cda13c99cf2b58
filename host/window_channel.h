#pragma once

// "varnelode/window": the app switches the main window into and out of full screen and sets the
// application icon; the host reports every full-screen change, whoever caused it.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace brivane {

class MessengerEnd;

class WindowChannel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kName = "varnelode/window";

    // Installs the handler and starts watching `window`; the channel lives as long as the window.
    static WindowChannel* registerChannel(MessengerEnd& messenger, QWidget* window);

    std::optional<bool> pendingFullScreen() const { return pending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowChannel(MessengerEnd& messenger, QWidget* window);
    bool isFullScreen() const;
    void toggleFullScreen();
    void applyPending();

    MessengerEnd& messenger_;
    QPointer<QWidget> window_;
    std::optional<bool> pending_;
};

} // namespace brivane
