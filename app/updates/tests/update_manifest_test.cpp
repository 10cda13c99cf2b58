/*
 * Pins down what the update code accepts and refuses, from the configured download address to the
 * choice of Linux package. The early tests feed tables of addresses and small JSON texts to the
 * parsers, judged against the shared kBase and kDigest. The signature test signs with key pairs
 * made on the spot, so no stored key is needed. The last one builds a small installation in a
 * temporary folder and changes one condition at a time. No test depends on another having run
 * first.
 */
#include "app/updates/package_kind.h"
#include "app/updates/tests/update_keys.h"
#include "app/updates/update_manifest.h"
#include "app/updates/update_settings.h"
#include "app/updates/update_signature.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace brivane {
namespace {

// Package addresses below are judged against this base, so changing its host or path changes which
// rows of the tables should pass.
const QUrl kBase(QStringLiteral("https://dl.example.org/download/"));
// 64 lowercase hex digits, the shape a SHA-256 digest must have here. No file is hashed in these
// tests, so the value itself doesn't matter.
const QString kDigest(64, u'a');

// Builds one package entry with good defaults, so that a test spoils a single field and a refusal
// can be put down to that field.
QByteArray packageJson(const QString& url, const QString& size = QStringLiteral("10"), const QString& sha = kDigest)
{
    // `size` goes in without quotes, which lets a caller pass 10.5 or a quoted "10" to try other
    // JSON types. The three-argument arg() fills the places in one pass, so a percent sequence
    // inside `url` isn't taken for a placeholder.
    return QStringLiteral(R"({"url":"%1","size":%2,"sha256":"%3"})").arg(url, size, sha).toUtf8();
}

TEST(UpdateBaseUrl, OnlyHttpsDownloadFolderOrLoopbackHttp)
{
    struct Case {
        const char* configured;
        bool usable;
    };
    // Plain http passes for the two loopback hosts and fails for a public one. The path counts as
    // a whole: without the final slash, or with a folder in front of /download/, the address is
    // refused, and so are user info and a query.
    const Case cases[] = {
        {"https://dl.example.org/download/", true},
        {"http://127.0.0.1:8123/download/", true},
        {"http://localhost/download/", true},
        {"http://dl.example.org/download/", false},
        {"https://dl.example.org/download", false},
        {"https://dl.example.org/other/download/", false},
        {"https://user:pw@dl.example.org/download/", false},
        {"https://dl.example.org/download/?x=1", false},
        {"ftp://dl.example.org/download/", false},
        {"", false},
        {"/download/", false},
    };
    // A refused address comes back as an empty QUrl, so emptiness is the whole answer here.
    for (const Case& c : cases)
        EXPECT_EQ(!resolveUpdateBaseUrl(QString::fromLatin1(c.configured)).isEmpty(), c.usable) << c.configured;
}

TEST(UpdatePackageUrl, HostileAddressesAreRefused)
{
    struct Case {
        const char* url;
        const char* fileName; // nullptr: refused
    };
    // The accepted rows show what may vary: letter case in the host, the default port 443 written
    // out, a subfolder, and a query, which is left out of the file name. Among the refused,
    // a/%2e%2e/%2e%2e/x.deb climbs from /download/a/ to the root and so leaves the folder, while
    // %2F and %5c would put a separator inside the name.
    const Case cases[] = {
        {"https://dl.example.org/download/brivane_58.deb", "brivane_58.deb"},
        {"https://DL.example.org:443/download/linux/brivane-58.tar.gz", "brivane-58.tar.gz"},
        {"https://dl.example.org/download/brivane.deb?sig=1", "brivane.deb"},
        {"https://other.example.org/download/brivane.deb", nullptr},
        {"https://dl.example.org.evil.test/download/brivane.deb", nullptr},
        {"http://dl.example.org/download/brivane.deb", nullptr},
        {"https://dl.example.org:8443/download/brivane.deb", nullptr},
        {"https://user@dl.example.org/download/brivane.deb", nullptr},
        {"https://dl.example.org/download/../etc/passwd", nullptr},
        {"https://dl.example.org/download/%2e%2e/x.deb", nullptr},
        {"https://dl.example.org/download/%2E%2E/x.deb", nullptr},
        {"https://dl.example.org/download/a/%2e%2e/%2e%2e/x.deb", nullptr},
        {"https://dl.example.org/download/a%2Fb.deb", nullptr},
        {"https://dl.example.org/download/a%5cb.deb", nullptr},
        {"https://dl.example.org/download/..", nullptr},
        {"https://dl.example.org/download/.hidden", nullptr},
        {"https://dl.example.org/download/", nullptr},
        {"https://dl.example.org/download//x.deb", nullptr},
        {"https://dl.example.org/downloadx/x.deb", nullptr},
        {"https://dl.example.org/x.deb", nullptr},
        {"https://dl.example.org/download/x%00.deb", nullptr},
        {"https://dl.example.org/download/new%20file.deb", nullptr},
    };
    for (const Case& c : cases) {
        // StrictMode keeps QUrl from repairing a malformed address, so the function is tested on
        // the text as written in the table.
        const std::optional<QString> name =
            updatePackageFileName(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode), kBase);
        if (c.fileName)
            EXPECT_EQ(name, QString::fromLatin1(c.fileName)) << c.url;
        else
            EXPECT_FALSE(name) << c.url << " gave " << name.value_or(QString()).toStdString();
    }
}

TEST(UpdatePackage, SizeAndDigestChecks)
{
    const QString url = QStringLiteral("https://dl.example.org/download/b.deb");
    // The untouched entry must pass first, otherwise the refusals below would prove nothing.
    EXPECT_TRUE(parseUpdatePackage(packageJson(url), kBase));
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("0")), kBase));
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("-4")), kBase));
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("10.5")), kBase));
    // A size in quotes is a JSON string and is refused, not converted.
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("\"10\"")), kBase));
    // Length and alphabet are both checked: 64 uppercase letters fail, as do 63 good digits and 64
    // letters outside the hex range.
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("10"), QString(64, u'A')), kBase));
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("10"), QString(63, u'a')), kBase));
    EXPECT_FALSE(parseUpdatePackage(packageJson(url, QStringLiteral("10"), QString(64, u'g')), kBase));
}

TEST(UpdateManifestParse, RequiredFieldsAndDroppedPackages)
{
    // Two packages, the second on a foreign host. That one is dropped while the rest of the
    // manifest stays usable, so a bad entry for one platform doesn't block the others.
    const QByteArray good = R"({"version":"1.5.0","build":58,"minBuild":50,"packages":{
        "linux-deb":{"url":"https://dl.example.org/download/b.deb","size":10,"sha256":")" +
        kDigest.toLatin1() + R"("},
        "linux-tar":{"url":"https://evil.test/download/b.tar.gz","size":10,"sha256":")" +
        kDigest.toLatin1() + R"("}}})";
    const std::optional<UpdateManifest> manifest = parseUpdateManifest(good, kBase);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, u"1.5.0");
    EXPECT_EQ(manifest->build, 58);
    EXPECT_EQ(manifest->minBuild, 50);
    EXPECT_EQ(manifest->packages.keys(), QStringList{QStringLiteral("linux-deb")});

    // Each text breaks one thing: the syntax, the top-level type, a missing version, or a field of
    // the wrong type. The last is an ordinary literal because \xff has to become a real byte,
    // invalid in UTF-8; a raw string would keep the backslash.
    const char* broken[] = {
        "not json",
        "[]",
        R"({"build":58,"packages":{}})",
        R"({"version":1,"build":58,"packages":{}})",
        R"({"version":"1","build":"58","packages":{}})",
        R"({"version":"1","build":58.5,"packages":{}})",
        R"({"version":"1","build":58,"packages":[]})",
        "{\"version\":\"\xff\",\"build\":58,\"packages\":{}}",
    };
    for (const char* text : broken)
        EXPECT_FALSE(parseUpdateManifest(QByteArray(text), kBase)) << text;

    // minBuild is optional in effect: given as a string it doesn't sink the manifest but counts as
    // 0, not 60, so it can't make an update required.
    const auto noMin = parseUpdateManifest(R"({"version":"1","build":58,"minBuild":"60","packages":{}})", kBase);
    ASSERT_TRUE(noMin);
    EXPECT_EQ(noMin->minBuild, 0);
}

TEST(UpdateSignature, OnlyTheBuildsKeyOverTheExactBytes)
{
    const testing::UpdateSigningKey key;
    const testing::UpdateSigningKey other;
    const QByteArray manifest = R"({"version":"1","build":2,"packages":{}})";
    const QByteArray signature = key.sign(manifest);
    // A newline after the signature is tolerated, as a text file often ends with one. The manifest
    // gets no such leeway: one added space below makes the check fail.
    EXPECT_TRUE(verifyUpdateSignature(manifest, signature + "\n", key.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest + " ", signature, key.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest, other.sign(manifest), key.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest, signature, other.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest, QByteArray(), key.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest, "not base64!", key.publicKeyBase64()));
    EXPECT_FALSE(verifyUpdateSignature(manifest, signature, QByteArray()));
    // 40 Base64 characters decode to 30 bytes, short of the 64 of an Ed25519 signature.
    EXPECT_FALSE(verifyUpdateSignature(manifest, signature.left(40), key.publicKeyBase64()));

    EXPECT_TRUE(updatesConfigured(kBase, key.publicKeyBase64()));
    EXPECT_FALSE(updatesConfigured(kBase, QByteArray()));
    EXPECT_FALSE(updatesConfigured(QUrl(), key.publicKeyBase64()));
    // Eight Base64 characters hold six bytes at most, so this can't be a 32-byte public key and
    // updates count as not configured.
    EXPECT_FALSE(updatesConfigured(kBase, "c2hvcnQ="));
}

TEST(LinuxPackageKind, ChosenOnlyWhereTheInstallationCanReplaceItself)
{
    QTemporaryDir root;
    const QString pkexec = root.filePath(QStringLiteral("pkexec"));
    // An empty file with the execute bit is enough for the choice.
    QFile tool(pkexec);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Makes an ownership check with a fixed answer, so the result doesn't depend on the packages
    // installed on the machine running the test.
    auto owns = [](bool answer) { return [answer](const QString&, const QString&) { return answer; }; };

    // The deb kind needs both that the package owns the program and that pkexec exists. Each is
    // taken away in turn, with the other put back first.
    PackageKindProbe deb{QString::fromLatin1(kDebProgramPath), pkexec, owns(true), 7};
    EXPECT_EQ(chooseLinuxPackageKind(deb), UpdatePackageKind::linuxDeb);
    deb.packageOwns = owns(false);
    EXPECT_EQ(chooseLinuxPackageKind(deb), std::nullopt);
    deb.packageOwns = owns(true);
    deb.pkexecPath = root.filePath(QStringLiteral("missing"));
    EXPECT_EQ(chooseLinuxPackageKind(deb), std::nullopt);

    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("apps/brivane")));
    const QString folder = root.filePath(QStringLiteral("apps/brivane"));
    // The same folder is tried without and then with the marker file, so the marker alone makes
    // the difference.
    PackageKindProbe archive{folder + QStringLiteral("/Brivane"), pkexec, owns(false), 7};
    EXPECT_EQ(chooseLinuxPackageKind(archive), std::nullopt) << "no marker";
    QFile marker(folder + u'/' + QLatin1String(kArchiveMarkerName));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_EQ(chooseLinuxPackageKind(archive), UpdatePackageKind::linuxArchive);
    // The suffix 7 is the number given to the probe. Trying whether the parent folder can be
    // written must leave no file behind.
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("apps/.brivane-aggiornamento-7"))));

    // Write permission is taken from the parent, not from the installation folder: being able to
    // write inside the latter isn't enough for the archive kind.
    QFile::setPermissions(root.filePath(QStringLiteral("apps")), QFile::ReadOwner | QFile::ExeOwner);
    // Root writes anyway: the case says something only for an ordinary user.
    if (!folderAcceptsWrites(root.filePath(QStringLiteral("apps")), 8)) {
        EXPECT_EQ(chooseLinuxPackageKind(archive), std::nullopt) << "parent not writable";
    }
    // Write permission is given back so that QTemporaryDir can delete the tree when the test ends.
    QFile::setPermissions(root.filePath(QStringLiteral("apps")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace brivane
