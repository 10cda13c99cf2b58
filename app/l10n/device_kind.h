#pragma once

// The kind of device the app runs on, which picks device-specific wording ("On your computer").
// Select messages take the member name ("computer") as their value.

#include <QSizeF>
#include <QString>

#include <optional>

class QWidget;

namespace brivane {

enum class DeviceKind { phone, tablet, computer };

// "phone", "tablet", "computer".
QString deviceKindMemberName(DeviceKind kind);
// The text form: "DeviceKind.phone", "DeviceKind.tablet", "DeviceKind.computer".
QString deviceKindText(DeviceKind kind);

// The rule of systems that are not desktops: tablet when the shorter side of the logical
// screen size is at least 600, phone when it is smaller or unknown.
DeviceKind deviceKindForScreen(std::optional<QSizeF> logicalScreenSize);

// Always computer here: this build runs on desktop systems only, whatever the window size.
DeviceKind currentDeviceKind(const QWidget* context);

// The member name of currentDeviceKind(context), as the select messages take it.
QString deviceKindName(const QWidget* context);

} // namespace brivane
