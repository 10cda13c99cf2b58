#include "app/planner_ui/timetable_files.h"

#include "app/core/temporary_directory.h"
#include "app/pages/import/conversion_types.h"
#include "app/pages/import/import_files.h"
#include "app/pages/import/import_ports.h"
#include "platform/providers/provider_container.h"

#include <QFile>
#include <QFileInfo>

namespace brivane {

std::optional<QString> timetableMimeTypeForName(const QString& name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("heic"))
        return QStringLiteral("image/heic");
    if (extension == QLatin1String("heif"))
        return QStringLiteral("image/heif");
    return std::nullopt;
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
    result.mimeType = timetableMimeTypeForName(result.name)
                          .value_or(source == TimetableSource::pdf ? QStringLiteral("application/pdf")
                                                                   : QStringLiteral("image/jpeg"));
    deleteAssetFiles(copies, temporary);
    co_return result;
}

} // namespace brivane
