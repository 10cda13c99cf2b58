/*
 * Turns POSIX file calls into operations that either finish or throw the errno together with the
 * path. FileDescriptor owns one descriptor, readFully and writeAll loop over short transfers, and
 * writeFileAtomically joins the helpers into one replacement of a whole file. Code that writes has
 * to call close(path) itself, because the destructor drops a close error.
 */
#include "app/backup/internal/posix_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace brivane::backup_internal {

void throwErrno(const char* what, const QString& path)
{
    // Saved first: building the message allocates and may change errno.
    const int error = errno;
    throw std::system_error(error, std::generic_category(), std::string(what) + " " + path.toStdString());
}

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileDescriptor::close(const QString& path)
{
    // Released before the call, so that the destructor cannot close the same number again when
    // this throws. EINTR is not retried, since Linux has freed the descriptor by then.
    const int fd = release();
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throwErrno("close", path);
}

FileDescriptor openFile(const QString& path, int flags, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwErrno("open", path);
    return FileDescriptor(fd);
}

std::size_t readFully(int fd, char* buffer, std::size_t n, const QString& path)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(fd, buffer + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("read", path);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void writeAll(int fd, const char* data, std::size_t n, const QString& path)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd, data + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throwErrno("write", path);
        }
        // A write may take only a part: with n = 10 and put = 4, the next call sends 6 bytes from
        // offset 4.
        done += static_cast<std::size_t>(put);
    }
}

void syncFile(int fd, const QString& path)
{
    if (::fsync(fd) != 0)
        throwErrno("fsync", path);
}

void syncFolder(const QString& folder)
{
    FileDescriptor fd = openFile(folder, O_RDONLY | O_DIRECTORY);
    syncFile(fd.get(), folder);
    fd.close(folder);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".tmp");
    try {
        FileDescriptor fd = openFile(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        writeAll(fd.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()), temporary);
        // Flushed before the rename, or a power cut could leave path naming a file whose bytes
        // never reached the disk.
        syncFile(fd.get(), temporary);
        fd.close(temporary);
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
            throwErrno("rename", temporary);
    } catch (...) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
    // Outside the try: the temporary name is gone by now, and an error here is thrown with the new
    // content already at path.
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace brivane::backup_internal
