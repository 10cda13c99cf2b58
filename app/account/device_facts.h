#pragma once

// What account requests say about this computer and its user: the device name shown in the
// account's device list, and the language of the server's e-mails.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brivane {

inline constexpr const char* kAccountPlatform = "linux";

// Control characters become spaces, white space runs become one space, the ends are trimmed and
// the result is cut to 40 code points; nothing when it ends up empty.
std::optional<QString> sanitizeDeviceName(const QString& raw);

// The DMI maker and model ("LENOVO 20XW") read from `dmiFolder`, unless unreadable or a
// placeholder; else the host name.
std::optional<QString> readDeviceName(const QString& dmiFolder = QStringLiteral("/sys/class/dmi/id"));

using DeviceNameGetter = std::function<QCoro::Task<std::optional<QString>>()>;
inline const Provider<DeviceNameGetter> deviceNameGetterProvider{
    [](Ref&) -> DeviceNameGetter {
        return []() -> QCoro::Task<std::optional<QString>> { co_return readDeviceName(); };
    },
    KeepAlive::yes, "deviceNameGetter"};

// The language code of the app's locale ("pt_BR" -> "pt"), with retired codes replaced by the
// current ones ("iw" -> "he").
QString accountLanguage(const QString& appLocale);

} // namespace brivane
