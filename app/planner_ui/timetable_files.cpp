/*
 * Fetches one timetable file and hands its bytes on in a form the reader takes. The picker gives a
 * path, an optional conversion may swap it for another, the file is read into memory, and the
 * normalizer turns pictures into JPEG. From the pick onwards the steps share a list of temporary
 * copies, which is deleted after success and after a failed conversion, opening or normalizing, so
 * errors are rethrown only after that.
 */
#include "app/planner_ui/timetable_files.h"

#include "app/ai/ai_upload.h"
#include "app/core/temporary_directory.h"
#include "app/pages/import/conversion_types.h"
#include "app/pages/import/import_files.h"
#include "app/pages/import/import_ports.h"
#include "platform/providers/provider_container.h"

#include <QFile>
#include <QFileInfo>

namespace brivane {

QCoro::Task<TimetableFile> normalizeTimetableImage(TimetableFile file)
{
    if (isPdfData(file.bytes))
        co_return file;
    const bool heif = isHeifImage(file.bytes);
    auto preparing = runInWorker([bytes = file.bytes]() { return prepareEncodedImageForAi(bytes); });
    const std::optional<QByteArray> jpeg = co_await preparing;
    if (!jpeg) {
        // HEIF is recognised from the bytes, so such a file is refused even when its MIME type
        // does not start with "image/".
        if (heif)
            throw TimetableReadException(TimetableReadFailure::unsupportedFile, QStringLiteral("heif: DecodeError"));
        if (file.mimeType.startsWith(QLatin1String("image/")))
            throw TimetableReadException(TimetableReadFailure::unsupportedFile, QStringLiteral("image"));
        co_return file;
    }
    TimetableFile prepared;
    prepared.bytes = *jpeg;
    prepared.mimeType = QStringLiteral("image/jpeg");
    const QString suffix = QFileInfo(file.name).suffix();
    // The suffix and its dot are cut off: "plan.heic" has 9 characters, 9 - 4 - 1 leaves "plan",
    // and the result is "plan.jpg". A name without a suffix just gets ".jpg" added.
    prepared.name =
        (suffix.isEmpty() ? file.name : file.name.left(file.name.size() - suffix.size() - 1)) + QStringLiteral(".jpg");
    co_return prepared;
}

QCoro::Task<std::optional<TimetableFile>> pickTimetableFile(QWidget* screen, ProviderContainer* scope,
                                                            TimetableSource source, TimetableConversion convert)
{
    const ImportPickers pickers = scope->read(importPickersProvider);
    const QString temporary = scope->read(temporaryDirectoryProvider)();
    std::optional<PickedFile> picked;
    if (source == TimetableSource::pdf) {
        auto picking = pickers.pickDocument(screen, importableExtensions(bool(convert)));
        picked = co_await picking;
    } else {
        auto picking = pickers.pickPhoto(screen);
        picked = co_await picking;
    }
    if (!picked || picked->path.isEmpty())
        co_return std::nullopt;
    QString path = picked->path;
    if (convert) {
        std::optional<QString> converted;
        try {
            auto converting = convert(picked->path, picked->name);
            converted = co_await converting;
        } catch (...) {
            deleteAssetFiles({picked->path}, temporary);
            throw;
        }
        if (!converted) {
            deleteAssetFiles({picked->path}, temporary);
            co_return std::nullopt;
        }
        path = *converted;
    }
    // A conversion may return the picked path itself; it is then listed once, otherwise both
    // copies are.
    const QStringList copies = path == picked->path ? QStringList{path} : QStringList{picked->path, path};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        deleteAssetFiles(copies, temporary);
        throw TimetableReadException(TimetableReadFailure::unsupportedFile, QStringLiteral("read"));
    }
    TimetableFile result;
    result.bytes = file.readAll();
    file.close();
    result.name = QFileInfo(path).fileName();
    // The type matters when decoding fails: a photo with an unknown extension counts as image/jpeg
    // and is refused, while a document with one counts as application/pdf and goes on unchanged.
    result.mimeType = mimeTypeForPath(result.name)
                          .value_or(source == TimetableSource::pdf ? QStringLiteral("application/pdf")
                                                                   : QStringLiteral("image/jpeg"));
    try {
        auto normalizing = normalizeTimetableImage(std::move(result));
        result = co_await normalizing;
    } catch (...) {
        deleteAssetFiles(copies, temporary);
        throw;
    }
    deleteAssetFiles(copies, temporary);
    co_return result;
}

} // namespace brivane
