#pragma once

// Decoding of photo files: the first frame, EXIF orientation applied, never enlarged. HEIF and
// HEIC photos go through libheif, every other format through Qt's image readers.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace brivane {

// Chooses the decoded size from the natural size.
using TargetSizeRule = std::function<QSize(QSize natural)>;

// Natural size when targetWidth >= natural width, else targetWidth wide in proportion.
TargetSizeRule targetWidthRule(int targetWidth);
// Natural size when the longer side is at most `longest`, else scaled down to it (sides >= 1).
TargetSizeRule longestSideRule(int longest);

// The decoded picture, or none for a file that cannot be read or decoded.
std::optional<QImage> decodeImageFile(const QString& path, const TargetSizeRule& rule);
// The same for a file's content already in memory.
std::optional<QImage> decodeImageData(const QByteArray& bytes, const TargetSizeRule& rule);

} // namespace brivane
