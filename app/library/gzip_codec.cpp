/*
 * Packs and unpacks byte strings through zlib's streaming interface, growing the output by at most
 * 64 KiB a turn. Both directions run the same loop: hand zlib the next piece of input once the
 * last is used up, lengthen the output, let zlib write into the new tail, then cut off the part
 * left unfilled. The z_stream belongs to one call, so no state is shared between calls. zlib's own
 * memory is freed only by deflateEnd or inflateEnd, which is why they come before the throws that
 * follow a successful start.
 */
#include "app/library/gzip_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

namespace brivane {

namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper
constexpr int kMemoryLevel = 8;
constexpr qsizetype kChunk = 64 * 1024;

// zlib counts in uInt; larger inputs are fed in pieces.
uInt pieceOf(qsizetype remaining)
{
    // With a 32-bit uInt a piece is at most 2147483647 bytes, so the cast cannot truncate:
    // 5000000000 bytes go in as three pieces.
    return uInt(std::min<qsizetype>(remaining, std::numeric_limits<uInt>::max() / 2));
}

} // namespace

QByteArray gzipCompress(const QByteArray& bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GzipError("gzip: cannot start the compressor");
    QByteArray out;
    auto* input = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    qsizetype remaining = bytes.size();
    int status = Z_OK;
    do {
        if (stream.avail_in == 0 && remaining > 0) {
            stream.next_in = input + (bytes.size() - remaining);
            stream.avail_in = pieceOf(remaining);
            remaining -= stream.avail_in;
        }
        // Z_FINISH is passed from the moment the last piece is handed over and on every later
        // call, as zlib requires. Empty input starts with it and still gives a complete gzip
        // member.
        const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        const qsizetype before = out.size();
        out.resize(before + kChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(kChunk);
        status = deflate(&stream, flush);
        out.resize(out.size() - qsizetype(stream.avail_out));
        if (status == Z_STREAM_ERROR || status == Z_MEM_ERROR) {
            deflateEnd(&stream);
            throw GzipError("gzip: compression failed");
        }
    } while (status != Z_STREAM_END);
    deflateEnd(&stream);
    return out;
}

QByteArray gzipDecompress(const QByteArray& data, qsizetype limit)
{
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        throw GzipError("gzip: cannot start the decompressor");
    QByteArray out;
    auto* input = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    qsizetype remaining = data.size();
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (remaining == 0) {
                inflateEnd(&stream);
                throw GzipError("gzip: the data ends too early");
            }
            stream.next_in = input + (data.size() - remaining);
            stream.avail_in = pieceOf(remaining);
            remaining -= stream.avail_in;
        }
        const qsizetype before = out.size();
        // Without this check a stream that has filled limit + 1 bytes and not ended would get a
        // piece of 0 bytes and make no progress.
        if (before >= limit + 1) {
            inflateEnd(&stream);
            throw GzipError("gzip: the data unpacks to more than " + std::to_string(limit) + " bytes");
        }
        // One byte past the limit tells data of exactly `limit` bytes from more.
        const qsizetype piece = std::min<qsizetype>(kChunk, limit + 1 - before);
        out.resize(before + piece);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(piece);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
        // Z_BUF_ERROR only means that this call could make no progress; the next turn brings more
        // input or finds that there is none.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            inflateEnd(&stream);
            throw GzipError("gzip: the data is damaged");
        }
    }
    const bool trailing = stream.avail_in > 0 || remaining > 0;
    inflateEnd(&stream);
    if (out.size() > limit)
        throw GzipError("gzip: the data unpacks to more than " + std::to_string(limit) + " bytes");
    if (trailing)
        throw GzipError("gzip: unexpected bytes after the data");
    return out;
}

} // namespace brivane
