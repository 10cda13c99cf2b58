// Preparing a picked timetable file for the reader: PDFs pass unchanged, every picture becomes a
// JPEG of at most 2400 px named after the picked file, undecodable pictures are refused.

#include "app/planner_ui/timetable_files.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <libheif/heif.h>

namespace brivane {
namespace {

using testing::await;

// Feeds files to normalizeTimetableImage and looks at the bytes, type and name that come back. The
// input is made in memory: Qt encodes the PNG and JPEG pictures, libheif the HEIF photo, and the
// results are decoded again to learn their size. Three outcomes are covered: a picture coded anew,
// a picture refused with TimetableReadException, and a file of another kind handed back as it was.
// The HEIF test skips itself when no test photo can be made.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One strong blue throughout, the same colour that heifOf paints.
QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 200));
    return image;
}

// Bytes that do not decode give a null image of size 0 x 0, which matches none of the expected
// sizes.
QSize jpegSize(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "JPEG").size();
}

// A HEIF file made with libheif's own encoder, or empty when this libheif has none for HEVC.
QByteArray heifOf(int w, int h)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* data = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows lie stride bytes apart, which can be more than w * 3, so the row offset must
            // come from stride. Within a row a pixel takes three bytes: pixel 2 starts at byte 6.
            data[y * stride + x * 3] = 20;
            data[y * stride + x * 3 + 1] = 40;
            data[y * stride + x * 3 + 2] = 200;
        }
    heif_encoder* encoder = nullptr;
    // From here ok carries the first failure on: later steps are skipped, but the releases at the
    // end still run.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) {
        // Low quality and a fast preset will do, since the test looks at the size and only roughly
        // at the colour, and 6000 x 4000 means 24 million pixels to encode.
        heif_encoder_set_lossy_quality(encoder, 10);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
    }
    ok = ok && heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok;
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // The lambda captures nothing, as libheif takes a plain function pointer. The byte array comes
    // in through the last argument of heif_context_write, and appending keeps the result right if
    // the data arrives in pieces.
    writer.write = [](heif_context*, const void* data, size_t size, void* target) {
        static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    ok = ok && heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
    // Still null when no encoder could be had.
    if (encoder)
        heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    // After a failure, bytes already written are dropped, so the caller gets a whole file or
    // nothing.
    return ok ? bytes : QByteArray();
}

TEST(TimetableFilesTest, PdfsPassUnchangedAndPicturesBecomeBoundedJpegs)
{
    const QByteArray pdf("%PDF-1.7\n%binary");
    const TimetableFile keptPdf = await(
        normalizeTimetableImage(TimetableFile{pdf, QStringLiteral("application/pdf"), QStringLiteral("Orario.pdf")}));
    EXPECT_EQ(keptPdf.bytes, pdf);
    EXPECT_EQ(keptPdf.mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(keptPdf.name, QStringLiteral("Orario.pdf"));

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* mime;
        QSize size;
        const char* preparedName;
    };
    // The longer side is brought down to 2400 and the other follows: 1000 x 5000 is scaled by 0.48
    // to 480 x 2400, and 4000 x 3000 by 0.6 to 2400 x 1800. Smaller pictures keep their size.
    const Case cases[] = {
        {"png", encoded(solid(300, 200), "PNG"), "image/png", QSize(300, 200), "week.jpg"},
        {"tall png", encoded(solid(1000, 5000), "PNG"), "image/png", QSize(480, 2400), "week.jpg"},
        {"large jpeg", encoded(solid(4000, 3000), "JPEG"), "image/jpeg", QSize(2400, 1800), "week.jpg"},
        // A picture is recognised by its bytes, whatever the name or type claims.
        {"png sent as a pdf", encoded(solid(100, 400), "PNG"), "application/pdf", QSize(100, 400), "week.jpg"},
    };
    for (const Case& c : cases) {
        // The last word of the case name becomes the extension: "tall png" gives week.png and "png
        // sent as a pdf" gives week.pdf, and both must come back as week.jpg.
        const QString name = QStringLiteral("week.") + QString::fromLatin1(c.name).section(u' ', -1);
        const TimetableFile prepared =
            await(normalizeTimetableImage(TimetableFile{c.bytes, QString::fromLatin1(c.mime), name}));
        EXPECT_EQ(prepared.mimeType, QStringLiteral("image/jpeg")) << c.name;
        EXPECT_EQ(prepared.name, QString::fromLatin1(c.preparedName)) << c.name;
        EXPECT_EQ(jpegSize(prepared.bytes), c.size) << c.name;
    }

    // A name without an extension gets .jpg added, with nothing to replace.
    const TimetableFile unnamed = await(normalizeTimetableImage(
        TimetableFile{encoded(solid(10, 10), "PNG"), QStringLiteral("image/png"), QStringLiteral("scan")}));
    EXPECT_EQ(unnamed.name, QStringLiteral("scan.jpg"));
}

TEST(TimetableFilesTest, UndecodablePicturesAreRefusedAndOtherFilesPassToTheReader)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* mime;
        const char* message;
    };
    // The literal is split after \x18 because the f of "ftyp" is a hex digit and would be read
    // into the escape. The length 12 is given because the zero bytes would otherwise end the
    // string at once.
    const QByteArray brokenHeif = QByteArray("\0\0\0\x18"
                                             "ftypheic",
                                             12) +
        QByteArray(40, 'x');
    // The message tells the paths apart: the HEIF case is sent as a plain octet-stream and still
    // fails in the HEIF decoder, so its bytes decided, while "hello" is refused as the image its
    // type claims.
    const Case cases[] = {
        {"broken png", QByteArray("\x89PNG\r\n\x1a\nbroken"), "image/png", "image"},
        {"text as a photo", QByteArray("hello"), "image/jpeg", "image"},
        {"broken heif", brokenHeif, "application/octet-stream", "heif: DecodeError"},
    };
    for (const Case& c : cases) {
        try {
            await(
                normalizeTimetableImage(TimetableFile{c.bytes, QString::fromLatin1(c.mime), QStringLiteral("t.bin")}));
            // Reached only if nothing was thrown, so an accepted file cannot pass unnoticed.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const TimetableReadException& e) {
            EXPECT_EQ(e.failure(), TimetableReadFailure::unsupportedFile) << c.name;
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.name;
        }
    }

    // Neither the bytes nor the type speak of a picture, so the file is left for the reader to
    // judge.
    const TimetableFile other = await(normalizeTimetableImage(
        TimetableFile{QByteArray("plain"), QStringLiteral("application/msword"), QStringLiteral("t.doc")}));
    EXPECT_EQ(other.bytes, QByteArray("plain"));
    EXPECT_EQ(other.mimeType, QStringLiteral("application/msword"));
    EXPECT_EQ(other.name, QStringLiteral("t.doc"));
}

TEST(TimetableFilesTest, ALargeHeifPhotoComesBackAsA2400PixelJpeg)
{
    const QByteArray heif = heifOf(6000, 4000);
    if (heif.isEmpty())
        GTEST_SKIP() << "this libheif has no HEVC encoder to make a test file";
    const TimetableFile prepared = await(
        normalizeTimetableImage(TimetableFile{heif, QStringLiteral("image/heic"), QStringLiteral("IMG_0001.HEIC")}),
        180000);
    EXPECT_EQ(prepared.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(prepared.name, QStringLiteral("IMG_0001.jpg"));
    const QImage image = QImage::fromData(prepared.bytes, "JPEG");
    // 6000 x 4000 scaled by 0.4.
    EXPECT_EQ(image.size(), QSize(2400, 1600));
    // Two lossy codings shift the colour a little, so the limits are wide around blue 200 and red
    // 20. Swapped channels would still fail both checks.
    EXPECT_GT(qBlue(image.pixel(1200, 800)), 150);
    EXPECT_LT(qRed(image.pixel(1200, 800)), 80);
}

} // namespace
} // namespace brivane
