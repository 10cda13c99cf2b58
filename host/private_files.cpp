/*
 * Removes group and other access from a folder tree, one entry at a time. The root is checked and
 * tightened first, then the walk hands each entry below it to the same function, which decides by
 * the entry's own type.
 */
#include "host/private_files.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace brivane {

namespace {

void tighten(const QString& path)
{
    struct stat info { };
    const QByteArray name = QFile::encodeName(path);
    // lstat() reports on a link itself, not its target, so links can be recognised and left alone.
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode))
        return;
    // Bits are only taken away: a file with 0644 becomes 0600, a folder with 0755 becomes 0700,
    // and a file with 0400 keeps 0400.
    const mode_t wanted = info.st_mode & (S_ISDIR(info.st_mode) ? 0700 : 0600);
    // Comparing all of 07777 means set-id and sticky bits go too: a folder with 02755 becomes
    // 0700. Entries already right are not touched.
    if ((info.st_mode & 07777) != wanted)
        ::chmod(name.constData(), wanted);
}

} // namespace

void tightenPrivateTree(const QString& folder, std::stop_token stop)
{
    struct stat info { };
    if (stop.stop_requested() || folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode))
        return;
    tighten(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (!stop.stop_requested() && it.hasNext())
        tighten(it.next());
}

} // namespace brivane
