// Photo decoding: the never-enlarge target rules and HEIF files through libheif.

#include "app/notebook/image_decoding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <libheif/heif.h>

namespace brivane {
namespace {

TEST(ImageDecoding, TargetRulesNeverEnlarge)
{
    // The limit applies to the width alone and both sides shrink by one factor. A width of 50 is
    // under 100, so the size comes back untouched, while 400 x 300 is scaled by 1/4 to 100 x 75.
    EXPECT_EQ(targetWidthRule(100)(QSize(50, 40)), QSize(50, 40));
    EXPECT_EQ(targetWidthRule(100)(QSize(400, 300)), QSize(100, 75));
    EXPECT_EQ(longestSideRule(2048)(QSize(2048, 10)), QSize(2048, 10));
    // Here the height is the longest side, so the factor is 2048 / 8000 = 0.256 and the width
    // becomes 1000 * 0.256 = 256.
    EXPECT_EQ(longestSideRule(2048)(QSize(1000, 8000)), QSize(256, 2048));
    // Scaled exactly, the height would be about 0.23 and round to 0, an empty image. The rule has
    // to keep each side at 1 pixel or more.
    EXPECT_EQ(longestSideRule(2048)(QSize(9000, 1)), QSize(2048, 1));
}

// Writes a small HEIF file with libheif's own encoder, when this build of libheif has one.
bool writeHeif(const QString& path, int w, int h)
{
    // Asked before anything is allocated, so this early return has nothing to release.
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
    int stride = 0;
    uint8_t* data = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows may be padded, so a row starts at y * stride and not at y * w * 3. Each pixel
            // is pure blue, the colour the decode test looks for.
            data[y * stride + x * 3] = 0;
            data[y * stride + x * 3 + 1] = 0;
            data[y * stride + x * 3 + 2] = 255;
        }
    heif_encoder* encoder = nullptr;
    // Each later step runs only if the ones before it succeeded, and the releases below run either
    // way. The encoder stays null when none was obtained, hence the check before its release.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    ok = ok && heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok;
    ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    if (encoder)
        heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return ok;
}

TEST(ImageDecoding, HeifPhotosDecodeAtTheTargetWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.heic"));
    if (!writeHeif(path, 128, 64))
        GTEST_SKIP() << "this libheif has no HEVC encoder to make a test file";
    const auto image = decodeImageFile(path, targetWidthRule(64));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(64, 32));
    // 128 x 64 halves to 64 x 32, and (32, 16) is the middle of that. The bounds are loose because
    // HEVC encoding and the colour conversion may shift the values slightly.
    EXPECT_GT(qBlue(image->pixel(32, 16)), 200);
    EXPECT_LT(qRed(image->pixel(32, 16)), 60);

    QFile broken(dir.filePath(QStringLiteral("broken.heic")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The explicit length 12 is needed because the literal starts with zero bytes, where a length
    // taken from the string would stop. The literal is split after \x18 because the f that follows
    // is a hex digit and would be read into the escape.
    broken.write(QByteArray("\0\0\0\x18"
                            "ftypheic",
                            12) +
                 QByteArray(40, 'x'));
    // Closing flushes the buffered bytes, so the decoder reads the whole file from disk.
    broken.close();
    EXPECT_FALSE(decodeImageFile(broken.fileName(), targetWidthRule(64)));
}

} // namespace
} // namespace brivane
