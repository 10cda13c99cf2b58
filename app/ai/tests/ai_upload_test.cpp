// Files picked for the AI service: sniffing by the first bytes, the MIME table, and the JPEG a
// photo becomes (size, orientation, transparency, metadata) on a worker thread.

#include "app/ai/ai_upload.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <stdexcept>

using namespace brivane;
using brivane::testing::await;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    // The buffer writes straight into bytes, so the array is filled by the time save returns; no
    // file on disk is involved.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Decodes without applying any orientation, so the test sees the pixels as they were written.
QImage decodedAsStored(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    return reader.read();
}

// A JPEG with an APP1 EXIF block right after the start marker whose only tag is the orientation.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    // Big-endian header with the first directory at 8; one entry: orientation, SHORT, one value;
    // no next directory.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                                "0001"
                                                "011200030000000100000000"
                                                "00000000");
    // The 26 bytes are an 8-byte header, a 2-byte count, a 12-byte entry and a 4-byte end. The
    // entry starts at offset 10 with tag, type and count, so its value field starts at 18. A SHORT
    // sits in the first two bytes of that field, high byte first: orientation 6 gives 00 06 at 18
    // and 19.
    QByteArray entry = tiff;
    entry[18] = char(orientation >> 8);
    entry[19] = char(orientation & 0xff);
    // The explicit size of 6 keeps the two zero bytes, which would otherwise end the string.
    QByteArray payload = QByteArray("Exif\0\0", 6) + entry;
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written
    // as 00 22.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The first two bytes are the start-of-image marker, which has to stay in front; the rest of
    // the file follows the new segment unchanged.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// JPEG is lossy, so colours are compared per channel with a tolerance: a difference of 23 passes,
// 24 fails. Alpha is not looked at.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 24 && std::abs(actual.green() - expected.green()) < 24 &&
        std::abs(actual.blue() - expected.blue()) < 24;
}

TEST(AiUpload, SniffsHeifAndPdfByTheirFirstBytes)
{
    struct Case {
        QByteArray bytes;
        bool heif;
        bool pdf;
    };
    // A box size of 24 in big-endian form. The first case is only 12 bytes long and still counts
    // as HEIF, so the declared size is not held against the real one.
    const QByteArray box("\0\0\0\x18", 4);
    const Case cases[] = {
        {box + "ftypheic", true, false},
        {box + "ftypavis" + "more", true, false},
        {box + "ftypmif1", true, false},
        {QByteArray(box + "ftypheic").left(11), false, false}, // one byte short
        {box + "ftypisom", false, false},                      // a video brand
        {box + "ftypHEIC", false, false},                      // brands are case-sensitive
        {box + "moovheic", false, false},
        {QByteArray(box + "ftyp") + QByteArray("\xe9\xe9\xe9\xe9", 4), false, false},
        {"%PDF", false, true},
        {"%PDF-1.7\n", false, true},
        {"%PD", false, false},
        {" %PDF", false, false},
        {{}, false, false},
    };
    // Both checks run on every row, so a header that one of them wrongly claims from the other's
    // format fails here too.
    for (const Case& c : cases) {
        EXPECT_EQ(isHeifImage(c.bytes), c.heif) << c.bytes.toHex().constData();
        EXPECT_EQ(isPdfData(c.bytes), c.pdf) << c.bytes.toHex().constData();
    }
}

TEST(AiUpload, MimeTypesFollowTheExtension)
{
    // Only the part after the last dot counts, in either case: photo.2024.heic is HEIC. An
    // unlisted extension, an empty one and a missing one all give no type.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"notes.PDF", "application/pdf"}, {"/home/me/scan.jpg", "image/jpeg"}, {"scan.JPEG", "image/jpeg"},
        {"shot.png", "image/png"},        {"shot.webp", "image/webp"},         {"photo.2024.heic", "image/heic"},
        {"photo.heif", "image/heif"},     {"timetable", std::nullopt},         {"animation.gif", std::nullopt},
        {"trailing.", std::nullopt},
    };
    for (const auto& [path, mime] : cases)
        EXPECT_EQ(mimeTypeForPath(path), mime) << path.toStdString();
}

TEST(AiUpload, PhotosShrinkToTheLongestSideAndSmallOnesKeepTheirSize)
{
    // The longer side is brought down to 2400 and the other follows in proportion: 4000 x 3000 is
    // scaled by 0.6 to 2400 x 1800. A side of exactly 2400 is left alone, and nothing is enlarged.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(4000, 3000), QSize(2400, 1800)}, {QSize(3000, 4000), QSize(1800, 2400)},
        {QSize(3000, 3000), QSize(2400, 2400)}, {QSize(2400, 100), QSize(2400, 100)},
        {QSize(640, 480), QSize(640, 480)},
    };
    for (const auto& [natural, expected] : cases) {
        QImage photo(natural, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        const QByteArray jpeg = prepareImageForAi(photo);
        const QImage back = QImage::fromData(jpeg, "jpeg");
        EXPECT_EQ(back.size(), expected) << natural.width() << "x" << natural.height();
        EXPECT_TRUE(near(back.pixelColor(expected.width() / 2, expected.height() / 2), QColor(30, 120, 200)));
    }
    // The same from a photo file's bytes, decoded on the way.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    const std::optional<QByteArray> fromFile = prepareEncodedImageForAi(encoded(photo, "jpeg"));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(QImage::fromData(*fromFile, "jpeg").size(), QSize(2400, 1800));
}

TEST(AiUpload, ExifOrientationIsAppliedAndNoMetadataLeaves)
{
    // Stored 40 x 20 with red on the left; orientation 6 shows it turned a quarter clockwise, so
    // upright it is 20 x 40 with red at the top.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // picture is read or encoded.
    QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
    stored.setText(QStringLiteral("Description"), QStringLiteral("private words"));
    const QByteArray file = withExifOrientation(encoded(stored, "jpeg"), 6);
    // Makes sure the input really carries the block; otherwise its absence from the result would
    // prove nothing.
    ASSERT_TRUE(file.contains(QByteArray("Exif\0\0", 6)));

    const std::optional<QByteArray> jpeg = prepareEncodedImageForAi(file);
    ASSERT_TRUE(jpeg);
    EXPECT_FALSE(jpeg->contains(QByteArray("Exif\0\0", 6)));
    EXPECT_FALSE(jpeg->contains("private words"));
    EXPECT_FALSE(jpeg->contains("ICC_PROFILE"));
    // Read without orientation, so the turn must be in the pixels themselves. A result that merely
    // kept the tag would come back as 40 x 20.
    const QImage upright = decodedAsStored(*jpeg);
    ASSERT_EQ(upright.size(), QSize(20, 40));
    // Both samples lie well away from the colour edge at row 20, where JPEG compression blends the
    // two.
    EXPECT_TRUE(near(upright.pixelColor(10, 5), Qt::red));
    EXPECT_TRUE(near(upright.pixelColor(10, 35), Qt::blue));

    // A decoded picture's own text keys are dropped too.
    EXPECT_FALSE(prepareImageForAi(stored).contains("private words"));
}

TEST(AiUpload, TransparencyBecomesWhite)
{
    QImage clear(64, 64, QImage::Format_ARGB32);
    // Qt's transparent colour is black with zero alpha, so dropping the alpha without blending
    // would leave a black border instead of a white one.
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(16, 16, 32, 32, Qt::red);
    const QByteArray png = encoded(clear, "png");

    const std::optional<QByteArray> fromFile = prepareEncodedImageForAi(png);
    ASSERT_TRUE(fromFile);
    // A row is 64 * 4 = 256 bytes with no padding, so the pixels form one block of 16384 bytes.
    // The converted image lives until the end of the full statement, by which time QByteArray has
    // copied them.
    const QByteArray fromPixels = prepareRgbaForAi(
        64, 64,
        QByteArray(reinterpret_cast<const char*>(clear.convertToFormat(QImage::Format_RGBA8888).constBits()),
                   64 * 64 * 4));
    for (const QByteArray& jpeg : {*fromFile, fromPixels}) {
        const QImage flat = QImage::fromData(jpeg, "jpeg");
        ASSERT_EQ(flat.size(), QSize(64, 64));
        EXPECT_FALSE(flat.hasAlphaChannel());
        // The red square covers 16 to 47 on both axes: (2, 2) lies in the transparent border, (32,
        // 32) in the middle of the square.
        EXPECT_TRUE(near(flat.pixelColor(2, 2), Qt::white));
        EXPECT_TRUE(near(flat.pixelColor(32, 32), Qt::red));
    }
}

// Failure has two forms: encoded input answers with no value, while pixels and decoded images
// answer with an empty array.
TEST(AiUpload, UnreadableInputGivesNothing)
{
    EXPECT_FALSE(prepareEncodedImageForAi(QByteArray("not a picture at all")));
    EXPECT_FALSE(prepareEncodedImageForAi(QByteArray()));
    EXPECT_TRUE(prepareImageForAi(QImage()).isEmpty());
    // One byte short of the 400 that 10 x 10 pixels need.
    EXPECT_TRUE(prepareRgbaForAi(10, 10, QByteArray(10 * 10 * 4 - 1, '\0')).isEmpty());
    // A zero width needs zero bytes, so the length matches here and the size itself has to be
    // refused.
    EXPECT_TRUE(prepareRgbaForAi(0, 10, QByteArray()).isEmpty());
}

TEST(AiUpload, WorkerRunsOffTheCallingThreadAndPassesErrorsBack)
{
    QThread* const caller = QThread::currentThread();
    // Starts as the calling thread, so a function that never ran would fail the comparison below.
    // Capturing it by reference works because await returns only after the worker has answered.
    QThread* ranOn = caller;
    const std::optional<QByteArray> answer = await(runInWorker([&ranOn]() -> std::optional<QByteArray> {
        ranOn = QThread::currentThread();
        return QByteArray("done");
    }));
    EXPECT_EQ(answer, QByteArray("done"));
    EXPECT_NE(ranOn, caller);

    EXPECT_EQ(await(runInWorker([] { return std::optional<QByteArray>(); })), std::nullopt);

    // A type known only to this test: catching it shows that the exception crosses the threads
    // with its own type, not cut down to runtime_error.
    struct Broken : std::runtime_error {
        Broken()
            : std::runtime_error("broken")
        {
        }
    };
    auto failing = [] { return await(runInWorker([]() -> std::optional<QByteArray> { throw Broken(); })); };
    EXPECT_THROW(failing(), Broken);
}

} // namespace
