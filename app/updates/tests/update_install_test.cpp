#include "app/updates/tests/update_fixtures.h"
#include "app/updates/update_install.h"
#include "platform/testing/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace brivane {
namespace {

using testing::await;
using testing::fakeProgramArguments;
using testing::writeFakeProgram;

// The marker text keeps an absent file distinct from an empty one, so a comparison fails visibly
// when the file is not there.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders too, so writing "<folder>/Brivane" is enough to set up a program
// folder. A failed assertion leaves this helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(InstallerScript, GoldenTextWithQuotingAndNoRelaunch)
{
    // Inside single quotes an apostrophe is written by closing the quotes, adding an escaped one
    // and opening them again: it's becomes 'it'\''s'. The wait gives up when i reaches 601, after
    // about 180 seconds of 0.3-second sleeps, and then nothing has been moved. The two empty lines
    // at the end are what remains when there is no relaunch command.
    const QString script =
        installerScript(4242,
                        swapCommand(QStringLiteral("/opt/it's here"), QStringLiteral("/u/nuova/brivane"),
                                    QStringLiteral("/opt/it's here.vecchia-5"), std::nullopt));
    const QString golden = QStringLiteral("#!/bin/sh\n"
                                          "# Aggiornamento di Brivane (ADR-077).\n"
                                          "i=0\n"
                                          "while kill -0 4242 2>/dev/null; do\n"
                                          "  sleep 0.3\n"
                                          "  i=$((i + 1))\n"
                                          "  [ $i -gt 600 ] && exit 1\n"
                                          "done\n"
                                          "old='/opt/it'\\''s here'\n"
                                          "new='/u/nuova/brivane'\n"
                                          "backup='/opt/it'\\''s here.vecchia-5'\n"
                                          "mv \"$old\" \"$backup\" || exit 1\n"
                                          "if mv \"$new\" \"$old\"; then\n"
                                          "  rm -rf \"$backup\"\n"
                                          "else\n"
                                          "  mv \"$backup\" \"$old\"\n"
                                          "  exit 1\n"
                                          "fi\n"
                                          "\n"
                                          "\n");
    EXPECT_EQ(script, golden);
}

// The swap script as the app writes it, run by the real shell in a temporary tree.
class SwapScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process that has already ended, so the wait ends at once.
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"));
        ended.waitForFinished();
        // QProcess reports 0 for a process that is no longer running. That must not reach the
        // script: kill -0 0 addresses the shell's own process group and succeeds, so the loop
        // would wait until its limit and exit with 1.
        endedPid = ended.processId() ? ended.processId() : 999999;
        // The apostrophe puts the quoting through a real shell, not just through a text
        // comparison.
        oldPath = root.filePath(QStringLiteral("it's old"));
        newPath = root.filePath(QStringLiteral("updates/nuova/brivane"));
        // The backup is a sibling of the old folder, so both moving it away and putting it back
        // are renames within one parent.
        backupPath = oldPath + QStringLiteral(".vecchia-1");
        marker = root.filePath(QStringLiteral("relaunched"));
    }
    int run()
    {
        const QString script = root.filePath(QStringLiteral("installa.sh"));
        // The relaunch command only creates the marker file, so the marker's presence tells
        // whether the script got as far as relaunching.
        writeFile(
            script,
            installerScript(endedPid,
                            swapCommand(oldPath, newPath, backupPath, QStringLiteral("touch ") + shellQuote(marker)))
                .toUtf8());
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {script});
        shell.waitForFinished(20000);
        return shell.exitCode();
    }
    QTemporaryDir root;
    qint64 endedPid = 0;
    QString oldPath, newPath, backupPath, marker;
};

TEST_F(SwapScript, SwapsAndRelaunches)
{
    writeFile(oldPath + QStringLiteral("/Brivane"), "old");
    writeFile(newPath + QStringLiteral("/Brivane"), "new");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readAll(oldPath + QStringLiteral("/Brivane")), "new");
    EXPECT_FALSE(QFileInfo::exists(backupPath));
    EXPECT_FALSE(QFileInfo::exists(newPath));
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(SwapScript, FailedFirstMoveChangesNothing)
{
    // The old folder is never created, so the first mv fails and the script exits before it
    // touches the new copy.
    writeFile(newPath + QStringLiteral("/Brivane"), "new");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(readAll(newPath + QStringLiteral("/Brivane")), "new");
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_FALSE(QFileInfo::exists(backupPath));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(SwapScript, FailedSecondMovePutsTheOldBack)
{
    // Here the new folder is absent: the old one has already become the backup when the second mv
    // fails, so the else branch has to move it back. The exit that follows keeps the relaunch from
    // running.
    writeFile(oldPath + QStringLiteral("/Brivane"), "old");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(readAll(oldPath + QStringLiteral("/Brivane")), "old");
    EXPECT_FALSE(QFileInfo::exists(backupPath));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The desktop platform against the fake server, with fake programs in place of the system's.
class DesktopInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.server.listening());
        tools = root.filePath(QStringLiteral("tools"));
        QDir().mkpath(tools);
        config.base = resolveUpdateBaseUrl(server.base());
        config.publicKey = server.key.publicKeyBase64();
        config.updatesFolder = root.filePath(QStringLiteral("support/updates"));
        config.executablePath = root.filePath(QStringLiteral("apps/brivane/Brivane"));
        writeFile(config.executablePath, "old program");
        config.processId = 4242;
        config.clock = clock;
        config.tools.pkexec = writeFakeProgram(tools, QStringLiteral("pkexec"));
        // No program is written at this path; it only has to show up as an argument of the fake
        // pkexec, which does not run it.
        config.tools.aptGet = tools + QStringLiteral("/apt-get");
        // The platform calls tar as -xzf, file, -C, folder, so $4 is the target folder. Creating
        // "brivane" in it imitates what unpacking a real archive leaves there.
        config.tools.tar = writeFakeProgram(tools, QStringLiteral("tar"), QStringLiteral("mkdir -p \"$4/brivane\""));
        config.tools.shell = writeFakeProgram(tools, QStringLiteral("sh"));
        // The constructor takes the configuration by value, so a test that changes config
        // afterwards must build a new platform.
        platform = std::make_shared<DesktopUpdatePlatform>(config);
    }

    // The description matches the served bytes; tests for refusals alter the returned copy and
    // leave the server as it is.
    UpdatePackage serve(const QString& name, const QByteArray& bytes)
    {
        server.files[QStringLiteral("/download/") + name] = bytes;
        return UpdatePackage{QUrl(server.base() + name), bytes.size(), testing::sha256Hex(bytes)};
    }

    QString download(const UpdatePackage& package)
    {
        return await(platform->downloadUpdatePackage(package, [](double) {}));
    }

    // Gives the failure's detail word, or "none" when the download succeeds, so a missing failure
    // shows up as a plain mismatch. Exceptions of other types pass through to the test.
    QString failureOf(const UpdatePackage& package)
    {
        try {
            download(package);
        } catch (const UpdateFailure& failure) {
            return failure.detail();
        }
        return QStringLiteral("none");
    }

    QTemporaryDir root;
    QString tools;
    testing::FakeUpdateServer server;
    // Initialised here because SetUp() copies it into the configuration.
    std::shared_ptr<testing::FakeUpdateClock> clock = std::make_shared<testing::FakeUpdateClock>();
    DesktopUpdateConfig config;
    std::shared_ptr<DesktopUpdatePlatform> platform;
};

TEST_F(DesktopInstall, DebGoesToPkexecWithAbsoluteAptGetAndRelaunchesThroughTheScript)
{
    const UpdatePackage package = serve(QStringLiteral("brivane_58.deb"), QByteArray(5000, 'd'));
    const QString file = download(package);
    EXPECT_EQ(file, config.updatesFolder + QStringLiteral("/brivane_58.deb"));
    await(platform->installUpdatePackage(UpdatePackageKind::linuxDeb, file, package, true));
    EXPECT_EQ(fakeProgramArguments(config.tools.pkexec),
              (QStringList{config.tools.aptGet, QStringLiteral("install"), QStringLiteral("-y"), file}));
    // The shell's argument file may appear only after the installation call has finished, so the
    // test waits for it before comparing.
    ASSERT_TRUE(testing::spinUntil([&] { return !fakeProgramArguments(config.tools.shell).isEmpty(); }));
    EXPECT_EQ(fakeProgramArguments(config.tools.shell), QStringList{platform->scriptPath()});
    // The relaunch uses the package's fixed path, not config.executablePath, and the trailing &
    // lets the script end while the program runs on.
    EXPECT_TRUE(readAll(platform->scriptPath()).endsWith("done\n/opt/brivane/brivane >/dev/null 2>&1 &\n"));
}

TEST_F(DesktopInstall, FailingPkexecIsReported)
{
    // A pkexec that exits with a non-zero status must surface as UpdateFailure, not pass for an
    // installed package.
    config.tools.pkexec = writeFakeProgram(tools, QStringLiteral("pkexec-no"), QStringLiteral("exit 126"));
    platform = std::make_shared<DesktopUpdatePlatform>(config);
    const UpdatePackage package = serve(QStringLiteral("b.deb"), "deb");
    const QString file = download(package);
    EXPECT_THROW(await(platform->installUpdatePackage(UpdatePackageKind::linuxDeb, file, package, false)),
                 UpdateFailure);
}

TEST_F(DesktopInstall, ArchiveUnpacksBesideAndSwapsAfterExit)
{
    // The content need not be a real archive: the digest check only needs the bytes to match, and
    // the fake tar creates the folder itself.
    const UpdatePackage package = serve(QStringLiteral("brivane-58.tar.gz"), "archive bytes");
    const QString file = download(package);
    await(platform->installUpdatePackage(UpdatePackageKind::linuxArchive, file, package, false));
    const QString work = config.updatesFolder + QStringLiteral("/nuova");
    EXPECT_EQ(fakeProgramArguments(config.tools.tar),
              (QStringList{QStringLiteral("-xzf"), file, QStringLiteral("-C"), work}));
    const QString script = QString::fromUtf8(readAll(platform->scriptPath()));
    const QString old = QFileInfo(config.executablePath).absolutePath();
    EXPECT_TRUE(script.contains(QStringLiteral("old=") + shellQuote(old) + u'\n'));
    EXPECT_TRUE(script.contains(QStringLiteral("new=") + shellQuote(work + QStringLiteral("/brivane")) + u'\n'));
    // The suffix is the fake clock's fixed time, 1700000000000, which makes the backup's name
    // predictable.
    EXPECT_TRUE(
        script.contains(QStringLiteral("backup=") + shellQuote(old + QStringLiteral(".vecchia-1700000000000"))));
    EXPECT_TRUE(script.endsWith(QStringLiteral("fi\n\n\n")));
}

TEST_F(DesktopInstall, PackageChangedAfterDownloadIsNotRun)
{
    const UpdatePackage package = serve(QStringLiteral("b.deb"), QByteArray(4096, 'k'));
    const QString file = download(package);
    QFile changed(file);
    // ReadWrite keeps the existing content, whereas WriteOnly alone would truncate it. One byte is
    // overwritten in place, so the size still matches and only the digest can reveal the change.
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.seek(100);
    changed.write("K");
    changed.close();
    EXPECT_THROW(await(platform->installUpdatePackage(UpdatePackageKind::linuxDeb, file, package, true)),
                 UpdateFailure);
    EXPECT_THROW(await(platform->installUpdatePackage(UpdatePackageKind::linuxArchive, file, package, true)),
                 UpdateFailure);
    // Neither program has left arguments, so the file is verified before anything is started, for
    // both package kinds.
    EXPECT_TRUE(fakeProgramArguments(config.tools.pkexec).isEmpty());
    EXPECT_TRUE(fakeProgramArguments(config.tools.tar).isEmpty());
}

// The digest is taken on a worker as the chunks arrive: a package of many chunks must still be
// hashed whole and in order, and one byte changed in its middle must still be caught.
TEST_F(DesktopInstall, APackageOfManyChunksIsHashedWholeAndInOrder)
{
    QByteArray bytes(qsizetype(6) << 20, Qt::Uninitialized);
    // The bytes vary along the whole 6,291,456, so chunks lost, repeated or hashed out of order
    // change the digest. With a constant fill, two swapped chunks would go unnoticed.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    const UpdatePackage package = serve(QStringLiteral("big.tar.gz"), bytes);
    EXPECT_EQ(readAll(download(package)), bytes);

    // Keeps the size and digest of the first package but points to a new name, under which the
    // same bytes are served with the one at 3,145,728 inverted. The length is unchanged, so the
    // failure has to come from the digest.
    UpdatePackage changed = package;
    changed.url = QUrl(server.base() + QStringLiteral("changed.tar.gz"));
    bytes[bytes.size() / 2] = char(~bytes[bytes.size() / 2]);
    server.files[QStringLiteral("/download/changed.tar.gz")] = bytes;
    EXPECT_EQ(failureOf(changed), u"sha256");
}

TEST_F(DesktopInstall, DownloadFailures)
{
    // The digest here is that of the 3000 bytes served, so the declared size of 2000 is the only
    // mismatch. The next case is the opposite, 1000 bytes against 2000 declared.
    UpdatePackage longer = serve(QStringLiteral("a.tar.gz"), QByteArray(3000, 'a'));
    longer.size = 2000;
    EXPECT_EQ(failureOf(longer), u"size");
    UpdatePackage shorter = serve(QStringLiteral("b.tar.gz"), QByteArray(1000, 'b'));
    shorter.size = 2000;
    EXPECT_EQ(failureOf(shorter), u"size");
    UpdatePackage wrong = serve(QStringLiteral("c.tar.gz"), QByteArray(1000, 'c'));
    wrong.sha256 = QString(64, u'0');
    EXPECT_EQ(failureOf(wrong), u"sha256");
    // Nothing is served under this name, so the 404 is reported before size or digest matter.
    UpdatePackage missing{QUrl(server.base() + QStringLiteral("none.tar.gz")), 10, QString(64, u'0')};
    EXPECT_EQ(failureOf(missing), u"http");
    EXPECT_TRUE(QDir(config.updatesFolder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no .part left";
}

TEST_F(DesktopInstall, IntactDownloadIsReusedAndCleaningRemovesLinksAsLinks)
{
    const QString outside = root.filePath(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/keep.txt"), "mine");
    // A leftover folder and two links, one at the top and one nested, check that the removal goes
    // down into real folders but not through links at either depth.
    QDir().mkpath(config.updatesFolder + QStringLiteral("/old-folder"));
    ASSERT_TRUE(QFile::link(outside, config.updatesFolder + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(outside, config.updatesFolder + QStringLiteral("/old-folder/inner-link")));

    const UpdatePackage package = serve(QStringLiteral("p.tar.gz"), QByteArray(2000, 'p'));
    download(package);
    EXPECT_EQ(readAll(outside + QStringLiteral("/keep.txt")), "mine");
    // The System filter also lists broken links, so a link left behind would show up even if its
    // target were gone.
    EXPECT_EQ(
        QDir(config.updatesFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("p.tar.gz")});

    // The total of all requests is compared, so the second download must be answered from the file
    // on disk without asking the server anything.
    const qsizetype asked = server.server.requests.size();
    download(package);
    EXPECT_EQ(server.server.requests.size(), asked) << "an intact download is used again";
}

} // namespace
} // namespace brivane
