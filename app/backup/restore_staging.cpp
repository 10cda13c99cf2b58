/*
 * Brings a chosen backup into the staging folder and records it for the next start-up to apply;
 * the live data is not touched here. stageRestoreFromFile has the backup picked into the work
 * folder, opens it with a password when it is sealed, and lets checkAndStageArchive unpack and
 * check it on a worker. commitStagedRestore then writes the record and restarts the app, while
 * discardStagedRestore throws the stage away. The record alone makes a restore pending, so it is
 * written after the stage is complete and removed before the stage is.
 */
#include "app/backup/restore_staging.h"

#include "app/backup/backup_failure.h"
#include "app/backup/internal/posix_file.h"
#include "app/backup/internal/worker.h"
#include "app/backup/sealed_file.h"
#include "app/core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace brivane {

using backup_internal::FileDescriptor;
using backup_internal::openFile;

namespace {

// 1,048,576 bytes per read, so large recordings never have to fit in memory and a piece's length
// fits zlib's uInt.
constexpr std::size_t kPiece = 1 << 20;

BackupException damaged(const QString& detail)
{
    return BackupException(BackupFailure::damaged, detail);
}

class ZipReader {
public:
    explicit ZipReader(const QString& path)
    {
        int code = 0;
        // ZIP_CHECKCONS makes libzip compare the archive's directory with its entries on opening.
        // A failure here means notABackup rather than damaged, since nothing has yet shown that
        // the file is one of ours.
        archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            throw BackupException(BackupFailure::notABackup, text);
        }
    }
    // Closes the archive without writing anything back. It never sees null, because a constructor
    // that throws runs no destructor.
    ~ZipReader() { zip_discard(archive_); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    zip_t* get() const { return archive_; }

private:
    zip_t* archive_ = nullptr;
};

struct ZipFile {
    zip_file_t* file;
    ~ZipFile()
    {
        if (file)
            zip_fclose(file);
    }
};

// The whole content of a small entry; none when it cannot be read.
std::optional<QByteArray> readSmallEntry(zip_t* zip, zip_int64_t index)
{
    zip_stat_t st;
    // The size the archive states is checked before the buffer is allocated: up to 16 MiB
    // (16,777,216 bytes) is read, one byte more is refused. An entry without a stated size is
    // refused too.
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > (16u << 20))
        return std::nullopt;
    ZipFile file{zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0)};
    if (!file.file)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    if (zip_fread(file.file, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
        return std::nullopt;
    return bytes;
}

// Parses JSON only from valid UTF-8; anything else is discarded.
nlohmann::json parseStrictJson(const QByteArray& bytes)
{
    // With exceptions off, bad input gives a discarded value, which is not an object, so the
    // is_object() checks of both callers reject it.
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

struct Manifest {
    QDateTime createdAt;
};

// The order of the checks decides the message: a foreign ZIP is notABackup, a later format is
// newerVersion, and only then can a bad date make it damaged.
Manifest readBackupManifest(zip_t* zip)
{
    const zip_int64_t index = zip_name_locate(zip, "manifest.json", 0);
    if (index < 0)
        throw BackupException(BackupFailure::notABackup, QStringLiteral("no manifest"));
    const std::optional<QByteArray> bytes = readSmallEntry(zip, index);
    if (!bytes)
        throw BackupException(BackupFailure::notABackup, QStringLiteral("manifest"));
    const nlohmann::json manifest = parseStrictJson(*bytes);
    if (!manifest.is_object() || manifest.value("format", nlohmann::json()) != "brivane-backup" ||
        !manifest.contains("version") || !manifest["version"].is_number_integer())
        throw BackupException(BackupFailure::notABackup, QStringLiteral("manifest"));
    // The parser stores non-negative integers as unsigned. Read as int64, 18446744073709551615
    // would turn into -1 and pass as an old version, so each kind is compared in its own type.
    const bool unsignedVersion = manifest["version"].is_number_unsigned();
    if ((unsignedVersion && manifest["version"].get<std::uint64_t>() > 1) ||
        (!unsignedVersion && manifest["version"].get<std::int64_t>() > 1))
        throw BackupException(BackupFailure::newerVersion);
    // Optional here: without it, inspectStagedDatabase still compares the database's own
    // user_version. Present, it refuses a newer backup before anything is unpacked.
    if (manifest.contains("schemaVersion") && manifest["schemaVersion"].is_number_integer()) {
        const auto& schema = manifest["schemaVersion"];
        if ((schema.is_number_unsigned() &&
             schema.get<std::uint64_t>() > static_cast<std::uint64_t>(kAppSchemaVersion)) ||
            (!schema.is_number_unsigned() && schema.get<std::int64_t>() > kAppSchemaVersion))
            throw BackupException(BackupFailure::newerVersion);
    }
    QDateTime createdAt;
    if (manifest.contains("createdAt") && manifest["createdAt"].is_string())
        createdAt =
            QDateTime::fromString(QString::fromStdString(manifest["createdAt"].get<std::string>()), Qt::ISODateWithMs);
    // A missing, non-string or unparsable date leaves createdAt invalid, so one check covers all
    // three.
    if (!createdAt.isValid())
        throw damaged(QStringLiteral("createdAt"));
    return Manifest{createdAt};
}

bool isLinkEntry(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return false;
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 >> 16 is 0xA1FF, octal
    // 0120777, a link. Entries from other systems, or with unreadable attributes, count as
    // ordinary files, and extraction writes their bytes into a regular file anyway.
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Creates the entry's folders below stagingDir, one by one and never through a link.
void makeParents(const QString& stagingDir, const QString& relative)
{
    const QStringList segments = relative.split(QLatin1Char('/'));
    QString path = stagingDir;
    // Stops before the last segment, which is the file itself: "a/b/c.png" makes "a" and "a/b",
    // and "c.png" makes nothing.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        path += QLatin1Char('/') + segments[i];
        // EEXIST is normal for the second entry of a folder, but it does not say what exists. The
        // lstat below does, without following a link: if an earlier entry stored a file "a", then
        // "a/b" is refused as damaged.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
            backup_internal::throwErrno("mkdir", path);
        struct stat info { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            backup_internal::throwErrno("lstat", path);
        if (!S_ISDIR(info.st_mode))
            throw damaged(relative);
    }
}

void extractArchiveEntry(zip_t* zip, zip_uint64_t index, const zip_stat_t& st, const QString& name,
                         const QString& stagingDir, const QString& relative)
{
    makeParents(stagingDir, relative);
    const QString target = stagingDir + QLatin1Char('/') + relative;
    // O_EXCL makes an existing name an error instead of overwriting it, so each file in the stage
    // comes from exactly one entry.
    FileDescriptor out = openFile(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    ZipFile file{zip_fopen_index(zip, index, 0)};
    if (!file.file)
        throw damaged(name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip)));
    std::vector<char> buffer(kPiece);
    for (;;) {
        const zip_int64_t got = zip_fread(file.file, buffer.data(), buffer.size());
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(file.file);
            // A checksum failure found by libzip gets the same "crc" detail as the comparison
            // after the loop.
            if (zip_error_code_zip(error) == ZIP_ER_CRC)
                throw damaged(QStringLiteral("crc ") + name);
            throw damaged(name + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(error)));
        }
        if (got == 0)
            break;
        backup_internal::writeAll(out.get(), buffer.data(), static_cast<std::size_t>(got), target);
    }
    // Closed before the file is read back, so that a write error reported by the close surfaces
    // with its errno and not as a damaged backup.
    out.close(target);
    // Reads the written file again, so this compares what landed on disk with the archive's
    // checksum, not only what was unpacked in memory. Skipped when the archive states no checksum.
    if ((st.valid & ZIP_STAT_CRC) && fileCrc32(target) != st.crc)
        throw damaged(QStringLiteral("crc ") + name);
}

// Runs one statement that gives one value; SQLite errors become damaged with their text.
struct ReadOnlyDatabase {
    sqlite3* db = nullptr;
    ~ReadOnlyDatabase() { sqlite3_close(db); }
    [[noreturn]] void fail() const { throw damaged(QString::fromUtf8(sqlite3_errmsg(db))); }
    QString text(const QString& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            fail();
        const int step = sqlite3_step(statement);
        QString value;
        // Only the first row is read. No row, or a NULL, gives a null string, which toInt() and
        // toLongLong() turn into 0.
        if (step == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // Finalized before fail() can throw: sqlite3_close in the destructor refuses to close a
        // connection that still has an open statement.
        sqlite3_finalize(statement);
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            fail();
        return value;
    }
    QSet<QString> tables() const
    {
        sqlite3_stmt* statement = nullptr;
        // Views are left out, so a view called "notebooks" does not pass for the table.
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr) !=
            SQLITE_OK)
            fail();
        QSet<QString> names;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            fail();
        return names;
    }
};

BackupPaths pathsOf(const BackupService& service)
{
    return BackupPaths{
        .supportDir = service.supportDir(), .workDir = service.workDir(), .databaseFileName = service.databaseFileName};
}

void removeIfPresent(const QString& path)
{
    // isDir() follows links, hence the second test: a link to a folder is removed as a link and
    // the folder's content stays. Results are ignored, so a missing path is fine.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

std::uint32_t fileCrc32(const QString& path)
{
    // O_NOFOLLOW makes a link at path an error rather than a checksum of some other file.
    FileDescriptor in = openFile(path, O_RDONLY | O_NOFOLLOW);
    std::vector<char> buffer(kPiece);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        // A count below the buffer size happens only at the end of the file; the next call then
        // gives 0 and ends the loop. An empty file ends at once with checksum 0.
        const std::size_t got = backup_internal::readFully(in.get(), buffer.data(), buffer.size(), path);
        if (got == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    return static_cast<std::uint32_t>(crc);
}

// Runs twice on the same file: while staging, to refuse a bad one early, and again in
// applyPendingRestore, which uses the map. An empty object is valid and makes the apply remove all
// preferences that are not kept. A single value that is not a string, such as {"a": 1}, rejects
// the whole file.
QMap<QString, QString> validateBackupPreferences(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw damaged(QStringLiteral("preferences"));
    const nlohmann::json json = parseStrictJson(file.readAll());
    if (!json.is_object())
        throw damaged(QStringLiteral("preferences"));
    QMap<QString, QString> preferences;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it->is_string())
            throw damaged(QStringLiteral("preferences"));
        preferences.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    return preferences;
}

// Opens the staged copy read-only and throws unless it is a database this app can use. The checks
// run from the file's structure to its version to its tables, so the counts at the end query only
// tables known to exist.
RestoreSummary inspectStagedDatabase(const QString& path, const QDateTime& createdAt)
{
    ReadOnlyDatabase database;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        database.fail();
    // The file comes from outside: its schema must not run functions with side effects.
    if (sqlite3_exec(database.db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        database.fail();
    // quick_check answers with the single row "ok" or with rows of problems; the first problem
    // becomes the error's detail.
    const QString check = database.text(QStringLiteral("PRAGMA quick_check"));
    if (check != QLatin1String("ok"))
        throw damaged(check);
    const int version = database.text(QStringLiteral("PRAGMA user_version")).toInt();
    if (version > kAppSchemaVersion)
        throw BackupException(BackupFailure::newerVersion);
    // SQLite gives 0 for a database whose version was never set, so 0 is refused here. Versions
    // from 1 up to kAppSchemaVersion are accepted.
    if (version < 1)
        throw damaged(QStringLiteral("user_version"));
    const QSet<QString> tables = database.tables();
    if (!tables.contains(QStringLiteral("notebooks")))
        throw damaged(QStringLiteral("tables"));
    // A missing table counts as 0 instead of failing the query: 3 planner events and no
    // "planner_tasks" table give plannerItems = 3. The name goes into the SQL as text, so pass
    // only literals.
    const auto count = [&](const char* table) -> qint64 {
        const QString name = QString::fromLatin1(table);
        if (!tables.contains(name))
            return 0;
        return database.text(QStringLiteral("SELECT COUNT(*) AS n FROM \"") + name + QLatin1Char('"')).toLongLong();
    };
    return RestoreSummary{.createdAt = createdAt,
                          .notebooks = count("notebooks"),
                          .recordings = count("recordings"),
                          .studyDocs = count("study_docs"),
                          .plannerItems = count("planner_events") + count("planner_tasks")};
}

// Blocking, so it is run on the worker. The manifest is read before the staging folder is created,
// then the entries are unpacked one by one, and the database is inspected last. It either returns
// with a complete stage or throws with the folder removed, including anything that lay in it
// before.
RestoreSummary checkAndStageArchive(const QString& stagingDir, const QString& zipPath)
{
    try {
        ZipReader reader(zipPath);
        zip_t* zip = reader.get();
        const Manifest manifest = readBackupManifest(zip);
        if (!QDir().mkpath(stagingDir))
            backup_internal::throwErrno("mkdir", stagingDir);
        // Holds the normalised names, so two different spellings that lead to one target are
        // caught as duplicates.
        QSet<QString> extracted;
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const auto index = static_cast<zip_uint64_t>(i);
            zip_stat_t st;
            if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
                throw damaged(QString::fromUtf8(zip_strerror(zip)));
            const QString name = QString::fromUtf8(st.name);
            // Folder entries are not needed, because makeParents creates folders from the file
            // names, and the manifest has been read already.
            if (name.endsWith(QLatin1Char('/')) || name == QLatin1String("manifest.json"))
                continue;
            const std::optional<QString> target = normaliseArchiveEntryName(name);
            // A link, or a second entry of one name, could make a later write land elsewhere.
            if (!target || isLinkEntry(zip, index) || extracted.contains(*target))
                throw damaged(name);
            extracted.insert(*target);
            extractArchiveEntry(zip, index, st, name, stagingDir, *target);
        }
        // The database is required and preferences are optional: a backup without them leaves the
        // current preferences as they are when it is applied.
        if (!extracted.contains(QStringLiteral("database.sqlite")))
            throw damaged(QStringLiteral("no database"));
        // The returned map is dropped; the call is made for its exception, so that bad preferences
        // are refused now and not after the restart.
        if (extracted.contains(QStringLiteral("preferences.json")))
            validateBackupPreferences(stagingDir + QStringLiteral("/preferences.json"));
        return inspectStagedDatabase(stagingDir + QStringLiteral("/database.sqlite"), manifest.createdAt.toLocalTime());
    } catch (...) {
        QDir(stagingDir).removeRecursively();
        throw;
    }
}

// Also used by applyPendingRestore to move the phase from "out" to "in". The atomic write matters
// there: after a crash the record holds one phase or the other, never a torn text that readRecord
// would reject.
void writePendingRestoreJson(const BackupPaths& paths, const nlohmann::ordered_json& record)
{
    if (!QDir().mkpath(paths.workDir))
        backup_internal::throwErrno("mkdir", paths.workDir);
    backup_internal::writeFileAtomically(paths.pendingRestoreFile(), QByteArray::fromStdString(record.dump()));
}

// Looks at the record only, so a restore that is staged but not yet committed answers false.
bool isRestorePending(const BackupPaths& paths)
{
    return QFileInfo::exists(paths.pendingRestoreFile());
}

namespace {

// Drops the record before the stage: a record without its stage would be applied as a restore
// of nothing.
void dropStagedRestore(const BackupPaths& paths)
{
    if (QFileInfo::exists(paths.pendingRestoreFile())) {
        if (!QFile::remove(paths.pendingRestoreFile()))
            throw std::runtime_error("cannot remove the staged-restore record");
        // Makes the removal last through a power cut before the stage is deleted. If the record
        // cannot be removed, the throw above leaves the stage whole.
        backup_internal::syncFolder(paths.workDir);
    }
    QDir(paths.stagingDir()).removeRecursively();
}

} // namespace

// Gives the summary once the stage is complete, nothing when picking or the password was
// cancelled, and throws a BackupException otherwise. Nothing is pending until commitStagedRestore
// runs.
QCoro::Task<std::optional<RestoreSummary>> stageRestoreFromFile(std::shared_ptr<BackupService> service,
                                                                AskPassword askPassword, PickBackupInto pickInto,
                                                                std::function<void()> onChecking)
{
    const BackupPaths paths = pathsOf(*service);
    const QString incoming = paths.workDir + QStringLiteral("/incoming");
    const QString incomingZip = paths.workDir + QStringLiteral("/incoming.zip");
    std::exception_ptr failure;
    std::optional<RestoreSummary> summary;
    try {
        // Comes before the picker, so a restore staged earlier is gone even when the student then
        // cancels.
        dropStagedRestore(paths);
        if (!QDir().mkpath(paths.workDir))
            backup_internal::throwErrno("mkdir", paths.workDir);
        auto picking = pickInto(incoming);
        if (!co_await std::move(picking)) {
            removeIfPresent(incoming);
            removeIfPresent(incomingZip);
            co_return std::nullopt;
        }
        QString zipPath = incoming;
        // A file that is not sealed goes to the ZIP reader as it is, which refuses anything that
        // is not a ZIP.
        if (isSealedFile(incoming)) {
            const SealedFileHeader header = readSealedHeader(incoming);
            // This device keeps no key, so the password is always asked for; the key found stays
            // in this frame only.
            auto key = std::make_shared<std::optional<QByteArray>>();
            // May run once per attempt; each attempt replaces *key, and a wrong password leaves it
            // empty. A coroutine lambda reads its captures from the lambda object and not from its
            // own frame, so that object has to live until the attempt has finished.
            const VerifyPassword verify = [header, key](QString password) -> QCoro::Task<bool> {
                auto trying = tryBackupPassword(password, header.check, header.params, header.salt);
                *key = co_await std::move(trying);
                co_return key->has_value();
            };
            auto asking = askPassword(verify);
            // Both are required: a dialog that answers true without a successful attempt has no
            // key to open the file with.
            if (!co_await std::move(asking) || !key->has_value()) {
                removeIfPresent(incoming);
                removeIfPresent(incomingZip);
                co_return std::nullopt;
            }
            // Reported only after the password is accepted; a plain ZIP reports it straight away
            // in the other branch.
            if (onChecking)
                onChecking();
            auto opening =
                openSealedToFile(std::make_shared<InProcessBackupCipher>(), incoming, incomingZip, **key, header);
            co_await std::move(opening);
            zipPath = incomingZip;
        } else if (onChecking) {
            onChecking();
        }
        // A copy for the lambda, so that the worker holds two strings and no reference into this
        // frame.
        const QString staging = paths.stagingDir();
        auto checking =
            backup_internal::runOnWorker([staging, zipPath] { return checkAndStageArchive(staging, zipPath); });
        summary = co_await std::move(checking);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and on failure, after the worker has finished with the ZIP. The unsealed
    // copy in particular must not stay behind.
    removeIfPresent(incoming);
    removeIfPresent(incomingZip);
    if (failure) {
        // checkAndStageArchive has already removed its own folder when it was the one that failed;
        // this covers the other steps and does nothing if the folder is gone.
        QDir(paths.stagingDir()).removeRecursively();
        throw toBackupException(failure);
    }
    co_return summary;
}

QCoro::Task<> commitStagedRestore(std::shared_ptr<BackupService> service)
{
    nlohmann::ordered_json record;
    // "out" tells the apply that the live data has not been moved aside yet. It changes this to
    // "in" once that is done.
    record["phase"] = "out";
    // Stored in the record because the apply runs before any provider container exists and so
    // cannot ask the service for the keys.
    record["kept"] = nlohmann::ordered_json::array();
    for (const QString& key : service->keptKeys)
        record["kept"].push_back(key.toStdString());
    // Written before the restart, whose start-up looks for the record. If writing throws, the app
    // is not restarted and keeps its current data.
    writePendingRestoreJson(pathsOf(*service), record);
    auto restarting = service->restart();
    co_await std::move(restarting);
}

QCoro::Task<> discardStagedRestore(std::shared_ptr<BackupService> service)
{
    // Also removes a record that was already written, and throws if that fails.
    dropStagedRestore(pathsOf(*service));
    co_return;
}

} // namespace brivane
