// The storage figures: what each of the four counts, what links and missing parts give, how a
// length that cannot be read ends the count, and how sizes read in each language.

#include "app/settings/storage_usage.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace brivane;

namespace {

// Writes real bytes of the given length, replacing what the file held. A failed ASSERT returns
// from this helper only: the test is marked failed but goes on running.
void writeFile(const QString& path, qint64 length)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(0));
    file.write(QByteArray(length, 'x'));
}

// "varnelode.sqlite" of 1,000 bytes without companions; "assets" with 2.5 MB in two files and a
// link to a 1 GB sparse file elsewhere; no "recordings" or "models".
struct DataFolder {
    QTemporaryDir dir;
    // A second folder keeps the link's target outside the counted tree, so its size could only get
    // in through the link.
    QTemporaryDir elsewhere;
    DataFolder()
    {
        const QDir root(dir.path());
        writeFile(root.filePath(QStringLiteral("varnelode.sqlite")), 1000);
        root.mkpath(QStringLiteral("assets/photos"));
        writeFile(root.filePath(QStringLiteral("assets/a.pdf")), 2097152);
        writeFile(root.filePath(QStringLiteral("assets/photos/b.jpg")), 524288);
        QFile big(QDir(elsewhere.path()).filePath(QStringLiteral("big.bin")));
        big.open(QIODevice::WriteOnly);
        // Sets the length without writing a gigabyte. The cast makes the shift 64 bits wide.
        big.resize(qint64(1) << 30);
        big.close();
        QFile::link(big.fileName(), root.filePath(QStringLiteral("assets/big-link")));
    }
};

TEST(StorageUsage, CountsTheDatabaseAndTheMediaFoldersWithoutFollowingLinks)
{
    DataFolder data;
    const StorageUsage usage = computeStorageUsage(data.dir.path());
    // In the order database, assets, recordings, models. Assets are 2097152 + 524288 = 2621440;
    // following the link would add 1073741824. The two folders that do not exist count 0.
    EXPECT_EQ(usage, (StorageUsage{1000, 2621440, 0, 0}));
    // 1000 / 1024 is about 0.98, which rounds to 1.0 at one digit and reads as "1" without the
    // zero.
    EXPECT_EQ(formatByteSize(usage.database, QStringLiteral("en")), u"1 KB");
    EXPECT_EQ(formatByteSize(usage.assets, QStringLiteral("en")), u"2.5 MB");
    EXPECT_EQ(formatByteSize(usage.recordings, QStringLiteral("en")), u"0 KB");

    // The companions count with the database.
    const QDir root(data.dir.path());
    writeFile(root.filePath(QStringLiteral("varnelode.sqlite-wal")), 24);
    writeFile(root.filePath(QStringLiteral("varnelode.sqlite-shm")), 32768);
    root.mkpath(QStringLiteral("recordings/r1"));
    writeFile(root.filePath(QStringLiteral("recordings/r1/000.aac")), 3145728);
    const StorageUsage later = computeStorageUsage(data.dir.path());
    EXPECT_EQ(later.database, 1000 + 24 + 32768);
    EXPECT_EQ(later.recordings, 3145728);
    // A path that does not exist has size 0 and raises no error.
    EXPECT_EQ(entitySize(root.filePath(QStringLiteral("missing"))), 0);
}

TEST(StorageUsage, ALengthThatCannotBeReadEndsTheCount)
{
    DataFolder data;
    // Fails for one file only, and that one lies in a subfolder, so the error has to come up
    // through the nested count instead of being skipped as 0.
    const FileLengthReader failing = [](const QFileInfo& info) -> qint64 {
        if (info.fileName() == u"b.jpg")
            throw std::runtime_error("length unreadable");
        return info.size();
    };
    EXPECT_THROW(computeStorageUsage(data.dir.path(), failing), std::runtime_error);
}

TEST(StorageUsage, TheProviderCountsOnAWorkerAndAMissingFolderCountsNothing)
{
    DataFolder data;
    ProviderContainer container({storageFolderProvider.overrideWithValue(data.dir.path())});
    // The subscription is held until the test ends, so the provider stays in use while the worker
    // counts.
    auto watching = container.listen(storageUsageProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return !container.read(storageUsageProvider).isLoading(); }));
    ASSERT_TRUE(container.read(storageUsageProvider).hasValue());
    EXPECT_EQ(container.read(storageUsageProvider).value().assets, 2621440);

    // The data folder itself is absent here: the result is a value of four zeros, not an error.
    ProviderContainer missing({storageFolderProvider.overrideWithValue(data.dir.filePath(QStringLiteral("none")))});
    auto other = missing.listen(storageUsageProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(brivane::testing::spinUntil([&] { return !missing.read(storageUsageProvider).isLoading(); }));
    EXPECT_EQ(missing.read(storageUsageProvider).value(), StorageUsage{});
}

TEST(StorageUsage, SizesReadInTheLocaleWithOneFractionDigitBelowTen)
{
    // Units step by 1024. 500 bytes are 0.49 KB, shown as 0.5; 10240 are exactly 10 KB and take no
    // fraction. GB is the largest unit, so 3 shifted by 40 bits reads as 3,072 GB, grouped as the
    // locale does; German puts a comma before the fraction.
    struct Case {
        qint64 bytes;
        const char* locale;
        const char* expected;
    } cases[] = {
        {500, "en", "0.5 KB"},     {1023, "en", "1 KB"},      {10240, "en", "10 KB"},
        {2621440, "en", "2.5 MB"}, {52428800, "en", "50 MB"}, {qint64(3) << 40, "en", "3,072 GB"},
        {2621440, "de", "2,5 MB"}, {2097152, "en", "2 MB"},   {0, "en", "0 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatByteSize(c.bytes, QString::fromLatin1(c.locale)), QString::fromUtf8(c.expected)) << c.bytes;
}

} // namespace
