#pragma once

// Whether this installation can replace itself, and how. A system package only when the program
// is the package's own (/opt/brivane/brivane, owned by the package "brivane") and pkexec can ask
// for the password; an unpacked archive only when its folder carries the archive's marker and
// the folder beside it can be written (the swap leaves the old copy there). Anything else gets
// the website's download instead. Windows and macOS packages are never chosen here.

#include "app/updates/update_manifest.h"

#include <QString>

#include <functional>
#include <optional>

namespace brivane {

inline constexpr char kDebProgramPath[] = "/opt/brivane/brivane";
inline constexpr char kDebPackageName[] = "brivane";
// The file an archive build carries in its folder, beside the program.
inline constexpr char kArchiveMarkerName[] = ".brivane-archive";

struct PackageKindProbe {
    QString executablePath; // resolved
    QString pkexecPath;     // absolute
    // Whether dpkg lists the path under the package name.
    std::function<bool(const QString& path, const QString& package)> packageOwns;
    qint64 processId = 0;
};

std::optional<UpdatePackageKind> chooseLinuxPackageKind(const PackageKindProbe& probe);

// Writes and removes an empty probe file in `folder`; false on any file-system error.
bool folderAcceptsWrites(const QString& folder, qint64 processId);

} // namespace brivane
