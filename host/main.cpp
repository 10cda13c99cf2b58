// Brivane: the executable. Owns the process, opens the one main window (which registers the
// plug-ins and the host's channels), then starts the engine, which loads App and runs it.

#include "host/fontconfig_start.h"
#include "host/main_window.h"
#include "host/private_files.h"
#include "host/single_instance.h"
#include "host/startup_heap.h"
#include "host/termination_signals.h"
#include "platform/channels/messenger.h"
#include "platform/engine/engine.h"
#include "platform/engine/plugin_registry.h"
#include "platform/fonts/font_answers.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QVariantAnimation>

#include <sys/stat.h>

#include <thread>

int main(int argc, char** argv)
{
    // Before any file is made: the database with its journals, the preferences, the window's
    // frame and every temporary file are the user's alone.
    ::umask(077);
    brivane::fontconfig_start::ensureStarted();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRIVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    // Qt's font database, filled on a worker once fontconfig has read the system's fonts, while
    // the app's library loads, so that the first text measured finds it ready. The database may
    // be used from any thread; the worker is joined before the application object goes.
    // Started before the library's load, which makes new threads wait.
    std::jthread fontWarmUp([] {
        brivane::fontconfig_start::waitUntilRead();
        QFontDatabase::families();
    });

    // The same for the session bus the notifications plug-in uses: connecting starts Qt's D-Bus
    // thread and waits for the bus's answers, several milliseconds the app's start would
    // otherwise spend waiting before it builds its first screen. The connection is shared by
    // every thread; where there is no bus this only finds that out sooner.
    std::jthread busWarmUp([] { QDBusConnection::sessionBus(); });
    // The window's first show starts Qt's animation timer, which each thread keeps in a
    // thread_local. The C library registers such a variable's destructor under the dynamic
    // loader's lock, which the library's load below holds for milliseconds: set up now, the show
    // and the first frame go ahead while the library loads instead of waiting for it.
    {
        QVariantAnimation timerSetUp;
        timerSetUp.setDuration(0);
        timerSetUp.start();
    }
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
    // The questions about faces this thread asks fontconfig are kept for the next start, whose
    // font worker answers them while the first screen is built.
    const QString fontList =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/startup-fonts");
    brivane::font_answers::install(fontList);
    brivane::Messenger& messenger = brivane::Messenger::instance();
    brivane::PluginRegistry& plugins = brivane::PluginRegistry::instance();
    brivane::MainWindow window(messenger, plugins);
    QObject::connect(&instance, &brivane::SingleInstance::showRequested, &window,
                     [&window] { brivane::bringWindowForward(&window); });
    brivane::TerminationSignals termination([&window] { window.close(); }); // as a close: commit, then quit
    window.show();
    // The window's first frame, and the heap the first screen is built in, while the library is
    // still loading.
    QCoreApplication::processEvents();
    brivane::mapHeapAhead(brivane::kFirstScreenHeap, [&appLibrary] { return appLibrary.loading(); });
    // The app's own faces go into fontconfig's configuration, which a second reader would read
    // again from the start.
    brivane::fontconfig_start::waitUntilRead();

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
    if (!brivane::font_answers::save())
        qWarning("Brivane could not keep its list of start-up fonts in %s", qPrintable(fontList));
    return code;
}
