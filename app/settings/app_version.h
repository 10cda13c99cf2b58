#pragma once

// Which version of the app runs, for the settings page's version line and the problem report.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brivane {

struct AppVersionInfo {
    QString version;
    int build = 0;
    std::optional<QString> system; // the operating system ("macOS 14.5"), when known
    bool operator==(const AppVersionInfo&) const = default;
};

// "1.4.2 (57)".
QString appVersionLabel(const AppVersionInfo& info);
// "Brivane 1.4.2 (57) · macOS 14.5": the product, the label and the system when known.
QString supportInfoLine(const AppVersionInfo& info);

// The platform's package information: its version, its build number read as a whole number
// (0 when it is not one) and the system's name. Throws when the platform has no package
// information.
AppVersionInfo readAppVersionInfo();

using AppVersionSource = std::function<QCoro::Task<AppVersionInfo>()>;
// Start-up supplies the platform source; without it the version is "dev", build 0.
inline const Provider<AppVersionSource> appVersionSourceProvider{
    [](Ref&) -> AppVersionSource {
        return []() -> QCoro::Task<AppVersionInfo> { co_return AppVersionInfo{QStringLiteral("dev"), 0, {}}; };
    },
    KeepAlive::yes, "appVersionSource"};

extern const FutureProvider<AppVersionInfo> appVersionProvider;

} // namespace brivane
