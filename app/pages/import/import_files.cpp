#include "app/pages/import/import_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brivane {

namespace {

// The folder made absolute and clean, with links resolved when it exists.
QString resolvedFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

} // namespace

bool isInsideDirectory(const QString& path, const QString& directory)
{
    if (path.isEmpty() || directory.isEmpty())
        return false;
    const QString root = resolvedFolder(directory);
    const QFileInfo file(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The file's folder through its links; the file itself is judged by its own name, so a link
    // placed in the folder is removed as a link and never reaches what it points at.
    const QString folder = resolvedFolder(file.absolutePath());
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

void deleteAssetFiles(const QStringList& paths, const QString& temporaryDirectory)
{
    for (const QString& path : paths) {
        try {
            if (!isInsideDirectory(path, temporaryDirectory))
                continue;
            const QFileInfo info(path);
            if (info.exists() || info.isSymLink())
                QFile::remove(info.absoluteFilePath());
        } catch (...) {
        }
    }
}

} // namespace brivane
