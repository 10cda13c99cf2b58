// The ink point blob and the ink enumerations. Blobs come from backups and from other members of
// shared notebooks, so the malformed cases matter as much as the round trip: a crafted count
// must never pass the length check nor allocate for points that are not there.

#include "app/notebook/ink_enums.h"
#include "app/notebook/ink_points.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {
// The largest single allocation of the running test, to show what a decode asked for.
std::atomic<std::size_t> largestAllocation{0};

// Keeps the largest request, not the sum, so many small allocations by the test framework do not
// hide or imitate one huge request. The size is recorded before malloc is tried, so a request that
// fails counts too.
void* trackedAllocation(std::size_t size)
{
    std::size_t seen = largestAllocation.load();
    // A failed exchange reloads seen with the current maximum. The loop therefore ends either when
    // this size is stored or when another thread has recorded one at least as large.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) { }
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Replaces the allocator for the whole test program. Memory from here is freed by the deletes
// below, so new and delete must stay on malloc and free together.
void* operator new(std::size_t size)
{
    return trackedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return trackedAllocation(size);
}
// The standard library also allocates through the nothrow forms (std::stable_sort's buffer);
// they must come from the same allocator as the deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Reports failure as null, as the nothrow form must, and bypasses the tracker: these requests
    // never show up in largestAllocation.
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
// Called when a constructor throws inside a nothrow new expression; ordinary deletes do not come
// this way.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The compiler may choose the sized forms when it knows the size. free does not need it, so the
// argument is ignored.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace brivane {
namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A header with `count` and then `payload` bytes of zeros.
QByteArray blobWithCount(quint32 count, qsizetype payload, int version = 1)
{
    // Five header bytes: one for the version and four for the count. Zeroed points hold finite
    // values, so such a blob decodes whenever its count and version fit.
    QByteArray blob(5 + payload, '\0');
    blob[0] = char(version);
    std::memcpy(blob.data() + 1, &count, 4); // the test host is little-endian, like the format
    return blob;
}

// Turns the outcome into text, so that a blob accepted by mistake fails the comparison as
// "decoded". Other exception types are not caught and fail the test by themselves.
QString strictFailure(const QByteArray& blob)
{
    try {
        decodeInkPoints(blob);
    } catch (const InkFormatException& e) {
        return e.message();
    }
    return QStringLiteral("decoded");
}

TEST(InkPointBlob, RoundTripsThroughSinglePrecision)
{
    const InkPoints points{{10.1, 20.2, 0.3, 1500}, {-1.0, 842.0, 1.0, 0}};
    const QByteArray blob = encodeInkPoints(points);
    // A point takes 16 bytes, three 4-byte floats and a 4-byte time, so two points make 5 + 32 =
    // 37 bytes.
    ASSERT_EQ(blob.size(), 5 + 2 * 16);
    EXPECT_EQ(blob.left(5), bytes({1, 2, 0, 0, 0}));
    const InkPoints back = decodeInkPoints(blob);
    ASSERT_EQ(back.size(), 2);
    // 10.1 has no exact float form, so the value read back is the float widened to double, not
    // 10.1 itself. The second point holds only numbers a float represents exactly, which is why it
    // can be compared whole.
    EXPECT_EQ(back[0].x, double(10.1f));
    EXPECT_EQ(back[0].y, double(20.2f));
    EXPECT_EQ(back[0].pressure, double(0.3f));
    EXPECT_EQ(back[0].timeMs, 1500);
    EXPECT_EQ(back[1], (InkPoint{-1.0, 842.0, 1.0, 0}));
    // The precision is lost once, in the first encoding; encoding the decoded points again must
    // give identical bytes.
    EXPECT_EQ(encodeInkPoints(back), blob);
}

TEST(InkPointBlob, LaysOutPointsLittleEndian)
{
    // The time has four different bytes, so any wrong byte order shows up in the last row.
    const QByteArray blob = encodeInkPoints(InkPoints{{1.0, -2.0, 0.5, 0x01020304}});
    EXPECT_EQ(blob, bytes({1,    1,    0,    0,    0, //
                           0x00, 0x00, 0x80, 0x3f,    // 1.0f
                           0x00, 0x00, 0x00, 0xc0,    // -2.0f
                           0x00, 0x00, 0x00, 0x3f,    // 0.5f
                           0x04, 0x03, 0x02, 0x01})); // the time
}

TEST(InkPointBlob, KeepsTheLow32BitsOfTheTimeAndReadsThemUnsigned)
{
    // 2^32 + 5 loses its high part and comes back as 5. The second time has all 32 bits set and
    // would read as -1 if it were taken as signed.
    const QByteArray blob = encodeInkPoints(InkPoints{{0, 0, 0, (qint64(1) << 32) + 5}, {0, 0, 0, 0xffffffffll}});
    const InkPoints back = decodeInkPoints(blob);
    EXPECT_EQ(back[0].timeMs, 5);
    EXPECT_EQ(back[1].timeMs, 4294967295ll);
}

TEST(InkPointBlob, AnEmptyStrokeIsFiveBytes)
{
    EXPECT_EQ(encodeInkPoints(InkPoints{}), bytes({1, 0, 0, 0, 0}));
    EXPECT_TRUE(decodeInkPoints(bytes({1, 0, 0, 0, 0})).isEmpty());
    // An empty stroke is a valid result: the optional holds an empty list, which callers must be
    // able to tell from the nullopt of a refused blob.
    ASSERT_TRUE(decodeInkPointsOrNull(bytes({1, 0, 0, 0, 0})).has_value());
}

TEST(InkPointBlob, TheStrictReaderRefusesEveryOtherLengthAndVersion)
{
    const QByteArray onePoint = blobWithCount(1, 16);
    ASSERT_EQ(onePoint.size(), 21);
    EXPECT_EQ(decodeInkPoints(onePoint).size(), 1);

    struct Case {
        const char* name;
        QByteArray blob;
        const char* message;
    };
    // The version is judged before the length: {0, 1} is too short as well, yet it is reported as
    // version 0. An empty blob has no version byte to judge and counts as truncated.
    const std::vector<Case> cases{
        {"one extra byte", onePoint + '\0', "Truncated ink data"},
        {"one byte short", onePoint.chopped(1), "Truncated ink data"},
        {"version 2", blobWithCount(1, 16, 2), "Unsupported ink format version 2"},
        {"version 0, short", bytes({0, 1}), "Unsupported ink format version 0"},
        {"version 255", bytes({255, 0, 0, 0, 0}), "Unsupported ink format version 255"},
        {"short header", bytes({1, 0, 0}), "Truncated ink data"},
        {"empty", QByteArray(), "Truncated ink data"},
        // 16 * 2^28 wraps to 0 in 32 bits: the crafted count would match a 5-byte blob there.
        {"count 2^28 in 5 bytes", blobWithCount(quint32(1) << 28, 0), "Truncated ink data"},
        {"count 2^32 - 1 in 5 bytes", blobWithCount(0xffffffffu, 0), "Truncated ink data"},
        {"count 2 with one point", blobWithCount(2, 16), "Truncated ink data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strictFailure(c.blob), QLatin1String(c.message)) << c.name;
}

TEST(InkPointBlob, ACraftedCountAllocatesNothingForMissingPoints)
{
    // In 32-bit arithmetic 0x10000001 * 16 wraps to 16, exactly the payload given here, so a
    // length check done in 32 bits would accept it. 2^28 wraps to 0 instead.
    for (const quint32 count : {quint32(1) << 28, quint32(0x10000001), 0xffffffffu}) {
        const QByteArray blob = blobWithCount(count, 16); // room for one point only
        // Reset after the blob is built, so that its own allocation is not measured.
        largestAllocation = 0;
        EXPECT_THROW(decodeInkPoints(blob), InkFormatException);
        EXPECT_FALSE(decodeInkPointsOrNull(blob).has_value());
        // 64 KiB leaves room for the exceptions and the test framework, while a buffer for even
        // the smallest of these counts would take gigabytes.
        EXPECT_LT(largestAllocation.load(), std::size_t(1) << 16) << count;
    }
    // The tracker sees what a real decode allocates.
    largestAllocation = 0;
    EXPECT_EQ(decodeInkPoints(blobWithCount(4096, 4096 * 16)).size(), 4096);
    EXPECT_GE(largestAllocation.load(), 4096 * sizeof(InkPoint));
}

TEST(InkPointBlob, TheSafeReaderGivesNothingForWhatLoadingDrops)
{
    // The tested values go in the second point, behind a good one, so a reader that checked just
    // the first point would fail here.
    const auto withPoint = [](float x, float y, float pressure) {
        return encodeInkPoints(InkPoints{{1, 1, 0.5, 0}, {x, y, pressure, 8}});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(decodeInkPointsOrNull(bytes({1, 0, 0, 0})).has_value()); // 4 bytes
    EXPECT_FALSE(decodeInkPointsOrNull(blobWithCount(1, 16, 2)).has_value());
    EXPECT_FALSE(decodeInkPointsOrNull(blobWithCount(1, 17)).has_value());
    EXPECT_FALSE(decodeInkPointsOrNull(withPoint(1, 1, nan)).has_value());
    EXPECT_FALSE(decodeInkPointsOrNull(withPoint(inf, 1, 0.5)).has_value());
    EXPECT_FALSE(decodeInkPointsOrNull(withPoint(1, -inf, 0.5)).has_value());
    // The largest float and negative zero are finite and therefore kept: size alone is no reason
    // to drop a stroke.
    const auto fine = decodeInkPointsOrNull(withPoint(std::numeric_limits<float>::max(), -0.0f, 0));
    ASSERT_TRUE(fine.has_value());
    EXPECT_EQ(fine->size(), 2);
    EXPECT_EQ((*fine)[1].x, double(std::numeric_limits<float>::max()));
}

TEST(InkPoints, CopiesShareOneUnmodifiableList)
{
    const InkPoints a{{1, 2, 3, 4}};
    const InkPoints b = a;
    // Equal data pointers show that a copy shares the storage. The lists compared below live in
    // separate storage and are compared by content, down to the time.
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a, (InkPoints{{1, 2, 3, 4}}));
    EXPECT_NE(a, (InkPoints{{1, 2, 3, 5}}));
    EXPECT_NE(a, InkPoints{});
}

TEST(InkEnumerations, StoreMemberNamesAndFallBackForUnknownNames)
{
    EXPECT_EQ(enumName(inkToolNames, InkTool::highlighter), "highlighter");
    EXPECT_EQ(enumFromName(inkToolNames, u"lasso"), InkTool::lasso);
    // enumFromName answers each family's own fallback for an unknown name, here pen, while
    // enumMember further down answers nullopt and leaves the choice to the caller.
    EXPECT_EQ(enumFromName(inkToolNames, u"brush"), InkTool::pen);
    EXPECT_EQ(enumFromName(inkPenTypeNames, u"quill"), InkPenType::fountain);
    EXPECT_EQ(enumFromName(inkPenTypeNames, u"marker"), InkPenType::marker);
    EXPECT_EQ(enumFromName(inkLineStyleNames, u"wavy"), InkLineStyle::solid);
    EXPECT_EQ(enumFromName(inkLineStyleNames, u"dotted"), InkLineStyle::dotted);
    EXPECT_EQ(enumFromName(inkTextFontNames, u"comic"), InkTextFont::sans);
    EXPECT_EQ(enumName(inkTextFontNames, InkTextFont::handwriting), "handwriting");
    EXPECT_EQ(enumMember(inkToolNames, u"Pen"), std::nullopt); // names are case-sensitive
    // Declaration order is member order.
    EXPECT_EQ(int(InkTool::hand), 5);
    // Inserting or moving a member ahead of this one changes its number and fails here.
    EXPECT_EQ(int(InkTextFont::title), 5);
}

} // namespace
} // namespace brivane
