#pragma once

// How much room the app's data takes on this computer: the database with its two companions
// and the three media folders in the data folder. Counted synchronously once per watch of the
// provider, on a worker thread, so large recordings never hold up the page that shows it.

#include "app/core/app_database.h"
#include "platform/providers/providers.h"

#include <QFileInfo>
#include <QString>

#include <functional>

namespace brivane {

struct StorageUsage {
    qint64 database = 0;   // "varnelode.sqlite" with its "-wal" and "-shm" files
    qint64 assets = 0;     // "assets": imported PDFs and photos
    qint64 recordings = 0; // "recordings": lecture audio
    qint64 models = 0;     // "models": downloaded transcription models
    bool operator==(const StorageUsage&) const = default;
};

// The length of one listed file. The default takes what the listing read; a length that
// cannot be read throws, and the error reaches whoever counts.
using FileLengthReader = std::function<qint64(const QFileInfo&)>;

// A file's length; for a folder, the lengths of all files below it (links and folders count
// 0, links are never followed); 0 for anything missing.
qint64 entitySize(const QString& path, const FileLengthReader& read = {});
StorageUsage computeStorageUsage(const QString& folder, const FileLengthReader& read = {});

// The folder that is measured: the app's data folder.
inline const Provider<QString> storageFolderProvider{[](Ref&) { return appDataDirectory(); }, KeepAlive::yes,
                                                     "storageFolder"};
// Counted when first watched and again for each new watch after the last one went; an error
// leaves no value.
extern const FutureProvider<StorageUsage> storageUsageProvider;

// KB, MB or GB (no larger unit, none for bytes: 500 bytes are "0.5 KB") in the locale's number
// format, one fraction digit at most below 10 and none from 10 up: "2.5 MB", "3,072 GB".
QString formatByteSize(qint64 bytes, const QString& locale);

} // namespace brivane
