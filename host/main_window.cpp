#include "main_window.h"

#include "host/native_channels.h"
#include "host/plugins.h"
#include "host/window_channel.h"
#include "host/window_geometry.h"
#include "platform/channels/messenger.h"
#include "platform/engine/plugin_registry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace brivane {

namespace {

std::optional<QRectF> mainScreenVisibleFrame()
{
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
    settings.sync();
}

bool MainWindow::restoreFrame()
{
    QSettings settings(frameSettingsPath(), QSettings::IniFormat);
    const QByteArray saved = settings.value(QString::fromLatin1(kWindowFrameAutosaveName)).toByteArray();
    return !saved.isEmpty() && restoreGeometry(saved);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveFrame();
    QMainWindow::closeEvent(event);
}

} // namespace brivane
