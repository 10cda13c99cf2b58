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

// Deletes what an earlier run left in `folder` when it was stopped half-way (a PDF export is
// written as "export-<uuid>.pdf" and renamed away only when complete; an audio import converts
// into "import-<uuid>.aac", removed when the import ends): plain files directly in
// the folder whose names are ours, nothing else. Answers how many went. Run once at start,
// before anything of this run writes there.
int removeTemporaryLeftovers(const QString& folder);

inline const Provider<TemporaryDirectory> temporaryDirectoryProvider{
    [](Ref&) -> TemporaryDirectory { return [] { return appTemporaryDirectory(); }; }, KeepAlive::yes,
    "temporaryDirectory"};

} // namespace brivane
