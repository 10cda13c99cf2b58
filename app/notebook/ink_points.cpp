#include "app/notebook/ink_points.h"

#include <QtEndian>

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace brivane {

namespace {

constexpr qsizetype kHeaderBytes = 5;
constexpr qsizetype kPointBytes = 16;

quint32 loadU32(const uchar* at)
{
    return qFromLittleEndian<quint32>(at);
}

[[maybe_unused]] float loadF32(const uchar* at)
{
    return std::bit_cast<float>(loadU32(at));
}

void storeU32(uchar* at, quint32 value)
{
    qToLittleEndian(value, at);
}

#if defined(__x86_64__) || defined(__i386__)
// Two points per step with 256-bit registers: a 32-byte load, two float-to-double widenings,
// the times moved into place zero-extended, one 32-byte store per point.
__attribute__((target("avx2"))) bool decodePointsAvx2(const uchar* source, InkPoint* target, qsizetype count,
                                                      qsizetype& done)
{
    const __m256i exponentMask =
        _mm256_setr_epi32(0x7f800000, 0x7f800000, 0x7f800000, 0, 0x7f800000, 0x7f800000, 0x7f800000, 0);
    const __m256i allOnes = _mm256_setr_epi32(0x7f800000, 0x7f800000, 0x7f800000, 1, 0x7f800000, 0x7f800000, 0x7f800000,
                                              1); // never matches a time
    __m256i special = _mm256_setzero_si256();
    auto* out = reinterpret_cast<double*>(target);
    qsizetype i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * kPointBytes));
        const __m256 values = _mm256_castsi256_ps(raw);
        const __m256d first = _mm256_cvtps_pd(_mm256_castps256_ps128(values));
        const __m256d second = _mm256_cvtps_pd(_mm256_extractf128_ps(values, 1));
        const __m256i times = _mm256_srli_epi64(raw, 32);                // 64-bit lane 1: time 0, lane 3: time 1
        const __m256i firstTime = _mm256_permute4x64_epi64(times, 0x40); // lane 1 into lane 3
        _mm256_storeu_pd(out + 4 * i, _mm256_blend_pd(first, _mm256_castsi256_pd(firstTime), 0x8));
        _mm256_storeu_pd(out + 4 * i + 4, _mm256_blend_pd(second, _mm256_castsi256_pd(times), 0x8));
        special = _mm256_or_si256(special, _mm256_cmpeq_epi32(_mm256_and_si256(raw, exponentMask), allOnes));
    }
    done = i;
    return _mm256_movemask_epi8(special) == 0;
}

bool hasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// Decodes `count` points (the caller has checked that the bytes hold them) and answers whether
// every x, y and pressure is finite, in one pass over the bytes.
bool decodePoints(const uchar* source, InkPoint* target, qsizetype count)
{
    bool finite = true;
    qsizetype i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2())
        finite = decodePointsAvx2(source, target, count, i);
#endif
#if defined(__SSE2__)
    // One 16-byte load per point: x and y widen with one conversion, pressure with another, and
    // the time moves over zero-extended; two 16-byte stores fill the InkPoint.
    static_assert(sizeof(InkPoint) == 32 && offsetof(InkPoint, pressure) == 16 && offsetof(InkPoint, timeMs) == 24);
    const __m128i exponentMask = _mm_setr_epi32(0x7f800000, 0x7f800000, 0x7f800000, 0);
    const __m128i allOnes = _mm_setr_epi32(0x7f800000, 0x7f800000, 0x7f800000, 1); // never matches the time
    __m128i special = _mm_setzero_si128();
    auto* out = reinterpret_cast<double*>(target);
    for (; i < count; ++i) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * kPointBytes));
        const __m128 values = _mm_castsi128_ps(raw);
        _mm_storeu_pd(out + 4 * i, _mm_cvtps_pd(values));
        const __m128d pressure = _mm_cvtps_pd(_mm_movehl_ps(values, values));
        const __m128i time = _mm_srli_si128(raw, 12);
        _mm_storeu_pd(out + 4 * i + 2, _mm_unpacklo_pd(pressure, _mm_castsi128_pd(time)));
        special = _mm_or_si128(special, _mm_cmpeq_epi32(_mm_and_si128(raw, exponentMask), allOnes));
    }
    return finite && _mm_movemask_epi8(special) == 0;
#else
    for (; i < count; ++i) {
        const uchar* p = source + i * kPointBytes;
        for (int field = 0; field < 3; ++field)
            finite &= (loadU32(p + 4 * field) & 0x7f800000u) != 0x7f800000u;
        target[i] = InkPoint{loadF32(p), loadF32(p + 4), loadF32(p + 8), qint64(loadU32(p + 12))};
    }
    return finite;
#endif
}

// The number of points of a blob in the format; throws for one that is not.
qsizetype checkedCount(QByteArrayView blob)
{
    if (blob.isEmpty())
        throw InkFormatException(QStringLiteral("Truncated ink data"));
    const uchar version = uchar(blob[0]);
    if (version != 1)
        throw InkFormatException(QStringLiteral("Unsupported ink format version %1").arg(int(version)));
    if (blob.size() < kHeaderBytes)
        throw InkFormatException(QStringLiteral("Truncated ink data"));
    // 64-bit: 16 * (2^32 - 1) + 5 cannot wrap, so a crafted count (2^28 with 5 bytes) can never
    // match a short blob, and the count is bounded by the bytes present before any allocation.
    const quint64 count = loadU32(reinterpret_cast<const uchar*>(blob.data()) + 1);
    if (quint64(blob.size()) != quint64(kHeaderBytes) + quint64(kPointBytes) * count)
        throw InkFormatException(QStringLiteral("Truncated ink data"));
    return qsizetype(count);
}

} // namespace

InkPoints::InkPoints(std::span<const InkPoint> points)
{
    InkPoint* storage = nullptr;
    *this = allocate(qsizetype(points.size()), storage);
    if (!points.empty())
        std::memcpy(storage, points.data(), points.size() * sizeof(InkPoint));
}

InkPoints InkPoints::allocate(qsizetype count, InkPoint*& storage)
{
    InkPoints points;
    if (count == 0) {
        storage = nullptr;
        return points;
    }
    // One allocation, default-initialised: the points are not zeroed first.
    std::shared_ptr<InkPoint[]> data = std::make_shared_for_overwrite<InkPoint[]>(size_t(count));
    storage = data.get();
    points.data_ = std::move(data);
    points.size_ = count;
    return points;
}

bool InkPoints::operator==(const InkPoints& other) const
{
    if (size_ != other.size_)
        return false;
    for (qsizetype i = 0; i < size_; ++i) {
        if (!(data_[i] == other.data_[i]))
            return false;
    }
    return true;
}

QByteArray encodeInkPoints(std::span<const InkPoint> points)
{
    if (points.size() > std::numeric_limits<quint32>::max())
        throw std::length_error("an ink stroke holds at most 2^32 - 1 points");
    const qsizetype count = qsizetype(points.size());
    QByteArray blob(kHeaderBytes + kPointBytes * count, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(blob.data());
    out[0] = 1;
    storeU32(out + 1, quint32(count));
    uchar* p = out + kHeaderBytes;
    for (const InkPoint& point : points) {
        storeU32(p, std::bit_cast<quint32>(float(point.x)));
        storeU32(p + 4, std::bit_cast<quint32>(float(point.y)));
        storeU32(p + 8, std::bit_cast<quint32>(float(point.pressure)));
        storeU32(p + 12, quint32(quint64(point.timeMs))); // the low 32 bits
        p += kPointBytes;
    }
    return blob;
}

InkPoints decodeInkPoints(QByteArrayView blob)
{
    const qsizetype count = checkedCount(blob);
    InkPoint* storage = nullptr;
    InkPoints points = InkPoints::allocate(count, storage);
    decodePoints(reinterpret_cast<const uchar*>(blob.data()) + kHeaderBytes, storage, count);
    return points;
}

std::optional<InkPoints> decodeInkPointsOrNull(QByteArrayView blob)
{
    if (blob.size() < kHeaderBytes)
        return std::nullopt;
    qsizetype count = 0;
    try {
        count = checkedCount(blob);
    } catch (const InkFormatException&) {
        return std::nullopt;
    }
    InkPoint* storage = nullptr;
    InkPoints points = InkPoints::allocate(count, storage);
    if (!decodePoints(reinterpret_cast<const uchar*>(blob.data()) + kHeaderBytes, storage, count))
        return std::nullopt;
    return points;
}

} // namespace brivane
