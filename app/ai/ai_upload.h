#pragma once

// Files picked by the student go to the AI service as inline data. They are recognised by their
// first bytes, and photos are sent as a moderate JPEG: upright, at most 2400 pixels on the longer
// side, flattened on white and without metadata. Decoding, scaling and encoding belong on a
// worker: `runInWorker` runs one such task off the interface thread.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brivane {

inline constexpr int kAiImageLongestSide = 2400;
inline constexpr int kAiImageJpegQuality = 85;

// An ISO base media file ("ftyp" at bytes 4 to 7) whose major brand is a HEIF or AVIF one.
bool isHeifImage(const QByteArray& bytes);
// Starts with "%PDF".
bool isPdfData(const QByteArray& bytes);

// The JPEG sent for a decoded picture (orientation already applied by the decoder): scaled down
// smoothly to the longest side, drawn on white where transparent, no text, colour profile or
// EXIF block. Empty for a null picture.
QByteArray prepareImageForAi(const QImage& image);
// The same for raw pixels, four 8-bit channels (red, green, blue, alpha) row after row. Empty
// when the pixels do not fill width x height.
QByteArray prepareRgbaForAi(int width, int height, const QByteArray& rgba);
// A photo file's content (any format the image readers know, HEIF through libheif), EXIF
// orientation applied; none when it cannot be decoded.
std::optional<QByteArray> prepareEncodedImageForAi(const QByteArray& fileBytes);

// Runs the task on a pool thread and answers its result on the caller's thread; an exception the
// task throws is thrown here. The task must own copies of what it reads.
QCoro::Task<std::optional<QByteArray>> runInWorker(std::function<std::optional<QByteArray>()> task);

// The MIME type named by a file name's extension (case ignored), or none for one not sent to the
// AI service; the caller then picks its own default.
std::optional<QString> mimeTypeForPath(const QString& path);

} // namespace brivane
