#pragma once

// The ink point blob: how a stroke's points are stored in strokes.points, in backups, version
// snapshots and shared-notebook changes (Base64 in row JSON). Little-endian throughout:
//
//   byte 0        format version, always 1
//   bytes 1..4    n, the number of points, unsigned 32-bit
//   16 per point  x, y, pressure as 32-bit floats, then the time in ms as unsigned 32-bit
//
// and exactly 5 + 16 n bytes long. Blobs arrive from other devices and other people, so the
// readers trust nothing in them: the length is checked in 64-bit arithmetic against the count
// before anything is allocated, and a count the bytes cannot hold is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace brivane {

// One sampled pen position: page coordinates in points, pressure nominally 0..1, and the
// milliseconds since the stroke began. Plain data: `InkPoint{}` is all zeros. Aligned to 16 so
// that the decoder's 16-byte stores never straddle a cache line.
struct alignas(16) InkPoint {
    double x;
    double y;
    double pressure;
    qint64 timeMs;

    bool operator==(const InkPoint& other) const = default;
};
static_assert(std::is_trivially_default_constructible_v<InkPoint>);

// A blob that is not in the format: "Unsupported ink format version N" or "Truncated ink data".
class InkFormatException : public std::runtime_error {
public:
    explicit InkFormatException(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An unmodifiable list of points; copies share the same storage.
class InkPoints {
public:
    InkPoints() = default;
    InkPoints(std::initializer_list<InkPoint> points)
        : InkPoints(std::span<const InkPoint>(points.begin(), points.size()))
    {
    }
    explicit InkPoints(std::span<const InkPoint> points);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const InkPoint& operator[](qsizetype index) const { return data_[index]; }
    const InkPoint* data() const { return data_.get(); }
    const InkPoint* begin() const { return data_.get(); }
    const InkPoint* end() const { return data_.get() + size_; }
    operator std::span<const InkPoint>() const { return {data_.get(), size_t(size_)}; }

    bool operator==(const InkPoints& other) const;

private:
    friend InkPoints decodeInkPoints(QByteArrayView blob);
    friend std::optional<InkPoints> decodeInkPointsOrNull(QByteArrayView blob);
    // Storage for `count` points left uninitialised: the decoder overwrites every one.
    static InkPoints allocate(qsizetype count, InkPoint*& storage);

    std::shared_ptr<const InkPoint[]> data_;
    qsizetype size_ = 0;
};

// The blob of `points`, in list order: x, y and pressure rounded to single precision, the low
// 32 bits of the time. Throws std::length_error beyond 2^32 - 1 points.
QByteArray encodeInkPoints(std::span<const InkPoint> points);

// The strict reader: throws InkFormatException "Unsupported ink format version " + the version
// byte, or "Truncated ink data" for any length other than 5 + 16 n (an empty blob included).
InkPoints decodeInkPoints(QByteArrayView blob);

// The reader that loading uses: none for a blob shorter than 5 bytes, for one the strict reader
// refuses, and for one with an x, y or pressure that is infinite or NaN. Other errors pass.
std::optional<InkPoints> decodeInkPointsOrNull(QByteArrayView blob);

} // namespace brivane
