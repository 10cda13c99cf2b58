/*
 * Measures the data folder by adding up file lengths and turns a byte count into short localized
 * text. The provider runs computeStorageUsage on a worker thread, which calls entitySize once for
 * each file or folder of interest. Result or exception comes back in a Counted, and the coroutine
 * then returns the one or rethrows the other.
 */
#include "app/settings/storage_usage.h"

#include "app/core/folder_entries.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <exception>
#include <optional>
#include <utility>

namespace brivane {

namespace {

qint64 listedLength(const QFileInfo& info)
{
    return info.size();
}

// Exactly one of the two is set once the worker is done, so a reader must check error before using
// usage.
struct Counted {
    std::optional<StorageUsage> usage;
    std::exception_ptr error;
};

} // namespace

qint64 entitySize(const QString& path, const FileLengthReader& read)
{
    // When read is empty the default takes its place; the reference extends the life of the
    // temporary, so length stays valid to the end of the function.
    const FileLengthReader& length = read ? read : FileLengthReader(&listedLength);
    const QFileInfo info(path);
    // The link test covers the given path itself: an "assets" that is a link counts 0, even when
    // its target holds files.
    if (info.isSymLink() || !info.exists())
        return 0;
    if (!info.isDir())
        return length(info);
    qint64 total = 0;
    for (const FolderEntry& entry : listFolderEntries(path, true)) {
        if (entry.kind == FolderEntryKind::file)
            total += length(entry.info);
    }
    return total;
}

StorageUsage computeStorageUsage(const QString& folder, const FileLengthReader& read)
{
    const QDir root(folder);
    const QString database = root.filePath(QStringLiteral("varnelode.sqlite"));
    StorageUsage usage;
    // The companions may be absent at any moment; entitySize gives 0 for those, so no existence
    // check is needed here.
    usage.database = entitySize(database, read) + entitySize(database + QStringLiteral("-wal"), read) +
        entitySize(database + QStringLiteral("-shm"), read);
    usage.assets = entitySize(root.filePath(QStringLiteral("assets")), read);
    usage.recordings = entitySize(root.filePath(QStringLiteral("recordings")), read);
    usage.models = entitySize(root.filePath(QStringLiteral("models")), read);
    return usage;
}

const FutureProvider<StorageUsage> storageUsageProvider{[](Ref ref) -> QCoro::Task<StorageUsage> {
                                                            const QString folder = ref.watch(storageFolderProvider);
                                                            // The error travels back as a value: the worker's
                                                            // exceptions are not QExceptions.
                                                            QFuture<Counted> counting = QtConcurrent::run([folder] {
                                                                Counted counted;
                                                                try {
                                                                    counted.usage = computeStorageUsage(folder);
                                                                } catch (...) {
                                                                    counted.error = std::current_exception();
                                                                }
                                                                return counted;
                                                            });
                                                            const Counted counted = co_await counting;
                                                            // Without an error usage must hold a value, which is
                                                            // what makes the dereference below valid.
                                                            if (counted.error)
                                                                std::rethrow_exception(counted.error);
                                                            co_return *counted.usage;
                                                        },
                                                        KeepAlive::no, "storageUsage"};

QString formatByteSize(qint64 bytes, const QString& locale)
{
    double value = double(bytes) / 1024.0;
    const char* units[] = {"KB", "MB", "GB"};
    int unit = 0;
    // Stops at GB however large the value is. 2,621,440 bytes start as 2560 KB and become 2.5 MB;
    // 3 TB stay 3072 GB.
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    namespace number = icu::number;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.toLatin1().constData());
    const number::LocalizedNumberFormatter format = number::NumberFormatter::withLocale(where).precision(
        value < 10.0 ? number::Precision::maxFraction(1) : number::Precision::integer());
    // ICU calls do nothing once status holds a failure, so one check after both steps covers them.
    // The fallback digits ignore the locale.
    const icu::UnicodeString text = format.formatDouble(value, status).toString(status);
    QString digits;
    if (U_SUCCESS(status))
        digits = QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    else
        digits = QString::number(value, 'f', value < 10.0 ? 1 : 0);
    return digits + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace brivane
