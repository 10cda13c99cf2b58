// Brivane: the executable. Owns the process, opens the one main window (which registers the
// plug-ins and the host's channels), then starts the engine, which loads App and runs it.

#include "host/main_window.h"
#include "platform/channels/messenger.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    brivane::Messenger& messenger = brivane::Messenger::instance();
    brivane::PluginRegistry& plugins = brivane::PluginRegistry::instance();
    brivane::MainWindow window(messenger, plugins);
    window.show();

    brivane::Engine engine(window.engineView(), messenger.appEnd(), plugins);
    QString error;
    // App lies beside the executable, as the build and the install put it.
    const int started = engine.run(QCoreApplication::applicationDirPath() + QStringLiteral("/libApp.so"), &error);
    if (started != 0) {
        if (!error.isEmpty())
            qCritical("Brivane cannot load the app: %s", qPrintable(error));
        return started < 0 ? 1 : started;
    }
    return app.exec();
}
