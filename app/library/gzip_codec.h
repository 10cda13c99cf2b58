#pragma once

// gzip of a byte string in memory, the stored form of notebook version snapshots: compression
// level 6, a 32 KiB window, memory level 8 and the default strategy, with the standard gzip
// header and trailer, so the same bytes always compress to the same output.
//
//   const QByteArray stored = gzipCompress(snapshotText);
//   const QByteArray text = gzipDecompress(stored); // throws GzipError on damaged data

#include <QByteArray>

#include <stdexcept>

namespace brivane {

class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws GzipError only when zlib cannot start or runs out of memory.
QByteArray gzipCompress(const QByteArray& bytes);
// The bytes of one gzip member; throws GzipError when the data is not gzip, is cut short,
// fails its checksum, has bytes after the trailer or would unpack to more than `limit` bytes
// (a few KB of stored data can claim gigabytes: it is refused before it is held). The default
// is far above any notebook's snapshot.
inline constexpr qsizetype kGzipDefaultLimit = qsizetype(256) * 1024 * 1024;
QByteArray gzipDecompress(const QByteArray& data, qsizetype limit = kGzipDefaultLimit);

} // namespace brivane
