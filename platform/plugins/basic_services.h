#pragma once

// Interfaces of the small platform services the host offers as plug-ins. The app finds them in
// the plug-in registry; a platform without one registers nothing under that kind.

#include "platform/engine/plugin_registry.h"

#include <QString>
#include <QUrl>

namespace brivane {

// Opens web pages and mail links in the desktop's own programs.
class UrlLauncher : public PlatformPlugin {
public:
    virtual bool canLaunch(const QUrl& url) = 0;
    virtual bool launch(const QUrl& url) = 0;
};

// What the installed program is.
class PackageInfo : public PlatformPlugin {
public:
    virtual QString appName() const = 0;
    virtual QString packageName() const = 0;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};

// The name of the device's time zone ("Europe/Rome").
class DeviceTimeZone : public PlatformPlugin {
public:
    virtual QString localTimeZone() const = 0;
};

} // namespace brivane
