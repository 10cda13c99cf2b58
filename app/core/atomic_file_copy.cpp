/*
 * Streams the source through a QSaveFile in reads of at most 1 MiB, so memory use does not grow
 * with the file. Failures come back as text in the result, whose ok stays false until the commit
 * has succeeded.
 */
#include "app/core/atomic_file_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brivane {

FileCopyResult copyFileAtomically(const QString& source, const QString& target)
{
    FileCopyResult result;
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        result.error = QStringLiteral("Cannot create the folder of %1").arg(target);
        return result;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = in.errorString();
        return result;
    }
    QSaveFile out(target);
    // With the fallback on, a folder that refuses new files would have the target overwritten in
    // place, losing the all-or-nothing replacement.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = out.errorString();
        return result;
    }
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        // An empty read alone is no failure; only the device's error state tells one.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            result.error = in.errorString();
            out.cancelWriting();
            return result;
        }
        if (out.write(chunk) != chunk.size()) {
            result.error = out.errorString();
            out.cancelWriting();
            return result;
        }
    }
    if (!out.commit()) {
        result.error = out.errorString();
        return result;
    }
    result.size = QFileInfo(target).size();
    result.ok = true;
    return result;
}

} // namespace brivane
