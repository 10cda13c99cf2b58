#include "app/notebook/image_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libheif/heif.h>

#include <cmath>
#include <memory>

namespace brivane {

namespace {

bool looksLikeHeif(const QByteArray& head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = head.mid(8, 4);
    return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "heim" || brand == "heis" ||
        brand == "mif1" || brand == "msf1" || brand == "avif";
}

std::optional<QImage> decodeHeif(const QByteArray& bytes)
{
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context ||
        heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif_image_handle_release);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || w <= 0 || h <= 0)
        return std::nullopt;
    return QImage(data, w, h, stride, QImage::Format_RGBA8888).copy(); // own the pixels
}

} // namespace

TargetSizeRule targetWidthRule(int targetWidth)
{
    return [targetWidth](QSize natural) {
        if (targetWidth >= natural.width() || natural.width() <= 0)
            return natural;
        return QSize(targetWidth,
                     std::max(1, int(std::lround(double(natural.height()) * targetWidth / natural.width()))));
    };
}

TargetSizeRule longestSideRule(int longest)
{
    return [longest](QSize natural) {
        const int side = std::max(natural.width(), natural.height());
        if (side <= longest)
            return natural;
        const double scale = double(longest) / side;
        return QSize(std::max(1, int(std::lround(natural.width() * scale))),
                     std::max(1, int(std::lround(natural.height() * scale))));
    };
}

std::optional<QImage> decodeImageFile(const QString& path, const TargetSizeRule& rule)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    if (looksLikeHeif(bytes.left(12))) {
        std::optional<QImage> image = decodeHeif(bytes);
        if (!image || image->isNull())
            return std::nullopt;
        const QSize size = rule(image->size());
        if (size != image->size())
            *image = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize natural = reader.size();
    if (natural.isValid()) {
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            natural.transpose();
        const QSize size = rule(natural);
        if (size != natural) {
            // The reader scales before it rotates.
            QSize scaled = size;
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                scaled.transpose();
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace brivane
