#pragma once

// The temporary directory the app's own files go to (exports being written, converted documents,
// downsized photos): a folder of the app's with mode 0700, so half-written notes are never
// readable by other users of the machine as they would be in the shared /tmp. Read through a
// provider so tests can give their own; the operation throws when the platform gives none.

#include "app/core/app_database.h"
#include "platform/providers/provider.h"

#include <QString>

#include <functional>

namespace brivane {

using TemporaryDirectory = std::function<QString()>;

inline const Provider<TemporaryDirectory> temporaryDirectoryProvider{
    [](Ref&) -> TemporaryDirectory { return [] { return appTemporaryDirectory(); }; }, KeepAlive::yes,
    "temporaryDirectory"};

} // namespace brivane
