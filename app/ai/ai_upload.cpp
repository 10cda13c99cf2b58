/*
 * Gets files ready to be sent to a model: it recognises HEIF and PDF data by leading bytes, finds
 * MIME types by extension and turns pictures into opaque JPEGs of limited size. Encoded files and
 * raw RGBA pixels both end in prepareImageForAi, which reports failure as an empty array;
 * prepareEncodedImageForAi turns that into nullopt. runInWorker moves such work to a pool thread
 * and brings back its result or exception.
 */
#include "app/ai/ai_upload.h"

#include "app/notebook/image_decoding.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cmath>
#include <exception>

namespace brivane {

namespace {

// Each brand has four characters to match the four bytes isHeifImage cuts out. The AVIF brands are
// included, so AVIF files count as well.
constexpr std::array<const char*, 12> kHeifBrands{"heic", "heix", "hevc", "hevx", "heim", "heis",
                                                  "hevm", "hevs", "mif1", "msf1", "avif", "avis"};

// Shrinks but never enlarges. If the limit were 1000, 4000x3000 would become 1000x750, and 5000x1
// would become 1000x1, since the lower bound of 1 stops the short side from rounding to 0.
QSize preparedSize(QSize natural)
{
    const int w = natural.width();
    const int h = natural.height();
    if (std::max(w, h) <= kAiImageLongestSide)
        return natural;
    // A portrait picture is fitted by its height, any other (square included) by its width.
    if (h > w)
        return QSize(std::max(1, int(std::lround(double(w) * kAiImageLongestSide / h))), kAiImageLongestSide);
    return QSize(kAiImageLongestSide, std::max(1, int(std::lround(double(h) * kAiImageLongestSide / w))));
}

struct WorkerOutcome {
    std::optional<QByteArray> result;
    std::exception_ptr error;
};

} // namespace

bool isHeifImage(const QByteArray& bytes)
{
    // An ISO media file starts with a four-byte box size, then "ftyp", then the major brand, hence
    // the 12 bytes needed. Compatible brands further on are not looked at.
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = bytes.mid(8, 4);
    for (const char* known : kHeifBrands)
        if (brand == known)
            return true;
    return false;
}

bool isPdfData(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF");
}

QByteArray prepareImageForAi(const QImage& decoded)
{
    if (decoded.isNull())
        return {};
    QImage image = decoded;
    const QSize size = preparedSize(image.size());
    // preparedSize has already kept the proportions, so the exact size is asked for.
    if (size != image.size())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no alpha channel, so transparent areas are laid on white. The painter must end
        // before `flat` is moved away from under it.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    } else if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
               image.format() == QImage::Format_MonoLSB) {
        // `bare` below takes over raw pixels without a colour table, so palette indices have to
        // become real colours first.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    // A picture over the same pixels carries none of the source's text keys, colour profile or
    // density, so the writer adds no metadata beyond the bare JFIF header.
    const QImage bare(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    // `bare` borrows the pixels of `image` without copying, so `image` must stay alive and
    // unchanged until the write is done.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kAiImageJpegQuality);
    if (!writer.write(bare))
        return {};
    return jpeg;
}

QByteArray prepareRgbaForAi(int width, int height, const QByteArray& rgba)
{
    // Rows are tightly packed, four bytes a pixel: 2x2 needs 16 bytes, and surplus bytes are
    // ignored. Widening before the multiplication matters, as 40000x40000x4 exceeds a 32-bit int.
    if (width <= 0 || height <= 0 || rgba.size() < qsizetype(width) * height * 4)
        return {};
    const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), width, height, width * 4,
                       QImage::Format_RGBA8888);
    return prepareImageForAi(image);
}

std::optional<QByteArray> prepareEncodedImageForAi(const QByteArray& fileBytes)
{
    // The readers scale while they decode where the format allows, so a large photo is never
    // held at full size twice.
    const std::optional<QImage> image = decodeImageData(fileBytes, longestSideRule(kAiImageLongestSide));
    if (!image || image->isNull())
        return std::nullopt;
    // The size is checked again in here, so the limit holds whatever size the decoder delivered.
    QByteArray jpeg = prepareImageForAi(*image);
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

// `task` runs on another thread and may touch only data it owns or that can be shared. Its
// exception is caught there and rethrown here with its own type; Qt would otherwise replace one
// not derived from QException with QUnhandledException.
QCoro::Task<std::optional<QByteArray>> runInWorker(std::function<std::optional<QByteArray>()> task)
{
    QFuture<WorkerOutcome> running = QtConcurrent::run([task = std::move(task)]() {
        WorkerOutcome outcome;
        try {
            outcome.result = task();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    WorkerOutcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.result);
}

std::optional<QString> mimeTypeForPath(const QString& path)
{
    // The last dot of the whole path counts: "scan.PDF" gives application/pdf, while "a.pdf/notes"
    // yields the extension "pdf/notes" and so nullopt.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const QString extension = path.mid(dot + 1).toLower();
    if (extension == u"pdf")
        return QStringLiteral("application/pdf");
    if (extension == u"jpg" || extension == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (extension == u"png")
        return QStringLiteral("image/png");
    if (extension == u"webp")
        return QStringLiteral("image/webp");
    if (extension == u"heic")
        return QStringLiteral("image/heic");
    if (extension == u"heif")
        return QStringLiteral("image/heif");
    return std::nullopt;
}

} // namespace brivane
