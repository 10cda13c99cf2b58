#pragma once

// The one window of the process. Setting it up sizes and places it, restores the frame saved by
// an earlier run, registers the platform plug-ins and the host's channels, and leaves the
// engine's view as its content, ready for the app.

#include "platform/engine/engine.h"

#include <QMainWindow>

namespace brivane {

class Messenger;
class PluginRegistry;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Messenger& messenger, PluginRegistry& plugins, QWidget* parent = nullptr);

    EngineView& engineView() const { return *view_; }

    // The saved frame lives in "$XDG_CONFIG_HOME/Brivane/window.ini" under this key.
    static QString frameSettingsPath();
    void saveFrame() const;
    bool restoreFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    EngineView* view_;
};

} // namespace brivane
