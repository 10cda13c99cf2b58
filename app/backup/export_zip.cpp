/*
 * Packs the regular files below a folder into a new zip archive, on a worker when called through
 * the coroutine. The files are listed first, then added to the archive as open streams, and their
 * content is read only when the archive is closed. Any failure on the way discards the archive,
 * removes the output file and passes the exception on.
 */
#include "app/backup/export_zip.h"

#include "app/backup/internal/posix_file.h"
#include "app/backup/internal/worker.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane {
namespace {

// Regular files below folder, relative to it, sorted; links and anything else are left out,
// and a linked folder is never entered.
void collectFiles(const QString& folder, const QString& relative, QStringList& files)
{
    const QString here = relative.isEmpty() ? folder : folder + u'/' + relative;
    QStringList names = QDir(here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A fixed order by code unit, so the same tree gives the same entry order.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const QString path = here + u'/' + name;
        struct stat info { };
        // lstat describes a link itself, so a link is neither a directory nor a regular file below
        // and drops out. Folders add no entry of their own, so an empty one leaves no trace.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            backup_internal::throwErrno("lstat", path);
        const QString child = relative.isEmpty() ? name : relative + u'/' + name;
        if (S_ISDIR(info.st_mode))
            collectFiles(folder, child, files);
        else if (S_ISREG(info.st_mode))
            files.append(child);
    }
}

bool deflated(const QString& name)
{
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive);
}

[[noreturn]] void throwZip(zip_t* zip, const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + zip_strerror(zip));
}

} // namespace

void writeExportZip(const QString& folder, const QString& zipPath)
{
    QStringList files;
    collectFiles(folder, QString(), files);
    // Entries are placed under the folder's own name: "sub/a.txt" in "/tmp/export" becomes
    // "export/sub/a.txt".
    const QString top = QDir(folder).dirName();
    // ZIP_EXCL makes zip_open fail on an existing file, so an old archive has to go first.
    QFile::remove(zipPath);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, error);
        const std::string text = zip_error_strerror(&failure);
        zip_error_fini(&failure);
        throw std::runtime_error("zip_open: " + text);
    }
    try {
        for (const QString& relative : files) {
            const QString path = folder + u'/' + relative;
            // Opened without following a link put there after the listing.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                backup_internal::throwErrno("open", path);
            FILE* stream = ::fdopen(fd, "rb");
            if (!stream) {
                ::close(fd);
                backup_internal::throwErrno("fdopen", path);
            }
            // From here the source owns the stream, which owns the descriptor; only if this call
            // fails must the stream be closed by hand. Offset 0 and length -1 mean the whole file.
            zip_source_t* source = zip_source_filep(zip, stream, 0, -1);
            if (!source) {
                std::fclose(stream);
                throwZip(zip, "zip_source_filep");
            }
            const QByteArray name = (top + u'/' + relative).toUtf8();
            const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // The archive takes over the source only when adding succeeds, so on failure it is
                // freed here. After success it must not be.
                zip_source_free(source);
                throwZip(zip, "zip_file_add");
            }
            const auto entry = static_cast<zip_uint64_t>(index);
            // The upper 16 bits hold the Unix mode: octal 100644 is 0x81A4, stored as 0x81A40000.
            // Each file thus unpacks as a plain 0644 file, whatever its mode was.
            if (zip_set_file_compression(zip, entry, deflated(relative) ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
                zip_file_set_external_attributes(zip, entry, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0644u) << 16) != 0)
                throwZip(zip, "zip entry");
        }
        // libzip reads the sources and writes the archive here, so read errors and a full disk
        // show up at this point. On failure the handle stays valid, which the discard below relies
        // on.
        if (zip_close(zip) != 0)
            throwZip(zip, "zip_close");
    } catch (...) {
        zip_discard(zip);
        QFile::remove(zipPath);
        throw;
    }
}

QCoro::Task<> zipExportFolder(QString folder, QString zipPath)
{
    // Captures copies, so the worker does not depend on the strings in this coroutine's frame.
    auto zipping = backup_internal::runOnWorker([folder, zipPath] { writeExportZip(folder, zipPath); });
    co_await std::move(zipping);
}

} // namespace brivane
