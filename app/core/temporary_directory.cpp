#include "app/core/temporary_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace brivane {

int removeTemporaryLeftovers(const QString& folder)
{
    // The names this app gives its temporary files; anything else there is not ours to judge.
    static const QRegularExpression ours(
        QStringLiteral("^(export-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.pdf|"
                       "import-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.aac)$"));
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.isFile() || !ours.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace brivane
