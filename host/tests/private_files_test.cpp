// What older versions left readable by others is tightened, and nothing outside is touched.

#include "host/private_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

#include <sys/stat.h>

using namespace brivane;

namespace {

// Reads a link's own mode, not its target's, and keeps the permission bits with setuid, setgid and
// sticky. The zeroed struct makes a path that cannot be read come out as 0, which matches none of
// the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(PrivateFiles, FoldersAndFilesOfOlderRunsBecomeTheUsersAlone)
{
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("Brivane"));
    const QString outside = home.filePath(QStringLiteral("shared.txt"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/assets")));
    const std::vector<std::pair<const char*, mode_t>> files{{"varnelode.sqlite", 0644},
                                                            {"varnelode.sqlite-wal", 0644},
                                                            {"varnelode.sqlite-shm", 0664},
                                                            {"assets/a.jpg", 0644},
                                                            {"script.sh", 0755},
                                                            {"read-only", 0444}};
    // The mode is set after the file is created, because the umask would otherwise take bits away
    // and the file might start out tighter than the table says.
    for (const auto& [name, mode] : files) {
        QFile file(data + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ::chmod(QFile::encodeName(file.fileName()).constData(), mode);
    }
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(outside).constData(), 0644);
    // The link sits inside the tree and points to a file beside it; a chmod through the link would
    // change that file's 0644.
    ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/link")));
    ::chmod(QFile::encodeName(data).constData(), 0755);
    ::chmod(QFile::encodeName(data + QStringLiteral("/assets")).constData(), 0775);

    tightenPrivateTree(data);
    EXPECT_EQ(modeOf(data), mode_t(0700));
    EXPECT_EQ(modeOf(data + QStringLiteral("/assets")), mode_t(0700));
    // Only the owner's read and write bits survive on files: 0755 becomes 0600, and 0444 becomes
    // 0400 without gaining a write bit. Names not listed here end at 0600.
    const std::map<std::string, mode_t> expected{{"script.sh", 0600}, {"read-only", 0400}};
    for (const auto& [name, mode] : files) {
        const auto it = expected.find(name);
        EXPECT_EQ(modeOf(data + QLatin1Char('/') + QString::fromLatin1(name)), it == expected.end() ? 0600 : it->second)
            << name;
    }
    EXPECT_EQ(modeOf(outside), mode_t(0644)) << "a link is not followed";
    tightenPrivateTree(home.filePath(QStringLiteral("absent"))); // nothing to do, no failure
}

TEST(PrivateFiles, AWalkAskedToStopLeavesTheRestAsItIs)
{
    // The walk runs beside the app and a quit must not wait for a whole profile.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("Brivane"));
    ASSERT_TRUE(QDir().mkpath(data));
    QFile file(data + QStringLiteral("/old.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ::chmod(QFile::encodeName(file.fileName()).constData(), 0644);
    ::chmod(QFile::encodeName(data).constData(), 0755);

    std::stop_source quit;
    // Stop is requested before the walk begins, so even the top folder has to keep its 0755.
    quit.request_stop();
    tightenPrivateTree(data, quit.get_token());
    EXPECT_EQ(modeOf(data), mode_t(0755));
    EXPECT_EQ(modeOf(file.fileName()), mode_t(0644));

    // The temporary source is gone after this statement and never asked for a stop, so the walk
    // runs to its end. It also shows that a stopped walk can be made up for by a later one.
    tightenPrivateTree(data, std::stop_source().get_token());
    EXPECT_EQ(modeOf(data), mode_t(0700));
    EXPECT_EQ(modeOf(file.fileName()), mode_t(0600));
}

} // namespace
