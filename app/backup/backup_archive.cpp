/*
 * Builds the plain ZIP of a backup in two stages. createBackupArchive snapshots the database into
 * an emptied work folder, runs the caller's callback and collects the preferences; writeBackupZip
 * then works on a worker thread with copies of those values. There the copy's full-text tables are
 * rebuilt before ZipWriter takes it in. libzip reads the content of the entries only when the
 * archive is closed, so source files must stay in place until then, and errors in reading or
 * writing them surface at close.
 */
#include "app/backup/backup_archive.h"

#include "app/backup/internal/worker.h"
#include "app/core/folder_entries.h"
#include "app/core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>
#include <zip.h>

namespace brivane {
namespace {

// The fastest deflate: the database is the only compressed entry of any size, and a backup the
// student waits for matters more than the last quarter of its size.
constexpr zip_uint32_t kDeflateLevel = 1;

// A libzip failure as an exception that keeps the operating system's error, so that a full disk
// still reads as "no space" further up.
[[noreturn]] void throwZipError(zip_error_t* error, const std::string& what)
{
    const std::string text = what + ": " + zip_error_strerror(error);
    // Thrown in the generic category so that toBackupException can match it: ENOSPC becomes
    // noSpace, while a libzip error without a system code ends up as unknown.
    if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0)
        throw std::system_error(zip_error_code_system(error), std::generic_category(), text);
    throw std::runtime_error(text);
}

// Owns one libzip archive. If close is not reached or fails, archive_ is still set and the
// destructor discards the entries. Copying is deleted because two owners would release the same
// handle.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path)
    {
        int code = 0;
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive_) {
            // There is no archive to hold the error, so one is made from the code. It picks up
            // errno, so nothing that may change errno belongs between zip_open and here.
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const std::string text = std::string("zip_open: ") + zip_error_strerror(&error);
            const int system = zip_error_system_type(&error) == ZIP_ET_SYS ? zip_error_code_system(&error) : 0;
            zip_error_fini(&error);
            if (system != 0)
                throw std::system_error(system, std::generic_category(), text);
            throw std::runtime_error(text);
        }
    }
    ~ZipWriter()
    {
        if (archive_)
            zip_discard(archive_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addBytes(const QString& name, const QByteArray& bytes, qint64 mtime)
    {
        // libzip reads the bytes at close, when the caller's QByteArray is gone, so it gets a
        // copy. The final argument 1 below makes libzip release it with free, hence malloc. At
        // least one byte is requested, since malloc(0) may return null and look like exhausted
        // memory.
        void* copy = std::malloc(static_cast<std::size_t>(std::max<qsizetype>(bytes.size(), 1)));
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        zip_source_t* source = zip_source_buffer(archive_, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
        if (!source) {
            std::free(copy);
            throwZipError(zip_get_error(archive_), "zip_source_buffer");
        }
        add(name, source, true, mtime);
    }

    // The file is streamed from disk when the archive is closed, so memory does not grow with it.
    void addFile(const QString& name, const QString& path, bool compress, qint64 mtime)
    {
        zip_source_t* source = zip_source_file(archive_, QFile::encodeName(path).constData(), 0, 0);
        if (!source)
            throwZipError(zip_get_error(archive_), "zip_source_file " + path.toStdString());
        add(name, source, compress, mtime);
    }

    void close()
    {
        // A failed zip_close leaves the archive open, so archive_ is cleared only after success.
        if (zip_close(archive_) != 0)
            throwZipError(zip_get_error(archive_), "zip_close");
        archive_ = nullptr;
    }

private:
    void add(const QString& name, zip_source_t* source, bool compress, qint64 mtime)
    {
        const zip_int64_t index = zip_file_add(archive_, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            zip_source_free(source);
            throwZipError(zip_get_error(archive_), "zip_file_add " + name.toStdString());
        }
        // The mode sits in the upper 16 bits of the attributes: octal 0100600 shifted by 16 is
        // 0x81800000.
        const auto at = static_cast<zip_uint64_t>(index);
        // Level 0 would be libzip's default, its slowest level: a semester's database took ten
        // seconds there against under one here, for a file about a quarter larger.
        // A regular file in the Unix mode bits, so that a restore can tell links apart reliably.
        if (zip_set_file_compression(archive_, at, compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     compress ? kDeflateLevel : 0) != 0 ||
            zip_file_set_mtime(archive_, at, static_cast<time_t>(mtime), 0) != 0 ||
            zip_file_set_external_attributes(archive_, at, 0, ZIP_OPSYS_UNIX, (S_IFREG | 0600u) << 16) != 0)
            throwZipError(zip_get_error(archive_), "zip entry " + name.toStdString());
    }

    zip_t* archive_ = nullptr;
};

QByteArray manifestJson(const QDateTime& now)
{
    // The fields keep this order. The time is in UTC: 12:30 at UTC+2 is written as 10:30 with a
    // trailing Z.
    nlohmann::ordered_json manifest;
    manifest["format"] = "brivane-backup";
    manifest["version"] = 1;
    manifest["createdAt"] = now.toUTC().toString(Qt::ISODateWithMs).toStdString();
    manifest["schemaVersion"] = kAppSchemaVersion;
    return QByteArray::fromStdString(manifest.dump());
}

QByteArray preferencesJson(const QMap<QString, QString>& preferences)
{
    // Starting from object() makes an empty map come out as {} and not as null.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    return QByteArray::fromStdString(object.dump());
}

qint64 modifiedSeconds(const QFileInfo& info)
{
    return info.lastModified().toSecsSinceEpoch();
}

} // namespace

QMap<QString, QString> preferencesToCarry(QMap<QString, QString> all, const QStringList& keptKeys)
{
    for (const QString& key : keptKeys)
        all.remove(key);
    return all;
}

void prepareDatabaseCopy(const QString& copyPath, const FtsRebuildStatements& ftsRebuildStatements)
{
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing copy is an error and not a new empty
    // database.
    const int opened = sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The message belongs to the connection, so it is copied before closing. If SQLite could not
    // allocate a connection, db is null and the open code supplies the text.
    const auto fail = [&](const char* what) {
        const std::string text = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        sqlite3_close(db);
        throw std::runtime_error(text);
    };
    if (opened != SQLITE_OK)
        fail("open the database copy");
    QSet<QString> tables;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &select, nullptr) !=
        SQLITE_OK)
        fail("list the copy's tables");
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW)
        tables.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))));
    // Finalized before the check, because sqlite3_close refuses a connection that still has a
    // statement. An end other than SQLITE_DONE means the table list is incomplete.
    sqlite3_finalize(select);
    if (step != SQLITE_DONE)
        fail("list the copy's tables");
    for (const QString& statement : ftsRebuildStatements ? ftsRebuildStatements(tables) : QStringList())
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("rebuild the copy's full-text tables");
    if (sqlite3_close(db) != SQLITE_OK)
        throw std::runtime_error("close the database copy");
}

void writeBackupZip(const QDateTime& now, const QString& copyPath, const QString& supportDir,
                    const QMap<QString, QString>& preferences, const QString& zipPath,
                    const FtsRebuildStatements& ftsRebuildStatements)
{
    try {
        // Must finish before the copy is added, since the entry's modification time is taken from
        // the file as the rebuild leaves it.
        prepareDatabaseCopy(copyPath, ftsRebuildStatements);
        ZipWriter zip(zipPath);
        const qint64 created = now.toSecsSinceEpoch();
        zip.addBytes(QStringLiteral("manifest.json"), manifestJson(now), created);
        zip.addBytes(QStringLiteral("preferences.json"), preferencesJson(preferences), created);
        zip.addFile(QStringLiteral("database.sqlite"), copyPath, true, modifiedSeconds(QFileInfo(copyPath)));
        for (const QString& folder : {QStringLiteral("assets"), QStringLiteral("recordings")}) {
            std::vector<FolderEntry> files;
            for (FolderEntry& entry : listFolderEntries(supportDir + QLatin1Char('/') + folder, true))
                if (entry.kind == FolderEntryKind::file)
                    files.push_back(std::move(entry));
            // Sorting makes the entry order independent of the order in which the folder was
            // listed.
            std::sort(files.begin(), files.end(),
                      [](const FolderEntry& a, const FolderEntry& b) { return a.relativePath < b.relativePath; });
            // Media is stored uncompressed: a.png in assets becomes files/assets/a.png.
            for (const FolderEntry& file : files)
                zip.addFile(QStringLiteral("files/") + folder + QLatin1Char('/') + file.relativePath,
                            file.info.absoluteFilePath(), false, modifiedSeconds(file.info));
        }
        zip.close();
    } catch (...) {
        // Unwinding has already destroyed the ZipWriter and released its handle. QFile::remove
        // does not throw, so the first error is the one rethrown.
        QFile::remove(zipPath);
        throw;
    }
}

QCoro::Task<QString> createBackupArchive(std::shared_ptr<BackupService> service, QString workDir, QDateTime now,
                                         std::function<QCoro::Task<>()> onDatabaseCopied)
{
    // VACUUM INTO refuses a target that already has content, so leftovers of an earlier run must
    // go first.
    QDir(workDir).removeRecursively();
    if (!QDir().mkpath(workDir))
        throw std::runtime_error("cannot create the backup work folder " + workDir.toStdString());
    const QString copyPath = workDir + QStringLiteral("/database.sqlite");
    const QString vacuum = QStringLiteral("VACUUM INTO ?");
    // Bound as a parameter, so a quote in the path needs no escaping.
    const SqlArgs args{SqlValue(copyPath)};
    auto copying = service->database->customStatement(vacuum, args, TableUpdates{});
    co_await std::move(copying);
    // The database is not used after this point, so the callback may close it. The preferences are
    // read afterwards and must still be readable.
    if (onDatabaseCopied) {
        auto notifying = onDatabaseCopied();
        co_await std::move(notifying);
    }
    auto reading = service->preferences.readAll();
    const QMap<QString, QString> preferences = preferencesToCarry(co_await std::move(reading), service->keptKeys);
    const QString zipPath = workDir + QStringLiteral("/backup.zip");
    const QString supportDir = service->supportDir();
    // Everything is captured by value, and the rebuild callback runs on the worker thread. The
    // media folders are listed there too, so they appear as they are then, not as at the snapshot.
    auto writing = backup_internal::runOnWorker(
        [now, copyPath, supportDir, preferences, zipPath, rebuild = service->ftsRebuildStatements] {
            writeBackupZip(now, copyPath, supportDir, preferences, zipPath, rebuild);
        });
    co_await std::move(writing);
    // The archive and the database copy stay in workDir; removing them is up to the caller.
    co_return zipPath;
}

} // namespace brivane
