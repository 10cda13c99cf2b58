/*
 * Formats the app's version for display and reads it from the platform. readAppVersionInfo does
 * the direct reading, while appVersionProvider awaits whatever source appVersionSourceProvider
 * holds, so the two meet only if that source calls the reader. Both label functions work on the
 * finished struct alone.
 */
#include "app/settings/app_version.h"

#include "platform/engine/plugin_registry.h"
#include "platform/plugins/basic_services.h"

#include <QSysInfo>

#include <stdexcept>

namespace brivane {

QString appVersionLabel(const AppVersionInfo& info)
{
    return QStringLiteral("%1 (%2)").arg(info.version).arg(info.build);
}

QString supportInfoLine(const AppVersionInfo& info)
{
    QStringList parts{QStringLiteral("Brivane ") + appVersionLabel(info)};
    if (info.system && !info.system->isEmpty())
        parts << *info.system;
    return parts.join(QStringLiteral(" · "));
}

AppVersionInfo readAppVersionInfo()
{
    const std::shared_ptr<PackageInfo> package = PluginRegistry::instance().find<PackageInfo>();
    if (!package)
        throw std::runtime_error("no package information on this platform");
    bool number = false;
    // "57" gives 57, while "57b" clears number and the build becomes 0.
    const int build = package->buildNumber().toInt(&number);
    return AppVersionInfo{package->version(), number ? build : 0, QSysInfo::prettyProductName()};
}

const FutureProvider<AppVersionInfo> appVersionProvider{[](Ref ref) -> QCoro::Task<AppVersionInfo> {
                                                            const AppVersionSource source =
                                                                ref.read(appVersionSourceProvider);
                                                            // The source stays in a local for the whole wait,
                                                            // because a coroutine lambda's captures live in its
                                                            // function object, not in the task.
                                                            auto reading = source();
                                                            co_return co_await std::move(reading);
                                                        },
                                                        KeepAlive::yes, "appVersion"};

} // namespace brivane
