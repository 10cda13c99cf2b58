#pragma once

// Small blocking file operations of the backup engine, on file descriptors so that every failure
// keeps its errno (a full disk must reach the student as "not enough space").

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace brivane::backup_internal {

// Throws std::system_error with the current errno, naming what failed and the path.
[[noreturn]] void throwErrno(const char* what, const QString& path);

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(other.release())
    {
    }
    ~FileDescriptor();

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and throws when the close reports a write error.
    void close(const QString& path);

private:
    int fd_ = -1;
};

// open(2) with O_CLOEXEC added; throws on failure.
FileDescriptor openFile(const QString& path, int flags, int mode = 0600);
// Reads until n bytes are in or the file ends; answers how many were read.
std::size_t readFully(int fd, char* buffer, std::size_t n, const QString& path);
void writeAll(int fd, const char* data, std::size_t n, const QString& path);
void syncFile(int fd, const QString& path);
// fsync of a folder, so that a rename or a new name in it survives a power cut.
void syncFolder(const QString& folder);
// Writes bytes to a temporary name beside path, flushes them to disk, renames over path and
// flushes the folder: readers see the old content or the new, never a part.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace brivane::backup_internal
