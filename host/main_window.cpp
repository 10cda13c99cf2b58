/*
 * Places the main window and keeps its frame between runs. The constructor computes a frame from
 * the primary screen, lets a saved one replace it, then registers the plug-ins and channels.
 * Closing the window writes its geometry to an INI file, and restoreFrame() reads it back from the
 * same path and key, so saving and restoring must change together.
 */
#include "main_window.h"

#include "host/native_channels.h"
#include "host/plugins.h"
#include "host/window_channel.h"
#include "host/window_geometry.h"
#include "platform/channels/messenger.h"
#include "platform/engine/plugin_registry.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace brivane {

namespace {

std::optional<QRectF> mainScreenVisibleFrame()
{
    // The available geometry leaves out what the desktop reserves, such as panels.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return QRectF(screen->availableGeometry());
    return std::nullopt;
}

} // namespace

MainWindow::MainWindow(Messenger& messenger, PluginRegistry& plugins, QWidget* parent)
    : QMainWindow(parent)
    , view_(new EngineView(this))
{
    setWindowTitle(QStringLiteral("Brivane"));
    setCentralWidget(view_);

    const QRect frame = initialWindowFrame(mainScreenVisibleFrame()).toRect();
    resize(frame.size());
    move(frame.topLeft());
    setMinimumSize(kWindowMinimumSize);
    // Restored after the computed frame, so a frame saved by an earlier run wins.
    restoreFrame();

    registerGeneratedPlugins(plugins);
    NativeChannels::registerChannels(messenger.hostEnd());
    WindowChannel::registerChannel(messenger.hostEnd(), this);
}

QString MainWindow::frameSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Brivane/window.ini");
}

void MainWindow::saveFrame() const
{
    QSettings settings(frameSettingsPath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(kWindowFrameAutosaveName), saveGeometry());
    // Writes the file now, so that it exists when its permissions are set below.
    settings.sync();
    // Owner read and write only (0600), set after each save because writing may have created or
    // replaced the file.
    QFile::setPermissions(frameSettingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool MainWindow::restoreFrame()
{
    QSettings settings(frameSettingsPath(), QSettings::IniFormat);
    const QByteArray saved = settings.value(QString::fromLatin1(kWindowFrameAutosaveName)).toByteArray();
    // Without saved data, or with data Qt refuses, the frame computed by the constructor stays.
    if (saved.isEmpty() || !restoreGeometry(saved))
        return false;
    // The saved frame may come from another screen, or be made up: it is fitted to the screen
    // it lands on, or the main one when it lands on none.
    if (!isMaximized() && !isFullScreen()) {
        QScreen* screen = QGuiApplication::screenAt(geometry().center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect fitted = fitFrameToScreen(geometry(), screen->availableGeometry());
            if (fitted != geometry())
                setGeometry(fitted);
        }
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Saved before the base class handles the event, so the frame is kept even if the close is
    // then refused.
    saveFrame();
    QMainWindow::closeEvent(event);
}

} // namespace brivane
