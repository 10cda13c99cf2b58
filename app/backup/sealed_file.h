#pragma once

// The password seal of a backup. The password gives a 32-byte master key by Argon2id; the lock
// record kept in the preferences ("backup.lock") holds the parameters, the salt and a check value
// that proves a typed password right without storing it. A sealed file is the archive encrypted in
// chunks of 1 MiB with AES-256-GCM under a key of its own (HKDF of the master key and a random file
// salt), behind an 86-byte header that every chunk authenticates. docs/backup-format.md gives the
// bytes, so the file can be opened without this app.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace brivane {

struct BackupKdfParams {
    int m = 65536; // Argon2id memory in KiB, 8192..262144
    int t = 3;     // iterations, 1..10
    int p = 1;     // lanes, 1..4
    bool operator==(const BackupKdfParams&) const = default;
};

// What every new password gets: 64 MiB, 3 passes, 1 lane.
inline constexpr BackupKdfParams defaultBackupKdfParams{65536, 3, 1};

bool kdfParamsAccepted(const BackupKdfParams& params);

struct BackupLock {
    BackupKdfParams params;
    QByteArray salt;  // 16 random bytes, new for every password
    QByteArray check; // backupCheckValue of the master key
    bool operator==(const BackupLock&) const = default;
};

// The lock as stored: {"m","t","p","salt","check"} with Base64 salt and check. Anything not
// exactly that (bad JSON, a missing or mistyped member, a parameter out of bounds, bad Base64,
// a salt or check not of 16 bytes) reads as no lock, as if no password were set.
std::optional<BackupLock> parseBackupLock(const QString& text);
QString encodeBackupLock(const BackupLock& lock);

// Argon2id (version 0x13) of the password's UTF-8 bytes, 32 bytes out. Blocks for as long as the
// parameters ask; deriveBackupKey runs it on a worker.
QByteArray deriveBackupKeyNow(const QString& password, const QByteArray& salt, const BackupKdfParams& params);
QCoro::Task<QByteArray> deriveBackupKey(QString password, QByteArray salt, BackupKdfParams params);

// The first 16 bytes of HMAC-SHA256 under the master key over a fixed label.
QByteArray backupCheckValue(const QByteArray& masterKey);

// Visits every byte, so the time does not tell where two values first differ.
bool bytesEqualConstantTime(const QByteArray& a, const QByteArray& b);

// n bytes from the operating system's secure generator; throws when it has none to give.
QByteArray secureRandomBytes(int n);

// The master key when the password gives the expected check value, else none.
QCoro::Task<std::optional<QByteArray>> tryBackupPassword(QString password, QByteArray expectedCheck,
                                                         BackupKdfParams params, QByteArray salt);

inline constexpr int kSealedHeaderSize = 86;
inline constexpr int kSealedChunkSize = 1 << 20;
inline constexpr int kSealedTagSize = 16;
inline constexpr char kSealedMagic[] = "BRIVANE"; // 7 bytes, no terminator in the file

struct SealedFileHeader {
    BackupKdfParams params;
    QByteArray salt;     // 16 bytes, of the lock used
    QByteArray check;    // 16 bytes, of the lock used
    QByteArray fileSalt; // 32 random bytes
    std::uint32_t chunkSize = kSealedChunkSize;
};

QByteArray encodeSealedHeader(const SealedFileHeader& header);
// Throws BackupException: fewer than 8 bytes notABackup; version above 1 newerVersion; version 0
// or a short header damaged "header"; a kdf other than Argon2id damaged "kdf"; parameters or
// chunk size out of bounds damaged "header". The magic is not looked at (isSealedFile does).
SealedFileHeader parseSealedHeader(const QByteArray& bytes);
// True when the file starts with the 7 magic bytes.
bool isSealedFile(const QString& path);
// Parses up to the first 86 bytes of the file.
SealedFileHeader readSealedHeader(const QString& path);

// HKDF-SHA256 of the master key with the file salt and a fixed label: the key of one file.
QByteArray deriveFileKey(const QByteArray& masterKey, const QByteArray& fileSalt);

// The chunk loops, blocking. Chunk i is AES-256-GCM under the file key with the nonce
// 0,0,0, i as 8 bytes big-endian, 1 for the last chunk else 0, and the header as associated data;
// the last chunk always exists (empty when the size is a multiple of the chunk size). Opening
// throws BackupException damaged "header", "truncated" or "chunk <i>" and writes a chunk's plain
// bytes only after its tag was verified.
void sealChunks(int chunkSize, const QByteArray& headerBytes, const QByteArray& fileKey, const QString& source,
                const QString& target);
void openChunks(int chunkSize, const QByteArray& headerBytes, const QByteArray& fileKey, const QString& source,
                const QString& target);

class BackupCipher {
public:
    virtual ~BackupCipher() = default;
    virtual QCoro::Task<> seal(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                               QString target) = 0;
    virtual QCoro::Task<> open(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                               QString target) = 0;
};

// The chunk loops on a worker thread.
class InProcessBackupCipher final : public BackupCipher {
public:
    QCoro::Task<> seal(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                       QString target) override;
    QCoro::Task<> open(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                       QString target) override;
};

// Seals plainPath into plainPath + "_sealed" under the lock's parameters with a new file salt
// and answers that path. The plain file is deleted in every outcome, the sealed one on failure.
QCoro::Task<QString> sealBackupFile(std::shared_ptr<BackupCipher> cipher, QString plainPath, QByteArray masterKey,
                                    BackupLock lock);
// Opens a sealed file into targetPath and deletes the sealed source; on failure deletes both, so
// no partly opened archive stays behind.
QCoro::Task<> openSealedToFile(std::shared_ptr<BackupCipher> cipher, QString sourcePath, QString targetPath,
                               QByteArray masterKey, SealedFileHeader header);

} // namespace brivane
