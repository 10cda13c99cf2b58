#include "app/l10n/device_kind.h"

#include <algorithm>

namespace brivane {

QString deviceKindMemberName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::phone:
        return QStringLiteral("phone");
    case DeviceKind::tablet:
        return QStringLiteral("tablet");
    case DeviceKind::computer:
        return QStringLiteral("computer");
    }
    return QStringLiteral("phone");
}

QString deviceKindText(DeviceKind kind)
{
    return QStringLiteral("DeviceKind.") + deviceKindMemberName(kind);
}

DeviceKind deviceKindForScreen(std::optional<QSizeF> logicalScreenSize)
{
    if (!logicalScreenSize)
        return DeviceKind::phone;
    const qreal shorter = std::min(logicalScreenSize->width(), logicalScreenSize->height());
    return shorter >= 600 ? DeviceKind::tablet : DeviceKind::phone;
}

DeviceKind currentDeviceKind(const QWidget* /*context*/)
{
    // Desktop operating systems take the first branch of the rule; the screen size only
    // matters on phones and tablets (deviceKindForScreen).
    return DeviceKind::computer;
}

QString deviceKindName(const QWidget* context)
{
    return deviceKindMemberName(currentDeviceKind(context));
}

} // namespace brivane
