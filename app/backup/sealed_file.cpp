/*
 * Turns a password into a master key and uses it to encrypt a backup into, or decrypt it from, a
 * chunked AES-256-GCM file. Argon2id yields the master key, a stored 16-byte check value tells a
 * right password from a wrong one, and HKDF mixes the master key with a per-file salt into the key
 * that encrypts the chunks. To seal, a header is encoded, written in the clear and bound to the
 * chunks as authenticated data. To open, the header is parsed first, the password is tested
 * against it, and the chunks are then decrypted in order. The asynchronous functions run the
 * blocking ones on a worker and remove the files that must not remain.
 */
#include "app/backup/sealed_file.h"

#include "app/backup/backup_failure.h"
#include "app/backup/internal/posix_file.h"
#include "app/backup/internal/worker.h"

#include <QFile>

#include <algorithm>
#include <argon2.h>
#include <array>
#include <climits>
#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace brivane {

using backup_internal::FileDescriptor;
using backup_internal::openFile;
using backup_internal::readFully;
using backup_internal::writeAll;

namespace {

// Fixed for every file this app must open: changing either makes every earlier backup unreadable.
constexpr char kCheckLabel[] = "Brivane backup check v1";  // 23 bytes
constexpr char kFileKeyLabel[] = "Brivane backup file v1"; // 22 bytes
// sizeof counts the closing NUL, which is not part of either label; the uses below subtract one in
// the same way.
static_assert(sizeof(kCheckLabel) - 1 == 23 && sizeof(kFileKeyLabel) - 1 == 22);

constexpr int kKeySize = 32;

// Library failures become std::runtime_error, while bad file content is reported as
// BackupException, so callers can tell the two apart.
[[noreturn]] void throwOpenSsl(const char* what)
{
    throw std::runtime_error(std::string("OpenSSL: ") + what + " failed");
}

// The cipher set-up takes the key as a bare pointer and reads 32 bytes from it, so a shorter array
// would be read past its end.
void requireKeySize(const QByteArray& key)
{
    if (key.size() != kKeySize)
        throw std::invalid_argument("a backup key must be 32 bytes, not " + std::to_string(key.size()));
}

// Most significant byte first, whatever the machine's own order: 65536 is written as 00 01 00 00.
void putBigEndian32(QByteArray& out, std::uint32_t v)
{
    out.append(static_cast<char>(v >> 24)).append(static_cast<char>(v >> 16));
    out.append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
}

// The caller makes sure that four bytes exist from the given position on.
std::uint32_t bigEndian32(const QByteArray& bytes, int at)
{
    // The step through unsigned char matters where char is signed: 0x80 would otherwise widen to
    // 0xFFFFFF80 and overwrite the higher bytes in the OR.
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// Three zero bytes, the chunk index in eight big-endian bytes, then the last-chunk flag. Index 1
// as the last chunk gives ten zero bytes followed by 01 01. The index makes moved or repeated
// chunks fail authentication, and the flag does the same for a file cut at a chunk boundary.
std::array<unsigned char, 12> chunkNonce(std::uint64_t index, bool last)
{
    std::array<unsigned char, 12> nonce{};
    for (int i = 0; i < 8; ++i)
        nonce[3 + i] = static_cast<unsigned char>(index >> (56 - 8 * i));
    nonce[11] = last ? 1 : 0;
    return nonce;
}

// Owns one OpenSSL cipher context, so that a throw in the middle of the chunk loop still frees it.
// Copying is off because two owners would free the same context.
struct CipherContext {
    CipherContext()
        : ctx(EVP_CIPHER_CTX_new())
    {
        if (!ctx)
            throwOpenSsl("EVP_CIPHER_CTX_new");
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

// None for a value that is not a string or not valid Base64; the type is checked first because
// get_ref throws on a mismatch.
std::optional<QByteArray> decodeBase64Strict(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    // Without the abort flag Qt skips characters outside the alphabet, and a damaged salt could
    // decode to different bytes instead of being refused.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// None when the key is absent or the number has a fraction or exponent form, such as 8192.0, which
// the JSON library holds as floating point.
std::optional<int> integerMember(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    const auto v = it->get<std::int64_t>();
    // Checked before narrowing: 4294975488 is 2^32 + 8192 and would otherwise shrink to an
    // acceptable looking 8192.
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

// These values can come from a stored lock or a file header, so the bounds cap the work and memory
// a single derivation may take. With m counted in KiB, as Argon2 does, the range is 8 MiB to 256
// MiB. parseSealedHeader repeats the same limits; change both together, or files could be sealed
// that no longer parse.
bool kdfParamsAccepted(const BackupKdfParams& params)
{
    return params.m >= 8192 && params.m <= 262144 && params.t >= 1 && params.t <= 10 && params.p >= 1 && params.p <= 4;
}

// Reads the text written by encodeBackupLock. Any missing, mistyped or out-of-range member gives
// none rather than an exception.
std::optional<BackupLock> parseBackupLock(const QString& text)
{
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object and so fails the next test.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto m = integerMember(json, "m");
    const auto t = integerMember(json, "t");
    const auto p = integerMember(json, "p");
    if (!m || !t || !p)
        return std::nullopt;
    BackupLock lock{.params = {*m, *t, *p}};
    // The presence tests must come before the lookups below: on a const object, operator[]
    // requires that the key exists.
    if (!kdfParamsAccepted(lock.params) || !json.contains("salt") || !json.contains("check"))
        return std::nullopt;
    const auto salt = decodeBase64Strict(json["salt"]);
    const auto check = decodeBase64Strict(json["check"]);
    if (!salt || salt->size() != 16 || !check || check->size() != 16)
        return std::nullopt;
    lock.salt = *salt;
    lock.check = *check;
    return lock;
}

// Members keep the order in which they are inserted. The result parses back only if the parameters
// are within bounds and salt and check are 16 bytes each.
QString encodeBackupLock(const BackupLock& lock)
{
    nlohmann::ordered_json json;
    json["m"] = lock.params.m;
    json["t"] = lock.params.t;
    json["p"] = lock.params.p;
    json["salt"] = lock.salt.toBase64().toStdString();
    json["check"] = lock.check.toBase64().toStdString();
    return QString::fromStdString(json.dump());
}

// Blocking, and slow by design; deriveBackupKey is the form for coroutines. The same password,
// salt and parameters give the same key, so a change to any of them, or to the UTF-8 encoding,
// locks out existing backups.
QByteArray deriveBackupKeyNow(const QString& password, const QByteArray& salt, const BackupKdfParams& params)
{
    if (!kdfParamsAccepted(params))
        throw std::invalid_argument("Argon2id parameters out of bounds");
    const QByteArray secret = password.toUtf8();
    QByteArray key(kKeySize, Qt::Uninitialized);
    const int rc =
        argon2id_hash_raw(static_cast<uint32_t>(params.t), static_cast<uint32_t>(params.m),
                          static_cast<uint32_t>(params.p), secret.constData(), static_cast<size_t>(secret.size()),
                          salt.constData(), static_cast<size_t>(salt.size()), key.data(), kKeySize);
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("Argon2id: ") + argon2_error_message(rc));
    return key;
}

// The arguments are taken by value and copied into the job, so they stay valid while the coroutine
// is suspended and the worker runs.
QCoro::Task<QByteArray> deriveBackupKey(QString password, QByteArray salt, BackupKdfParams params)
{
    auto deriving =
        backup_internal::runOnWorker([password, salt, params] { return deriveBackupKeyNow(password, salt, params); });
    co_return co_await std::move(deriving);
}

// The first 16 of the 32 bytes of HMAC-SHA256 over a fixed label, keyed with the master key. It is
// stored beside the salt, so a password can be tested without decrypting any chunk.
QByteArray backupCheckValue(const QByteArray& masterKey)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, masterKey.constData(),
                   static_cast<size_t>(masterKey.size()), reinterpret_cast<const unsigned char*>(kCheckLabel),
                   sizeof(kCheckLabel) - 1, mac, sizeof(mac), &length) ||
        length < 16)
        throwOpenSsl("HMAC-SHA256");
    return QByteArray(reinterpret_cast<const char*>(mac), 16);
}

// Unequal lengths return early; for equal lengths the time taken does not depend on where the
// first difference lies. Two empty arrays are equal.
bool bytesEqualConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray secureRandomBytes(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // RAND_bytes reports failure as 0 or -1, so anything but 1 must throw; otherwise the
    // uninitialized buffer would be handed out as random. Zero bytes asked for gives an empty
    // array.
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), n) != 1)
        throwOpenSsl("RAND_bytes");
    return bytes;
}

// None means a wrong password; other failures throw. Check and salt are both byte arrays, so
// swapping them compiles but makes the right password fail.
QCoro::Task<std::optional<QByteArray>> tryBackupPassword(QString password, QByteArray expectedCheck,
                                                         BackupKdfParams params, QByteArray salt)
{
    auto deriving = deriveBackupKey(password, salt, params);
    QByteArray key = co_await std::move(deriving);
    if (!bytesEqualConstantTime(backupCheckValue(key), expectedCheck))
        co_return std::nullopt;
    co_return key;
}

// Writes the fixed layout: magic at 0, version at 7, kdf at 8, m at 9, t at 13, p at 17, salt at
// 18, check at 34, file salt at 50 and chunk size at 82, 86 bytes in all. parseSealedHeader reads
// the same offsets, and openSealedToFile encodes a parsed header again, so the two must remain
// exact inverses.
QByteArray encodeSealedHeader(const SealedFileHeader& header)
{
    QByteArray out;
    out.reserve(kSealedHeaderSize);
    out.append(kSealedMagic, 7);
    out.append(char(1)); // version
    out.append(char(1)); // kdf: Argon2id
    putBigEndian32(out, static_cast<std::uint32_t>(header.params.m));
    putBigEndian32(out, static_cast<std::uint32_t>(header.params.t));
    out.append(static_cast<char>(header.params.p));
    // Padding with zeros and cutting to width keep the later fields at their offsets even if an
    // array has an unexpected length.
    out.append(header.salt.leftJustified(16, '\0', true));
    out.append(header.check.leftJustified(16, '\0', true));
    out.append(header.fileSalt.leftJustified(32, '\0', true));
    putBigEndian32(out, header.chunkSize);
    return out;
}

// Rejects a header before its numbers are used for key derivation or buffer sizes. The order of
// the tests decides which failure the student is told about.
SealedFileHeader parseSealedHeader(const QByteArray& bytes)
{
    if (bytes.size() < 8)
        throw BackupException(BackupFailure::notABackup);
    const auto version = static_cast<unsigned char>(bytes[7]);
    // Tested before the full length, because a later version may have a header of another size: a
    // short file with version 2 is reported as newer, not as damaged.
    if (version > 1)
        throw BackupException(BackupFailure::newerVersion);
    if (version == 0 || bytes.size() < kSealedHeaderSize)
        throw BackupException(BackupFailure::damaged, QStringLiteral("header"));
    if (static_cast<unsigned char>(bytes[8]) != 1)
        throw BackupException(BackupFailure::damaged, QStringLiteral("kdf"));
    const std::uint32_t m = bigEndian32(bytes, 9);
    const std::uint32_t t = bigEndian32(bytes, 13);
    const std::uint32_t p = static_cast<unsigned char>(bytes[17]);
    const std::uint32_t chunkSize = bigEndian32(bytes, 82);
    // The comparison is done on unsigned values, so FF FF FF FF is simply too large and cannot
    // turn into -1. The upper limits also make the casts to int below lossless.
    if (m < 8192 || m > 262144 || t < 1 || t > 10 || p < 1 || p > 4 || chunkSize < 65536 || chunkSize > 16777216)
        throw BackupException(BackupFailure::damaged, QStringLiteral("header"));
    return SealedFileHeader{.params = {static_cast<int>(m), static_cast<int>(t), static_cast<int>(p)},
                            .salt = bytes.mid(18, 16),
                            .check = bytes.mid(34, 16),
                            .fileSalt = bytes.mid(50, 32),
                            .chunkSize = chunkSize};
}

// A file that cannot be opened or holds fewer than 7 bytes counts as not sealed.
bool isSealedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(7) == QByteArray(kSealedMagic, 7);
}

SealedFileHeader readSealedHeader(const QString& path)
{
    FileDescriptor fd = openFile(path, O_RDONLY);
    QByteArray bytes(kSealedHeaderSize, Qt::Uninitialized);
    // Shrinking to the bytes really read lets parseSealedHeader judge a short file by its true
    // length; fewer than 8 bytes ends as notABackup.
    bytes.resize(static_cast<qsizetype>(readFully(fd.get(), bytes.data(), kSealedHeaderSize, path)));
    return parseSealedHeader(bytes);
}

// HKDF-SHA256 over the master key, with the file's own salt and a fixed label. A fresh salt gives
// each file its own key, which is why chunk numbers can start at 0 in every file without repeating
// a nonce under one key.
QByteArray deriveFileKey(const QByteArray& masterKey, const QByteArray& fileSalt)
{
    requireKeySize(masterKey);
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        throwOpenSsl("EVP_KDF_fetch HKDF");
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so this one can be released at once,
    // also when creating the context failed.
    EVP_KDF_free(kdf);
    if (!ctx)
        throwOpenSsl("EVP_KDF_CTX_new");
    char digest[] = "SHA256";
    // OpenSSL wants writable pointers, and data() detaches these copies from the caller's arrays.
    // The parameters below only point into them, so they must live until the derivation is done.
    QByteArray key = masterKey, salt = fileSalt;
    QByteArray info(kFileKeyLabel, sizeof(kFileKeyLabel) - 1);
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key.data(), static_cast<size_t>(key.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), static_cast<size_t>(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), static_cast<size_t>(info.size())),
        OSSL_PARAM_construct_end()};
    QByteArray out(kKeySize, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), kKeySize, params);
    EVP_KDF_CTX_free(ctx);
    // Clears the detached copy; the caller's master key stays intact. This comes before the result
    // is tested, so it happens on failure too.
    OPENSSL_cleanse(key.data(), static_cast<size_t>(key.size()));
    if (ok != 1)
        throwOpenSsl("HKDF-SHA256");
    return out;
}

// Blocking. Writes the header, then the chunks, each as ciphertext followed by its tag. The header
// bytes must be the ones a reader will rebuild, and the key must not have sealed another file.
void sealChunks(int chunkSize, const QByteArray& headerBytes, const QByteArray& fileKey, const QString& source,
                const QString& target)
{
    requireKeySize(fileKey);
    if (chunkSize <= 0)
        throw std::invalid_argument("chunk size must be positive");
    FileDescriptor in = openFile(source, O_RDONLY);
    struct stat info { };
    if (::fstat(in.get(), &info) != 0)
        backup_internal::throwErrno("stat", source);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // There are n full chunks and one last chunk with the remainder, which may be empty. With
    // chunks of 65536, a source of 131072 bytes gives 65536, 65536 and 0, and an empty source
    // gives a single empty chunk, so a last-chunk marker always exists.
    const std::uint64_t n = size / static_cast<std::uint64_t>(chunkSize);
    FileDescriptor out = openFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    writeAll(out.get(), headerBytes.constData(), static_cast<std::size_t>(headerBytes.size()), target);

    CipherContext cipher;
    const auto* key = reinterpret_cast<const unsigned char*>(fileKey.constData());
    // Cipher first, then nonce length, then key. The key stays in the context, and the loop sets
    // just a new nonce for each chunk.
    if (EVP_EncryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(cipher.ctx, nullptr, nullptr, key, nullptr) != 1)
        throwOpenSsl("AES-256-GCM set-up");
    std::vector<unsigned char> plain(static_cast<std::size_t>(chunkSize));
    std::vector<unsigned char> sealed(static_cast<std::size_t>(chunkSize) + kSealedTagSize);
    for (std::uint64_t i = 0; i <= n; ++i) {
        const bool last = i == n;
        const std::size_t want = last ? static_cast<std::size_t>(size % static_cast<std::uint64_t>(chunkSize))
                                      : static_cast<std::size_t>(chunkSize);
        const std::size_t got = readFully(in.get(), reinterpret_cast<char*>(plain.data()), want, source);
        const auto nonce = chunkNonce(i, last);
        int length = 0, tail = 0;
        // The update without an output buffer feeds in the header as authenticated data, so a
        // changed header makes the tags fail. It has to precede the text, and the tag exists only
        // after the final call. The second update overwrites length, so the header is not counted
        // as output.
        if (EVP_EncryptInit_ex(cipher.ctx, nullptr, nullptr, nullptr, nonce.data()) != 1 ||
            EVP_EncryptUpdate(cipher.ctx, nullptr, &length,
                              reinterpret_cast<const unsigned char*>(headerBytes.constData()),
                              static_cast<int>(headerBytes.size())) != 1 ||
            EVP_EncryptUpdate(cipher.ctx, sealed.data(), &length, plain.data(), static_cast<int>(got)) != 1 ||
            EVP_EncryptFinal_ex(cipher.ctx, sealed.data() + length, &tail) != 1 ||
            EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_GET_TAG, kSealedTagSize, sealed.data() + length + tail) != 1)
            throwOpenSsl("AES-256-GCM encryption");
        writeAll(out.get(), reinterpret_cast<const char*>(sealed.data()),
                 static_cast<std::size_t>(length + tail) + kSealedTagSize, target);
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    out.close(target);
}

// Blocking counterpart of sealChunks. A chunk is written only after its tag was verified, but
// earlier chunks are already in the target when a later one fails, so the caller has to discard
// the target on any exception.
void openChunks(int chunkSize, const QByteArray& headerBytes, const QByteArray& fileKey, const QString& source,
                const QString& target)
{
    requireKeySize(fileKey);
    if (chunkSize <= 0)
        throw std::invalid_argument("chunk size must be positive");
    FileDescriptor in = openFile(source, O_RDONLY);
    FileDescriptor out = openFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    struct stat info { };
    if (::fstat(in.get(), &info) != 0)
        backup_internal::throwErrno("stat", source);

    QByteArray onDisk(headerBytes.size(), Qt::Uninitialized);
    onDisk.resize(
        static_cast<qsizetype>(readFully(in.get(), onDisk.data(), static_cast<std::size_t>(onDisk.size()), source)));
    // A file shorter than the header leaves a shorter array here and fails as well. This also
    // guarantees that the subtraction below does not wrap around.
    if (!bytesEqualConstantTime(onDisk, headerBytes))
        throw BackupException(BackupFailure::damaged, QStringLiteral("header"));

    CipherContext cipher;
    const auto* key = reinterpret_cast<const unsigned char*>(fileKey.constData());
    if (EVP_DecryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_DecryptInit_ex(cipher.ctx, nullptr, nullptr, key, nullptr) != 1)
        throwOpenSsl("AES-256-GCM set-up");

    std::uint64_t remaining = static_cast<std::uint64_t>(info.st_size) - static_cast<std::uint64_t>(headerBytes.size());
    std::vector<unsigned char> sealed(static_cast<std::size_t>(chunkSize) + kSealedTagSize);
    std::vector<unsigned char> plain(static_cast<std::size_t>(chunkSize) + kSealedTagSize);
    for (std::uint64_t i = 0;; ++i) {
        // Even an empty chunk carries a tag, so a file that ends after the header, or leaves a few
        // stray bytes behind a full chunk, is cut short.
        if (remaining < kSealedTagSize)
            throw BackupException(BackupFailure::damaged, QStringLiteral("truncated"));
        const std::uint64_t take =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(chunkSize) + kSealedTagSize, remaining);
        // The last chunk is recognized by the file's end alone. If the file was cut right after a
        // full chunk, that chunk is now taken as last, its nonce differs from the one used for
        // sealing, and authentication fails.
        const bool last = take == remaining;
        if (readFully(in.get(), reinterpret_cast<char*>(sealed.data()), static_cast<std::size_t>(take), source) != take)
            throw BackupException(BackupFailure::damaged, QStringLiteral("truncated")); // shrank while read
        const int textLength = static_cast<int>(take) - kSealedTagSize;
        const auto nonce = chunkNonce(i, last);
        int length = 0, tail = 0;
        // Same order as when sealing: nonce, header, text. The expected tag must be set before the
        // final call, which is the one that compares it.
        if (EVP_DecryptInit_ex(cipher.ctx, nullptr, nullptr, nullptr, nonce.data()) != 1 ||
            EVP_DecryptUpdate(cipher.ctx, nullptr, &length,
                              reinterpret_cast<const unsigned char*>(headerBytes.constData()),
                              static_cast<int>(headerBytes.size())) != 1 ||
            EVP_DecryptUpdate(cipher.ctx, plain.data(), &length, sealed.data(), textLength) != 1 ||
            EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_TAG, kSealedTagSize, sealed.data() + textLength) != 1 ||
            EVP_DecryptFinal_ex(cipher.ctx, plain.data() + length, &tail) != 1) {
            // The update has already put unverified text into the buffer, so it is wiped before
            // the exception leaves.
            OPENSSL_cleanse(plain.data(), plain.size());
            throw BackupException(BackupFailure::damaged, QStringLiteral("chunk %1").arg(i));
        }
        writeAll(out.get(), reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(length + tail),
                 target);
        remaining -= take;
        if (last)
            break;
    }
    OPENSSL_cleanse(plain.data(), plain.size());
    out.close(target);
}

// The job gets its own copies of the byte arrays and paths, and the caller's thread is not blocked
// by the encryption.
QCoro::Task<> InProcessBackupCipher::seal(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                                          QString target)
{
    auto sealing = backup_internal::runOnWorker([=] { sealChunks(chunkSize, headerBytes, fileKey, source, target); });
    co_await std::move(sealing);
}

QCoro::Task<> InProcessBackupCipher::open(int chunkSize, QByteArray headerBytes, QByteArray fileKey, QString source,
                                          QString target)
{
    auto opening = backup_internal::runOnWorker([=] { openChunks(chunkSize, headerBytes, fileKey, source, target); });
    co_await std::move(opening);
}

// Seals into a file beside the plain one and returns its path. The plain file is removed on
// success and on failure, so pass a temporary copy. The master key must be the one that the lock's
// salt and parameters derive, because the header offers that lock to whoever later opens the file
// by password.
QCoro::Task<QString> sealBackupFile(std::shared_ptr<BackupCipher> cipher, QString plainPath, QByteArray masterKey,
                                    BackupLock lock)
{
    const QString target = plainPath + QStringLiteral("_sealed");
    std::exception_ptr failure;
    try {
        const SealedFileHeader header{.params = lock.params,
                                      .salt = lock.salt,
                                      .check = lock.check,
                                      .fileSalt = secureRandomBytes(32),
                                      .chunkSize = kSealedChunkSize};
        const QByteArray fileKey = deriveFileKey(masterKey, header.fileSalt);
        auto sealing = cipher->seal(kSealedChunkSize, encodeSealedHeader(header), fileKey, plainPath, target);
        co_await std::move(sealing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A partly written target must not be mistaken for a backup, so both files go before the error
    // is passed on.
    if (failure) {
        QFile::remove(target);
        QFile::remove(plainPath);
        std::rethrow_exception(failure);
    }
    QFile::remove(plainPath);
    co_return target;
}

// The header must be the one read from this source, as its encoding is compared with the bytes on
// disk. Test the password with tryBackupPassword first: a wrong master key shows up here only as
// damage in chunk 0.
QCoro::Task<> openSealedToFile(std::shared_ptr<BackupCipher> cipher, QString sourcePath, QString targetPath,
                               QByteArray masterKey, SealedFileHeader header)
{
    std::exception_ptr failure;
    try {
        const QByteArray fileKey = deriveFileKey(masterKey, header.fileSalt);
        auto opening = cipher->open(static_cast<int>(header.chunkSize), encodeSealedHeader(header), fileKey, sourcePath,
                                    targetPath);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    // The source is consumed whether or not opening worked, so a caller that wants to try again
    // needs another copy.
    QFile::remove(sourcePath);
    if (failure) {
        QFile::remove(targetPath);
        std::rethrow_exception(failure);
    }
}

} // namespace brivane
