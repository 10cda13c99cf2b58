/*
 * Decides from the resolved program path, the package owner and what can be written on disk, and
 * answers nothing at the first condition that fails.
 */
#include "app/updates/package_kind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brivane {

bool folderAcceptsWrites(const QString& folder, qint64 processId)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".brivane-aggiornamento-%1").arg(processId));
    QFile file(probe);
    // NewOnly: never truncate or follow something already there under that name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    return QFile::remove(probe);
}

std::optional<UpdatePackageKind> chooseLinuxPackageKind(const PackageKindProbe& probe)
{
    if (probe.executablePath.isEmpty())
        return std::nullopt;
    // This path never falls through to the archive check, so an archive marker beside the packaged
    // program changes nothing.
    if (probe.executablePath == QLatin1String(kDebProgramPath)) {
        if (probe.packageOwns && probe.packageOwns(probe.executablePath, QString::fromLatin1(kDebPackageName)) &&
            QFileInfo(probe.pkexecPath).isExecutable())
            return UpdatePackageKind::linuxDeb;
        return std::nullopt;
    }
    const QFileInfo program(probe.executablePath);
    const QDir folder = program.absoluteDir();
    const QFileInfo marker(folder.filePath(QLatin1String(kArchiveMarkerName)));
    if (!marker.isFile() || marker.isSymLink())
        return std::nullopt;
    QDir parent = folder;
    // The parent is probed because the swap renames the program's folder within it: for
    // /home/u/apps/brivane/Brivane the probe file goes into /home/u/apps.
    if (!parent.cdUp() || !folderAcceptsWrites(parent.path(), probe.processId))
        return std::nullopt;
    return UpdatePackageKind::linuxArchive;
}

} // namespace brivane
