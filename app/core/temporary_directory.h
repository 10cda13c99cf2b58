#pragma once

// The platform's temporary directory, read through a provider so tests and other platforms can
// give their own. The operation throws when the platform gives none.

#include "platform/providers/provider.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <functional>
#include <stdexcept>

namespace brivane {

using TemporaryDirectory = std::function<QString()>;

inline const Provider<TemporaryDirectory> temporaryDirectoryProvider{
    [](Ref&) -> TemporaryDirectory {
        return [] {
            const QString path = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
            if (path.isEmpty() || !QDir().mkpath(path))
                throw std::runtime_error("No temporary directory");
            return path;
        };
    },
    KeepAlive::yes, "temporaryDirectory"};

} // namespace brivane
