/*
 * Turns the bytes of a photo into a QImage whose size is chosen by a rule from the caller. A file
 * is read whole and handed on as bytes; their first twelve decide between libheif and Qt's reader.
 * The libheif functions are looked up at run time into one table that later decodes share. Its
 * pictures are decoded in full and scaled afterwards, while Qt's reader is given the size before
 * it decodes. Both paths show the rule the upright size, and a failure comes back as an empty
 * optional.
 */
#include "app/notebook/image_decoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <libheif/heif.h> // types only: the library itself is opened on the first HEIF photo

#include <dlfcn.h>

#include <cmath>
#include <memory>

namespace brivane {

namespace {

// Such a file starts with a box: four bytes of length, then "ftyp", then the four-byte major
// brand. Only that brand is compared, and an "avif" one goes to libheif too.
bool looksLikeHeif(const QByteArray& head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = head.mid(8, 4);
    return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "heim" || brand == "heis" ||
        brand == "mif1" || brand == "msf1" || brand == "avif";
}

// libheif and the codecs it pulls in (HEVC, AV1) are large and cost start-up time to load and
// relocate, yet only HEIF photos need them: the library is opened on the first one and stays
// open for the rest of the run.
struct HeifLibrary {
    // decltype takes the signature from the header without evaluating the name, so nothing here
    // needs libheif at link time.
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryImageHandle = nullptr;
    decltype(&heif_image_handle_release) imageHandleRelease = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
};

// The type is deduced from the slot, so the looked-up address is cast to the signature that slot
// declares.
template <typename Function>
bool resolveHeif(void* library, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

// The opened library, or null when it cannot be loaded (then HEIF photos do not decode).
const HeifLibrary* heifLibrary()
{
    // A static local is initialised once, even with several threads calling. A failed load is
    // remembered too and not tried again in this run.
    static const std::optional<HeifLibrary> loaded = []() -> std::optional<HeifLibrary> {
        // RTLD_NOW makes unresolved functions fail here instead of in the middle of a decode;
        // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
        void* library = dlopen(BRIVANE_LIBHEIF_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        HeifLibrary heif;
        const bool complete = resolveHeif(library, "heif_context_alloc", heif.contextAlloc) &&
            resolveHeif(library, "heif_context_free", heif.contextFree) &&
            resolveHeif(library, "heif_context_read_from_memory_without_copy", heif.readFromMemory) &&
            resolveHeif(library, "heif_context_get_primary_image_handle", heif.primaryImageHandle) &&
            resolveHeif(library, "heif_image_handle_release", heif.imageHandleRelease) &&
            resolveHeif(library, "heif_decode_image", heif.decodeImage) &&
            resolveHeif(library, "heif_image_release", heif.imageRelease) &&
            resolveHeif(library, "heif_image_get_plane_readonly", heif.planeReadonly) &&
            resolveHeif(library, "heif_image_get_width", heif.imageWidth) &&
            resolveHeif(library, "heif_image_get_height", heif.imageHeight);
        // All or nothing: callers check the table pointer only, so a table with an empty slot must
        // not get out.
        if (!complete) {
            dlclose(library);
            return std::nullopt;
        }
        // The library handle is dropped without dlclose, which keeps the function pointers valid.
        return heif;
    }();
    return loaded ? &*loaded : nullptr;
}

std::optional<QImage> decodeHeif(const QByteArray& bytes)
{
    const HeifLibrary* heif = heifLibrary();
    if (!heif)
        return std::nullopt;
    // The three owners are released in reverse order: image, handle, then context. The context
    // reads straight from `bytes`, which must therefore outlive it.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif->contextAlloc(), heif->contextFree);
    if (!context ||
        heif->readFromMemory(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif->primaryImageHandle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif->imageHandleRelease);
    heif_image* rawImage = nullptr;
    // Interleaved RGBA puts all channels in one plane that QImage can wrap. With null options
    // libheif applies the file's own rotation and mirroring.
    if (heif->decodeImage(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif->imageRelease);
    // Rows may be padded, so the stride can be more than four bytes times the width.
    int stride = 0;
    const uint8_t* data = heif->planeReadonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif->imageWidth(image.get(), heif_channel_interleaved);
    const int h = heif->imageHeight(image.get(), heif_channel_interleaved);
    if (!data || w <= 0 || h <= 0)
        return std::nullopt;
    // The wrapping QImage only points into the plane, which is freed on return.
    return QImage(data, w, h, stride, QImage::Format_RGBA8888).copy(); // own the pixels
}

} // namespace

// For a width of 1000, 4000x3000 becomes 1000x750. The height stays at least 1: 5000x2 at width
// 100 would round to 0.
TargetSizeRule targetWidthRule(int targetWidth)
{
    return [targetWidth](QSize natural) {
        // Also keeps a zero width away from the division below.
        if (targetWidth >= natural.width() || natural.width() <= 0)
            return natural;
        return QSize(targetWidth,
                     std::max(1, int(std::lround(double(natural.height()) * targetWidth / natural.width()))));
    };
}

// For a limit of 2000, 4000x3000 becomes 2000x1500 and 3000x4000 becomes 1500x2000.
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
    return decodeImageData(bytes, rule);
}

std::optional<QImage> decodeImageData(const QByteArray& bytes, const TargetSizeRule& rule)
{
    if (looksLikeHeif(bytes.left(12))) {
        std::optional<QImage> image = decodeHeif(bytes);
        if (!image || image->isNull())
            return std::nullopt;
        const QSize size = rule(image->size());
        // The rule has already settled both sides, so the aspect ratio is not worked out a second
        // time.
        if (size != image->size())
            *image = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    // Declared before the reader, which reads from it, so that it is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // This is the stored size: auto-transform affects read(), not size().
    QSize natural = reader.size();
    if (natural.isValid()) {
        // The bit is set for 270 degrees as well. A photo stored as 4000x3000 but shown upright is
        // offered to the rule as 3000x4000; a target width of 1500 gives 1500x2000, which is
        // turned back to 2000x1500 for the reader.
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
    // Decoding, scaling and orientation all happen in this call, so the scaled size must be set
    // before it.
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace brivane
