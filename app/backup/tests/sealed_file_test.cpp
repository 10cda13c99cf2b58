/*
 * Checks the sealed backup format from the key up: the lock record, the key derivation, the header
 * and the encrypted chunks. The fixture seals a plain file under a lock made from one password,
 * and openWithPassword takes the same path as a restore to open it again. The tests compare sizes
 * and header bytes with fixed offsets, then change single bytes or cut the file and expect a
 * particular failure for each. The last test has a separate Python program open a sealed file.
 */
#include "app/backup/backup_failure.h"
#include "app/backup/sealed_file.h"
#include "app/backup/tests/backup_test_support.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace brivane {
namespace {

using backup_testing::kFastParams;
using backup_testing::writeBytes;
using testing::await;

// One test tries the same words with a capital C, so passwords must be compared with their case.
const QString kPassword = QStringLiteral("correct horse");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seed is fixed, so equal sizes give equal bytes. Two files sealed from it under one lock
// therefore share plain text, password and key, and differ only through the salt of each file.
QByteArray randomPlain(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

// The salt is drawn anew on each call, so two locks for one password lead to different keys. The
// key itself is dropped; the lock keeps just the value to check it against.
BackupLock makeLock(const QString& password)
{
    const QByteArray salt = secureRandomBytes(16);
    const QByteArray key = deriveBackupKeyNow(password, salt, kFastParams);
    return BackupLock{.params = kFastParams, .salt = salt, .check = backupCheckValue(key)};
}

// The whole opening of a restore: header, password against the header's check, then the chunks.
// Answers the failure as "<kind> <detail>", "wrong password", or "" when the file opened.
QString openWithPassword(const QString& sealed, const QString& target, const QString& password)
{
    try {
        const SealedFileHeader header = readSealedHeader(sealed);
        // The key comes from the parameters and salt in the file's own header. A changed salt or
        // memory parameter thus yields another key and ends as "wrong password", before a chunk is
        // read or the target is written.
        const std::optional<QByteArray> key =
            await(tryBackupPassword(password, header.check, header.params, header.salt));
        if (!key)
            return QStringLiteral("wrong password");
        await(openSealedToFile(std::make_shared<InProcessBackupCipher>(), sealed, target, *key, header));
        return QString();
    } catch (const BackupException& e) {
        return backupFailureName(e.failure()) + QLatin1Char(' ') + e.detail().value_or(QStringLiteral("-"));
    }
}

// Keeps the plain, sealed and opened files of a test in one temporary folder that is removed with
// the fixture.
class SealedFile : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Seals `plain` under the lock with the password and answers the sealed file's path.
    QString seal(const QByteArray& plain, const BackupLock& lock, const char* name = "backup.zip")
    {
        writeBytes(path(name), plain);
        // The lock must have been made from kPassword. With a lock for another password the
        // header's check value would not match this key, and the file could not be opened by
        // password.
        const QByteArray key = deriveBackupKeyNow(kPassword, lock.salt, lock.params);
        return await(sealBackupFile(std::make_shared<InProcessBackupCipher>(), path(name), key, lock));
    }

    QTemporaryDir dir_;
};

TEST(BackupLockRecord, RoundTripsAndRefusesEveryMalformedRecord)
{
    // Repeated letters make the expected base64 easy to verify: 16 bytes give 24 characters,
    // ending in "==".
    const BackupLock lock{.params = defaultBackupKdfParams, .salt = QByteArray(16, 'a'), .check = QByteArray(16, 'b')};
    EXPECT_EQ(encodeBackupLock(lock),
              QStringLiteral(
                  R"({"m":65536,"t":3,"p":1,"salt":"YWFhYWFhYWFhYWFhYWFhYQ==","check":"YmJiYmJiYmJiYmJiYmJiYg=="})"));
    EXPECT_EQ(parseBackupLock(encodeBackupLock(lock)), lock);

    const QString salt = QStringLiteral("YWFhYWFhYWFhYWFhYWFhYQ==");
    // Valid base64 that decodes to 15 bytes, so it is refused for its length and not for its
    // encoding.
    const QString salt15 = QString::fromLatin1(QByteArray(15, 'a').toBase64());
    // The good salt also serves as the check value. All four texts go into one arg call, which
    // fills the places in a single pass and leaves the inserted text alone.
    const auto record = [&](const QString& m, const QString& s, const QString& t = QStringLiteral("3")) {
        return QStringLiteral(R"({"m":%1,"t":%2,"p":1,"salt":"%3","check":"%4"})").arg(m, t, s, salt);
    };
    // The rows cover m too small, m too large, a short salt, broken base64, a fractional number, a
    // number given as text, t too large, a missing check, and texts that are no JSON object. Each
    // must give no lock instead of an exception.
    for (const QString& bad :
         {record(QStringLiteral("4096"), salt), record(QStringLiteral("262145"), salt),
          record(QStringLiteral("65536"), salt15), record(QStringLiteral("65536"), QStringLiteral("!!!!")),
          record(QStringLiteral("65536.5"), salt), record(QStringLiteral("65536"), salt, QStringLiteral("\"3\"")),
          record(QStringLiteral("65536"), salt, QStringLiteral("11")),
          QStringLiteral(R"({"m":65536,"t":3,"p":1,"salt":"YWFhYWFhYWFhYWFhYWFhYQ=="})"), QStringLiteral("[1,2]"),
          QStringLiteral("{"), QString()})
        EXPECT_EQ(parseBackupLock(bad), std::nullopt) << bad.toStdString();
}

TEST(BackupKey, DerivesArgon2idAndChecksThePassword)
{
    // Argon2id, version 0x13, 32 bytes: the same key for the same input, another for another salt.
    const QByteArray salt(16, 's');
    const QByteArray key = deriveBackupKeyNow(kPassword, salt, kFastParams);
    ASSERT_EQ(key.size(), 32);
    // The awaited derivation must agree with the direct one, or a file sealed through one could
    // not be opened through the other.
    EXPECT_EQ(await(deriveBackupKey(kPassword, salt, kFastParams)), key);
    EXPECT_NE(deriveBackupKeyNow(kPassword, QByteArray(16, 't'), kFastParams), key);
    EXPECT_EQ(backupCheckValue(key).size(), 16);
    // A right password is answered with the key itself, so the caller need not derive it a second
    // time.
    EXPECT_EQ(await(tryBackupPassword(kPassword, backupCheckValue(key), kFastParams, salt)), key);
    EXPECT_EQ(await(tryBackupPassword(QStringLiteral("wrong"), backupCheckValue(key), kFastParams, salt)),
              std::nullopt);
    EXPECT_TRUE(bytesEqualConstantTime(QByteArray("abc"), QByteArray("abc")));
    EXPECT_FALSE(bytesEqualConstantTime(QByteArray("abc"), QByteArray("abd")));
    // Inputs of different length count as unequal, even where one is the beginning of the other.
    EXPECT_FALSE(bytesEqualConstantTime(QByteArray("abc"), QByteArray("abcd")));
}

TEST_F(SealedFile, SealsToTheDocumentedSizeAndOpensEqual)
{
    const BackupLock lock = makeLock(kPassword);
    constexpr qsizetype C = kSealedChunkSize;
    // Sizes on both sides of the chunk boundary, plus an empty file, are where the number of
    // chunks changes.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), C - 1, C, C + 1, 2 * C}) {
        SCOPED_TRACE(size);
        const QByteArray plain = randomPlain(size);
        const QString sealed = seal(plain, lock);
        EXPECT_FALSE(QFile::exists(path("backup.zip"))) << "the plain archive is deleted once sealed";
        // There are size / C + 1 chunks, each with its own tag. C - 1 bytes need one chunk, while
        // C bytes need two, the second of them empty, so a file ends in a chunk shorter than C.
        EXPECT_EQ(QFileInfo(sealed).size(), kSealedHeaderSize + size + kSealedTagSize * (size / C + 1));
        const QByteArray head = readAll(sealed).left(kSealedHeaderSize);
        // Seven bytes of magic are followed by one byte for the version and one for the key
        // derivation, both 1.
        EXPECT_EQ(head.left(9), QByteArray("BRIVANE\x01\x01", 9));
        EXPECT_EQ(head.mid(18, 16), lock.salt);
        EXPECT_EQ(head.mid(34, 16), lock.check);
        // The chunk size is stored with the high byte first: 0x00100000 is 1048576.
        EXPECT_EQ(head.mid(82, 4), QByteArray("\x00\x10\x00\x00", 4));
        EXPECT_EQ(openWithPassword(sealed, path("opened.zip"), kPassword), QString());
        EXPECT_EQ(readAll(path("opened.zip")), plain);
        EXPECT_FALSE(QFile::exists(sealed)) << "the sealed copy is deleted once opened";
    }
    // 2 MiB: two full chunks and an empty last one.
    EXPECT_EQ(QFileInfo(seal(randomPlain(2 * C), lock)).size(), 86 + 2097152 + 48);
}

TEST_F(SealedFile, EveryCorruptionFailsWithItsDetailAndLeavesNoPlainFile)
{
    constexpr qsizetype C = kSealedChunkSize;
    const BackupLock lock = makeLock(kPassword);
    // The names differ so that the second seal does not replace the first sealed file.
    const QString good = seal(randomPlain(2 * C), lock, "a.zip");
    const QByteArray sealed = readAll(good);
    const QByteArray other = readAll(seal(randomPlain(2 * C), lock, "b.zip")); // another file salt
    // Chunk 1 starts behind the header, the first full chunk and its tag: 86 + 1048576 + 16 =
    // 1048678.
    const qsizetype chunk1 = kSealedHeaderSize + C + kSealedTagSize;
    // Changes bits of one byte in a copy. On a byte holding 1, a mask of 1 gives 0 and a mask of 3
    // gives 2, which is how the version and kdf rows arrive at their values.
    const auto flipped = [&](qsizetype at, char bit = 1) {
        QByteArray bytes = sealed;
        bytes[at] = static_cast<char>(bytes[at] ^ bit);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
        // Rows without a fourth value open with the right password, so "wrong password" there
        // stems from the changed header.
        QString password = kPassword;
    };
    // The intact file has 2097286 bytes: the header, two full chunks and an empty chunk of 16 tag
    // bytes. One byte less leaves 15, too few for a tag, hence "truncated". Sixteen less removes
    // the last chunk neatly, and chunk 1 fails although its bytes are intact, because a chunk's
    // seal also covers whether it is the last. One byte more belongs to the last chunk and breaks
    // chunk 2.
    std::vector<Case> cases{
        {"truncated by 1", sealed.chopped(1), "damaged truncated"},
        {"truncated by 16: the last chunk gone", sealed.chopped(16), "damaged chunk 1"},
        {"truncated by 17", sealed.chopped(17), "damaged chunk 1"},
        {"cut at a chunk boundary", sealed.left(chunk1), "damaged chunk 0"},
        {"cut right after the header", sealed.left(kSealedHeaderSize), "damaged truncated"},
        {"one byte appended", sealed + QByteArray(1, 'x'), "damaged chunk 2"},
        {"a chunk from another file",
         sealed.left(chunk1) + other.mid(chunk1, C + kSealedTagSize) + sealed.mid(chunk1 + C + kSealedTagSize),
         "damaged chunk 1"},
        {"a ciphertext byte", flipped(kSealedHeaderSize + 5), "damaged chunk 0"},
        {"a tag byte of the last chunk", flipped(sealed.size() - 1), "damaged chunk 2"},
        {"magic", flipped(0), "damaged header"},
        {"version 0", flipped(7, 1), "damaged header"},
        {"version 2", flipped(7, 3), "newerVersion -"},
        {"kdf 2", flipped(8, 3), "damaged kdf"},
        {"m out of bounds", flipped(9), "damaged header"},
        {"m in bounds but another", flipped(12), "wrong password"},
        {"t 0", flipped(16), "damaged header"},
        {"p 0", flipped(17), "damaged header"},
        {"salt", flipped(18), "wrong password"},
        {"check", flipped(40), "wrong password"},
        {"chunk size out of bounds", flipped(82), "damaged header"},
        {"chunk size in bounds but another", flipped(84), "damaged chunk 0"},
        {"the magic alone", QByteArray("BRIVANE"), "notABackup -"},
        {"a short header", sealed.left(40), "damaged header"},
        {"a wrong password", sealed, "wrong password", QStringLiteral("Correct horse")},
    };
    // Bytes 50 to 81 are the file salt. The password check does not depend on it, so the password
    // passes and the first chunk fails to open.
    for (qsizetype at = 50; at < 82; ++at)
        cases.push_back({"file salt", flipped(at), "damaged chunk 0"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("incoming"), c.bytes);
        EXPECT_EQ(openWithPassword(path("incoming"), path("incoming.zip"), c.password), c.expected);
        EXPECT_FALSE(QFile::exists(path("incoming.zip"))) << "no plain file is left";
    }
}

TEST(SealedHeader, ParsesVersionAndBoundsInOrder)
{
    SealedFileHeader header{.params = defaultBackupKdfParams,
                            .salt = QByteArray(16, 1),
                            .check = QByteArray(16, 2),
                            .fileSalt = QByteArray(32, 3)};
    const QByteArray bytes = encodeSealedHeader(header);
    ASSERT_EQ(bytes.size(), kSealedHeaderSize);
    const SealedFileHeader parsed = parseSealedHeader(bytes);
    EXPECT_EQ(parsed.params, header.params);
    EXPECT_EQ(parsed.fileSalt, header.fileSalt);
    // Encoding the parsed header again covers the fields not compared one by one above.
    EXPECT_EQ(encodeSealedHeader(parsed), bytes);

    const auto failureOf = [](const QByteArray& b) -> QString {
        try {
            parseSealedHeader(b);
            return QStringLiteral("parsed");
        } catch (const BackupException& e) {
            return backupFailureName(e.failure()) + QLatin1Char(' ') + e.detail().value_or(QStringLiteral("-"));
        }
    };
    // Eleven bytes are far too short for a header, yet the answer is newerVersion: the version is
    // read before the length is judged, as a later version may have another layout.
    EXPECT_EQ(failureOf(QByteArray("BRIVANE\x02", 8) + QByteArray(3, '\xff')), QStringLiteral("newerVersion -"));
    EXPECT_EQ(failureOf(QByteArray("BRIVANE")), QStringLiteral("notABackup -"));
    QByteArray m4096 = bytes;
    // Bytes 9 to 12 hold m with the high byte first, so 00 00 10 00 is 4096, which the bounds
    // refuse.
    m4096.replace(9, 4, QByteArray("\x00\x00\x10\x00", 4));
    EXPECT_EQ(failureOf(m4096), QStringLiteral("damaged header"));

    QTemporaryDir dir;
    const QString magic = dir.filePath(QStringLiteral("magic"));
    writeBytes(magic, QByteArray("BRIVANE"));
    // The magic is enough to treat a file as sealed. Whether the rest of the header is there is
    // found out only on reading it, which then throws.
    EXPECT_TRUE(isSealedFile(magic));
    EXPECT_THROW(readSealedHeader(magic), BackupException);
    // These are the bytes an ordinary ZIP file begins with, so a plain backup is not taken for a
    // sealed one.
    writeBytes(magic, QByteArray("PK\x03\x04", 4));
    EXPECT_FALSE(isSealedFile(magic));
}

// An opener written from docs/backup-format.md alone, in Python, opens our file: the format the
// page tells is the format we write. Runs where Debian's python3-cryptography and python3-argon2
// are installed.
TEST_F(SealedFile, AnOpenerWrittenFromTheFormatPageOpensIt)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Importing both modules in a trial run finds out whether the opener can work; any exit code
    // other than 0 skips the test.
    if (!QFileInfo(python).isExecutable() ||
        QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import argon2.low_level, cryptography")}) != 0)
        GTEST_SKIP() << "python3-cryptography and python3-argon2 are not installed";
    // One full chunk and a last one of 1234 bytes, so the script has to handle both kinds.
    const QByteArray plain = randomPlain(kSealedChunkSize + 1234);
    const QString sealed = seal(plain, makeLock(kPassword));
    QProcess opener;
    // The script gets the password but no salt or parameters; it must take those from the file's
    // header.
    opener.start(python, {QString::fromUtf8(BRIVANE_SEALED_OPENER), sealed, path("python.zip"), kPassword});
    ASSERT_TRUE(opener.waitForFinished(60000));
    ASSERT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
    EXPECT_EQ(readAll(path("python.zip")), plain);

    // The last byte belongs to the tag of the last chunk, and the length stays as it was, so the
    // script has to verify that tag to notice.
    writeBytes(path("tampered"), readAll(sealed).chopped(1) + 'x');
    opener.start(python, {QString::fromUtf8(BRIVANE_SEALED_OPENER), path("tampered"), path("python2.zip"), kPassword});
    // The exit code is meaningful only once the process has finished.
    ASSERT_TRUE(opener.waitForFinished(60000));
    EXPECT_NE(opener.exitCode(), 0);
}

} // namespace
} // namespace brivane
