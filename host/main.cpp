// Brivane: the executable. Owns the process, opens the one main window (which registers the
// plug-ins and the host's channels), then starts the engine, which loads App and runs it.

#include "host/main_window.h"
#include "host/private_files.h"
#include "host/single_instance.h"
#include "host/termination_signals.h"
#include "platform/channels/messenger.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>

#include <sys/stat.h>

#include <thread>

int main(int argc, char** argv)
{
    // Before any file is made: the database with its journals, the preferences, the window's
    // frame and every temporary file are the user's alone.
    ::umask(077);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIVANE_VERSION));
    // The installed desktop entry (brivane.desktop) is the window's, before the window is made,
    // so the desktop names and groups it as the notifications name it.
    QGuiApplication::setDesktopFileName(QStringLiteral("brivane"));
    QApplication::setQuitOnLastWindowClosed(true);

    // The system's fonts and the session bus (the notifications plug-in's) are read on workers
    // while the window opens, instead of at the first text measured and the first notification.
    // Both may be used from any thread; the workers are joined before the application object goes.
    std::jthread fontWarmUp([] { QFontDatabase::families(); });
    std::jthread busWarmUp([] { QDBusConnection::sessionBus(); });
    // The app loads on a worker while this thread opens the window. It lies beside the
    // executable, as the build and the install put it.
    brivane::AppLibrary appLibrary(QCoreApplication::applicationDirPath() + QStringLiteral("/libApp.so"));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    brivane::SingleInstance instance(dataFolder);
    if (!instance.becomePrimary()) {
        // The profile is open already: its window comes forward instead of a second copy that
        // would overwrite its changes.
        if (!instance.askPrimaryToShow())
            qWarning("Brivane is already running on this profile.");
        return 0;
    }
    // Earlier versions kept a list of font questions here; nothing reads it any more.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/startup-fonts"));

    brivane::Messenger& messenger = brivane::Messenger::instance();
    brivane::PluginRegistry& plugins = brivane::PluginRegistry::instance();
    brivane::MainWindow window(messenger, plugins);
    QObject::connect(&instance, &brivane::SingleInstance::showRequested, &window,
                     [&window] { brivane::bringWindowForward(&window); });
    brivane::TerminationSignals termination([&window] { window.close(); }); // as a close: commit, then quit
    window.show();
    // The window's first frame while the library is still loading.
    QCoreApplication::processEvents();

    brivane::Engine engine(window.engineView(), messenger.appEnd(), plugins);
    QString error;
    const int started = engine.run(appLibrary, &error);
    if (started != 0) {
        if (!error.isEmpty())
            qCritical("Brivane cannot load the app: %s", qPrintable(error));
        return started < 0 ? 1 : started;
    }
    // What older versions left readable by others. The walk visits every file of the profile,
    // which for a semester of pages and recordings takes tens of milliseconds, so it runs beside
    // the first screen rather than before the window; what is written meanwhile is private
    // already through the umask. A quit stops it at the next file.
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Brivane");
    std::jthread tightening([dataFolder, configFolder](std::stop_token stop) {
        brivane::tightenPrivateTree(dataFolder, stop);
        brivane::tightenPrivateTree(configFolder, stop);
    });
    const int code = app.exec();
    // The app's root goes while events are still delivered, so what it leaves running (the
    // database's close) completes rather than being dropped with the loop.
    engine.finish();
    return code;
}
