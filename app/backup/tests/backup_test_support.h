#pragma once

// What the backup engine's and the backup screens' tests share: a file written in one step, a zip
// archive read back entry by entry, the password service over preferences kept in a map, with
// Argon2id cheap enough to run for real.

#include "app/backup/backup_password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <memory>
#include <vector>

namespace brivane::backup_testing {

// Cheap Argon2id parameters, so that the tests run the real derivation quickly.
inline constexpr BackupKdfParams kFastParams{8192, 1, 1};

// Writes `bytes` to `path`, making its folder first.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One entry of a zip archive as it is stored: whether uncompressed, its time and its Unix
// permission bits.
struct ZipEntry {
    QString name;
    QByteArray content;
    bool stored = false;
    time_t mtime = 0;
    quint32 mode = 0;
};

// The entries of the archive at `path` in their order; none when it does not open or fails its
// consistency check.
inline std::vector<ZipEntry> readZip(const QString& path)
{
    std::vector<ZipEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &system, &attributes);
        ZipEntry entry{QString::fromUtf8(st.name), QByteArray(static_cast<qsizetype>(st.size), '\0'),
                       st.comp_method == ZIP_CM_STORE, st.mtime, (attributes >> 16) & 07777};
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entry.content.data(), st.size);
        zip_fclose(file);
        entries.push_back(entry);
    }
    zip_discard(zip);
    return entries;
}

// Plain functions, not capturing lambdas, so that each coroutine owns its values.
inline QCoro::Task<QMap<QString, QString>> readValues(std::shared_ptr<QMap<QString, QString>> values)
{
    // A copy: the task takes what it is given to return.
    QMap<QString, QString> copy = *values;
    co_return copy;
}
inline QCoro::Task<> writeValue(std::shared_ptr<QMap<QString, QString>> values, QString key, QString value)
{
    values->insert(key, value);
    co_return;
}
inline QCoro::Task<> removeValue(std::shared_ptr<QMap<QString, QString>> values, QString key)
{
    values->remove(key);
    co_return;
}

inline BackupPreferences preferencesIn(std::shared_ptr<QMap<QString, QString>> values)
{
    return BackupPreferences{
        .readAll = [values] { return readValues(values); },
        .write = [values](QString key, QString value) { return writeValue(values, std::move(key), std::move(value)); },
        .remove = [values](QString key) { return removeValue(values, std::move(key)); }};
}

// The service as the app makes it, over `values`, with the fast parameters; without a key store,
// the one that keeps nothing on this computer.
inline std::shared_ptr<BackupPasswordService> passwordServiceOver(std::shared_ptr<QMap<QString, QString>> values,
                                                                  std::shared_ptr<BackupKeyStore> store = {})
{
    auto service = std::make_shared<BackupPasswordService>();
    service->preferences = preferencesIn(std::move(values));
    service->keyStore = store ? std::move(store) : std::make_shared<DeviceBackupKeyStore>();
    service->cipher = std::make_shared<InProcessBackupCipher>();
    service->deriveKey = deriveBackupKey;
    service->defaultParams = kFastParams;
    service->random = secureRandomBytes;
    return service;
}

} // namespace brivane::backup_testing
