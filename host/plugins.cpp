/*
 * Holds the table of platform plug-ins and registers them from it. Each entry pairs a key with a
 * function that either publishes a service or does nothing. Registration and the list of keys both
 * walk the same table, so they agree on content and order. A new plug-in therefore needs one new
 * row.
 */
#include "plugins.h"

#include "host/media_module.h"
#include "host/speech_module.h"

#include "platform/engine/plugin_registry.h"
#include "platform/plugins/basic_services.h"
#include "platform/plugins/connectivity.h"
#include "platform/plugins/dbus_notifications.h"
#include "platform/plugins/local_authenticator.h"
#include "platform/preferences/preferences_backend.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimeZone>

#include <functional>

namespace brivane {

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) override
    {
        const QString scheme = url.scheme();
        return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"file");
    }
    // The check is repeated here, so a caller that skips canLaunch() still cannot open another
    // scheme.
    bool launch(const QUrl& url) override { return canLaunch(url) && QDesktopServices::openUrl(url); }
};

class ApplicationPackageInfo : public PackageInfo {
public:
    QString appName() const override { return QStringLiteral("Brivane"); }
    QString packageName() const override { return QStringLiteral("brivane"); }
    QString version() const override { return QCoreApplication::applicationVersion(); }
    // The build setting; empty (no number) reads as build 0.
    QString buildNumber() const override { return QStringLiteral(BRIVANE_BUILD_NUMBER); }
};

class SystemTimeZone : public DeviceTimeZone {
public:
    QString localTimeZone() const override { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }
};

using Registration = std::function<void(const PluginRegistrar&)>;

// A kind this desktop does not serve yet: its key is registered and nothing is published, so the
// app finds no service, as on a platform without it.
void unavailable(const PluginRegistrar&) { }

// Delays construction: the arguments are copied into the returned function, and the plug-in is
// made only when that function runs with a registrar. The arguments must therefore be copyable,
// and running the function twice would make two separate plug-ins.
template <class Plugin, class... Args>
Registration publish(Args... args)
{
    return [=](const PluginRegistrar& registrar) { registrar.publish(std::make_shared<Plugin>(args...)); };
}

// The key is a borrowed pointer; the table fills it with string literals, which last as long as
// the process.
struct PluginEntry {
    const char* key;
    Registration registration;
};

const std::vector<PluginEntry>& pluginTable()
{
    // Built on the first call and kept. Arguments such as JsonFilePreferences::defaultPath() are
    // evaluated at that moment, while the plug-ins themselves wait for registerGeneratedPlugins().
    static const std::vector<PluginEntry> table{
        {"AudioSessionPlugin", unavailable},
        {"ConnectivityPlugin", publish<NetworkInformationConnectivity>()},
        {"DeviceInfoPlugin", unavailable},
        {"FilePickerPlugin", unavailable},
        {"FileSelectorPlugin", unavailable},
        {"LocalNotificationsPlugin", publish<DBusLocalNotifications>(DBusLocalNotifications::ConnectionFactory([] {
             // Only the function is stored in the table; the session bus is asked for when the
             // factory is called.
             return QDBusConnection::sessionBus();
         }))},
        {"DeviceTimeZonePlugin", publish<SystemTimeZone>()},
        {"TextToSpeechPlugin", publish<LazyTextToSpeech>()},
        {"GoogleSignInPlugin", unavailable},
        {"InAppReviewPlugin", unavailable},
        {"AudioPlayerPlugin", publish<LazyAudioPlayerPlugin>()},
        {"LocalAuthPlugin", publish<PamLocalAuthenticator>()},
        {"PackageInfoPlugin", publish<ApplicationPackageInfo>()},
        // The app calls the PDF library directly: the key is taken and nothing is registered.
        {"PdfRendererPlugin", unavailable},
        {"AudioRecorderPlugin", publish<LazyAudioRecorder>()},
        {"CrashReportsPlugin", unavailable},
        {"SharePlugin", unavailable},
        {"PreferencesPlugin", publish<JsonFilePreferences>(JsonFilePreferences::defaultPath())},
        {"UrlLauncherPlugin", publish<DesktopUrlLauncher>()},
    };
    return table;
}

} // namespace

const QStringList& generatedPluginKeys()
{
    // Filled once from the table. Keys whose plug-in is unavailable are listed too.
    static const QStringList keys = [] {
        QStringList list;
        for (const auto& entry : pluginTable())
            list << QString::fromLatin1(entry.key);
        return list;
    }();
    return keys;
}

void registerGeneratedPlugins(PluginRegistry& registry)
{
    // registrarFor() is called for every key, also for those whose function publishes nothing, so
    // the registry sees the full list.
    for (const auto& entry : pluginTable())
        entry.registration(registry.registrarFor(QString::fromLatin1(entry.key)));
}

} // namespace brivane
