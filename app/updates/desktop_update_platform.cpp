/*
 * Fetches the signed update manifest, downloads and checks the package it leads to, and installs
 * it on Linux. Packages are checked by size and SHA-256 both after the download and again before
 * installing. A deb package is installed through pkexec while the program runs; an archive is
 * unpacked beside the download and its swap is left to a detached shell script. The network,
 * hashing and process steps are coroutines, so the calling thread is mostly free while they wait.
 * Failures with a short code are thrown as UpdateFailure, local file or start errors as
 * runtime_error.
 */
#include "app/updates/desktop_update_platform.h"

#include "app/core/folder_entries.h"
#include "app/updates/package_kind.h"
#include "app/updates/update_install.h"
#include "app/updates/update_signature.h"
#include "platform/net/http_client.h"

#include <openssl/evp.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace brivane {

namespace {

// How long the answer's head may take (the connection's 20 seconds included).
constexpr int kHeadTimeoutMs = 30000;

// A running digest: bytes are added in order, in pieces of any length, and hex() ends it.
class Sha256 {
public:
    Sha256()
        : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 unavailable");
    }
    void add(const QByteArray& bytes) { EVP_DigestUpdate(context_.get(), bytes.constData(), size_t(bytes.size())); }
    // Finalises the context, so call it once and after the last add(). The 32 digest bytes become
    // 64 lowercase hex digits, the form that the package's sha256 is compared in.
    QString hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

// Aborts the reply unless its head arrives in time.
void limitHeadWait(HttpReply* reply)
{
    // The reply owns the timer, so the two go away together and the timeout can't reach a deleted
    // reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        if (!reply->status())
            reply->abort();
    });
    // Stops the clock once the head is in: a large package may take far longer than 30 seconds to
    // arrive.
    QObject::connect(reply, &HttpReply::metaDataChanged, timer, &QTimer::stop);
    timer->start(kHeadTimeoutMs);
}

QCoro::Task<> finished(HttpReply* reply)
{
    // A reply that has already finished won't signal again, so waiting for the signal without this
    // check could hang forever.
    if (!reply->isFinished()) {
        auto done = qCoro(reply, &HttpReply::finished);
        co_await std::move(done);
    }
}

} // namespace

// Reads in pieces of 1 MiB, so memory use doesn't grow with the package. Returns nothing if the
// file can't be opened or a read fails; an empty file still has a digest. It touches no shared
// state, which lets callers run it on a worker thread.
std::optional<QString> fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 hash;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty() && file.error() != QFile::NoError)
            return std::nullopt;
        hash.add(chunk);
    }
    return hash.hex();
}

// Empties the folder but keeps the folder itself. Removals that fail are not reported.
void clearUpdatesFolder(const QString& folder)
{
    for (const FolderEntry& entry : listFolderEntries(folder, false)) {
        const QString path = entry.info.absoluteFilePath();
        // QDir::removeRecursively removes links inside as links too.
        if (entry.kind == FolderEntryKind::folder)
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

DesktopUpdatePlatform::DesktopUpdatePlatform(DesktopUpdateConfig config)
    : config_(std::move(config))
{
    // Later code uses the clock without a null check, so this default has to be in place from
    // construction on.
    if (!config_.clock)
        config_.clock = systemUpdateClock();
}

QString DesktopUpdatePlatform::scriptPath() const
{
    return QDir(config_.updatesFolder).filePath(QStringLiteral("installa.sh"));
}

// Without a configured reader the build number is 0.
QCoro::Task<int> DesktopUpdatePlatform::currentBuild()
{
    if (!config_.build)
        co_return 0;
    auto reading = config_.build();
    co_return co_await std::move(reading);
}

// Fetches a small answer into memory and gives nothing unless the status is 200, the transfer
// succeeded and the body is at most `limit` bytes. The limit is tested while data arrives, so an
// oversized answer is cut off early and not collected first.
QCoro::Task<std::optional<QByteArray>> DesktopUpdatePlatform::fetchSmall(QUrl url, qint64 limit)
{
    HttpClient client;
    HttpReply* reply = client.send(HttpRequest{url});
    limitHeadWait(reply);
    QByteArray body;
    bool tooLong = false;
    // The handler refers to locals of this coroutine, which stay alive because the coroutine waits
    // for the reply to finish. After an abort or with another status, data is still read, but
    // dropped.
    QObject::connect(reply, &HttpReply::readyRead, reply, [&] {
        if (tooLong || reply->status().value_or(0) != 200) {
            reply->readAll();
            return;
        }
        body += reply->readAll();
        if (body.size() > limit) {
            tooLong = true;
            reply->abort();
        }
    });
    auto waiting = finished(reply);
    co_await std::move(waiting);
    if (reply->status().value_or(0) != 200 || tooLong || reply->failure() != HttpFailure::none)
        co_return std::nullopt;
    // Picks up bytes that were still buffered when the reply finished, which is why the limit is
    // tested once more.
    body += reply->readAll();
    if (body.size() > limit)
        co_return std::nullopt;
    co_return body;
}

// Returns the manifest's raw bytes, and only after they have passed the signature check. Any
// failure on the way gives nothing, without telling which step it was.
QCoro::Task<std::optional<QByteArray>> DesktopUpdatePlatform::fetchUpdateManifest()
{
    if (config_.base.isEmpty())
        co_return std::nullopt;
    // A fresh query each time, so no cache on the way answers with an old manifest.
    QUrl manifestUrl = config_.base.resolved(QUrl(QString::fromLatin1(kManifestName)));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(config_.clock->nowMs()));
    manifestUrl.setQuery(query);
    QUrl signatureUrl = config_.base.resolved(QUrl(QString::fromLatin1(kSignatureName)));
    // Manifest and signature carry the same query value: with the clock at 5000, both end in
    // "?t=5000".
    signatureUrl.setQuery(query);

    auto fetching = fetchSmall(manifestUrl, config_.manifestLimit);
    const std::optional<QByteArray> manifest = co_await std::move(fetching);
    if (!manifest)
        co_return std::nullopt;
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next call. The decoded text itself isn't used, just the verdict; hasError() is
    // meaningful only after decode().
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(*manifest);
    if (utf8.hasError())
        co_return std::nullopt;
    auto fetchingSignature = fetchSmall(signatureUrl, config_.signatureLimit);
    const std::optional<QByteArray> signature = co_await std::move(fetchingSignature);
    // The signature covers the exact bytes received, so the undecoded manifest is what gets
    // verified.
    if (!signature || !verifyUpdateSignature(*manifest, *signature, config_.publicKey))
        co_return std::nullopt;
    co_return manifest;
}

std::optional<UpdatePackageKind> DesktopUpdatePlatform::packageKind()
{
    PackageKindProbe probe;
    probe.executablePath = config_.executablePath;
    probe.pkexecPath = config_.tools.pkexec;
    probe.processId = config_.processId;
    const QString dpkgQuery = config_.tools.dpkgQuery;
    // The tool's path is captured by value, so the probe doesn't depend on this object. The call
    // blocks for up to 10 seconds; a query that fails or runs out of time counts as "not owned".
    probe.packageOwns = [dpkgQuery](const QString& path, const QString& package) {
        // "dpkg-query -S path" names the packages that own it: "brivane: /opt/brivane/brivane".
        QProcess process;
        process.start(dpkgQuery, {QStringLiteral("-S"), path});
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            // Searching for a colon followed by a space skips the one in an architecture suffix.
            // "foo, brivane:amd64: /opt/x" splits into the owners "foo, brivane:amd64" and the
            // path "/opt/x"; each owner is then trimmed and cut at its colon, leaving "foo" and
            // "brivane".
            const qsizetype colon = line.indexOf(": ");
            if (colon < 0 || line.mid(colon + 2).trimmed() != path.toUtf8())
                continue;
            for (const QByteArray& owner : line.left(colon).split(','))
                if (owner.trimmed().split(':').first() == package.toUtf8())
                    return true;
        }
        return false;
    };
    return chooseLinuxPackageKind(probe);
}

// Returns the path of a file whose size and digest match the package. Data goes to a ".part" file
// that gets its final name after both checks, so an interrupted download is never mistaken for a
// complete one. On failure the partial file is removed and the error passed on.
QCoro::Task<QString> DesktopUpdatePlatform::downloadUpdatePackage(UpdatePackage package,
                                                                  std::function<void(double)> progress)
{
    const std::optional<QString> name = updatePackageFileName(package.url, config_.base);
    if (!name)
        throw UpdateFailure(QStringLiteral("http"));
    QDir folder(config_.updatesFolder);
    if (!folder.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create the updates folder");
    const QString target = folder.filePath(*name);

    // A complete download of this package from an earlier run is used again.
    const QFileInfo present(target);
    // The cheap size test comes first, so a file of another length is never hashed.
    if (present.isFile() && !present.isSymLink() && present.size() == package.size) {
        QFuture<std::optional<QString>> hashing = QtConcurrent::run(fileSha256, target);
        const std::optional<QString> digest = co_await std::move(hashing);
        if (digest == package.sha256) {
            progress(1.0);
            co_return target;
        }
    }
    // Has to come before the file is opened: NewOnly refuses an existing file, and a ".part" left
    // by an interrupted run would otherwise block the download.
    clearUpdatesFolder(config_.updatesFolder);

    const QString part = target + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("cannot create the download file");
    HttpClient client;
    HttpReply* reply = client.send(HttpRequest{package.url});
    limitHeadWait(reply);
    Sha256 hash;
    // The digest is taken on a worker, chunk after chunk in their order, while the transfer goes
    // on: on this thread it was a third of the transfer's own time.
    QFuture<void> hashing = QtFuture::makeReadyFuture();
    qint64 count = 0;
    // The first failure seen by the handler. It is kept here because abort() makes the reply
    // report a failure of its own, which would hide the real reason.
    std::optional<QString> failure;
    QObject::connect(reply, &HttpReply::readyRead, reply, [&] {
        if (failure) {
            reply->readAll();
            return;
        }
        if (reply->status().value_or(0) != 200) {
            failure = QStringLiteral("http");
            reply->abort();
            return;
        }
        const QByteArray chunk = reply->readAll();
        count += chunk.size();
        // With a package size of 1000 and chunks of 600 and 500, the count reaches 1100 and the
        // transfer stops; the second chunk is neither hashed nor written.
        if (count > package.size) {
            failure = QStringLiteral("size");
            reply->abort();
            return;
        }
        // Each step starts after the one before it, so the digest sees the chunks in order and is
        // used by one thread at a time. The chunk is captured by value because the handler returns
        // before it is hashed.
        hashing = hashing.then(QtFuture::Launch::Async, [&hash, chunk] { hash.add(chunk); });
        if (out.write(chunk) != chunk.size()) {
            failure = QStringLiteral("write");
            reply->abort();
            return;
        }
        progress(double(count) / double(package.size));
    });
    try {
        auto waiting = finished(reply);
        co_await std::move(waiting);
        // The handler's own reason is looked at before the reply's status and failure, since those
        // may just reflect the abort.
        if (failure == u"write")
            throw std::runtime_error("cannot write the download file");
        if (failure)
            throw UpdateFailure(*failure);
        if (reply->status().value_or(0) != 200)
            throw UpdateFailure(QStringLiteral("http"));
        if (reply->failure() != HttpFailure::none)
            throw std::runtime_error(reply->errorString().toStdString());
        out.close();
        // Too many bytes were caught on arrival; this catches a transfer that ended early.
        if (count != package.size)
            throw UpdateFailure(QStringLiteral("size"));
        // The last chunks may still be queued on the worker, and the digest must not be finalised
        // before they are in.
        co_await hashing;
        if (hash.hex() != package.sha256)
            throw UpdateFailure(QStringLiteral("sha256"));
        // QFile::rename doesn't overwrite an existing file, so the target has to go first.
        QFile::remove(target);
        if (!QFile::rename(part, target))
            throw std::runtime_error("cannot rename the download file");
    } catch (...) {
        hashing.waitForFinished(); // it works on this frame's digest
        out.close();
        QFile::remove(part);
        throw;
    }
    co_return target;
}

QCoro::Task<> DesktopUpdatePlatform::verifyBeforeInstall(QString file, UpdatePackage package)
{
    // The file sat in a folder the user can write since the download: what runs as root (or
    // replaces the program) is checked again right before.
    const QFileInfo info(file);
    // A link is refused even if it leads to a file of the right size.
    if (!info.isFile() || info.isSymLink() || info.size() != package.size)
        throw UpdateFailure(QStringLiteral("size"));
    QFuture<std::optional<QString>> hashing = QtConcurrent::run(fileSha256, file);
    const std::optional<QString> digest = co_await std::move(hashing);
    // A file that couldn't be read gives an empty optional, which is unequal to any digest and so
    // fails here as well.
    if (digest != package.sha256)
        throw UpdateFailure(QStringLiteral("sha256"));
}

// Starts a program and resumes when it ends, giving its exit code, or -1 if it didn't start or
// crashed; callers can treat anything but 0 as failure. The arguments are passed as a list without
// a shell, so spaces in a path need no quoting.
QCoro::Task<int> DesktopUpdatePlatform::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    if (!process->waitForStarted())
        co_return -1;
    // A short program may have ended while its start was awaited; its finished signal would then
    // be gone, and waiting for it would never return.
    if (process->state() != QProcess::NotRunning) {
        auto done = qCoro(process.get(), &QProcess::finished);
        co_await std::move(done);
    }
    co_return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

// Unpacks into an emptied work folder, so files of an earlier attempt don't mix with the new ones.
QCoro::Task<QString> DesktopUpdatePlatform::unpack(QString file)
{
    const QString work = QDir(config_.updatesFolder).filePath(QStringLiteral("nuova"));
    // Tested first because exists() follows links: a dangling link would look absent, and a link
    // to a folder would have that folder's content removed. QFile::remove deletes just the link.
    if (QFileInfo(work).isSymLink())
        QFile::remove(work);
    else if (QFileInfo::exists(work))
        QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        throw UpdateFailure(QStringLiteral("extract"));
    auto running = run(config_.tools.tar, {QStringLiteral("-xzf"), file, QStringLiteral("-C"), work});
    if (co_await std::move(running) != 0)
        throw UpdateFailure(QStringLiteral("extract"));
    co_return work;
}

void DesktopUpdatePlatform::runAfterExit(const QString& command)
{
    // QSaveFile puts the script in place on commit, so a failed write doesn't leave half a script
    // to be run.
    QSaveFile script(scriptPath());
    if (!script.open(QIODevice::WriteOnly) || script.write(installerScript(config_.processId, command).toUtf8()) < 0 ||
        !script.commit())
        throw std::runtime_error("cannot write the installer script");
    // The shell gets the script as its argument, so the file needs no execute permission. Being
    // detached, it goes on after this program ends.
    if (!QProcess::startDetached(config_.tools.shell, {scriptPath()}))
        throw std::runtime_error("cannot start the installer script");
}

// For a deb package the installation is done when this returns, and the script serves just the
// relaunch. For an archive, returning means that the swap has been handed to the script, not that
// it has happened.
QCoro::Task<> DesktopUpdatePlatform::installUpdatePackage(UpdatePackageKind kind, QString file, UpdatePackage package,
                                                          bool relaunch)
{
    if (kind == UpdatePackageKind::linuxDeb) {
        auto verifying = verifyBeforeInstall(file, package);
        co_await std::move(verifying);
        auto running =
            run(config_.tools.pkexec, {config_.tools.aptGet, QStringLiteral("install"), QStringLiteral("-y"), file});
        if (co_await std::move(running) != 0)
            throw UpdateFailure(QStringLiteral("pkexec"));
        if (relaunch)
            runAfterExit(QString::fromLatin1(kDebProgramPath) + QStringLiteral(" >/dev/null 2>&1 &"));
        co_return;
    }
    // A kind other than these two ends with the "extract" code before the file is touched.
    if (kind != UpdatePackageKind::linuxArchive)
        throw UpdateFailure(QStringLiteral("extract"));
    auto verifying = verifyBeforeInstall(file, package);
    co_await std::move(verifying);
    const QFileInfo program(config_.executablePath);
    // The folder that holds the program is replaced as a whole: for "/home/u/app/brivane" that is
    // "/home/u/app".
    const QString old = program.absolutePath();
    auto unpacking = unpack(file);
    const QString work = co_await std::move(unpacking);
    const QString fresh = QDir(work).filePath(QStringLiteral("brivane"));
    const QFileInfo freshInfo(fresh);
    // The archive has to contain a real top-level folder named "brivane"; this is tested before
    // the script is written, so a different layout leaves the installed program as it is.
    if (!freshInfo.isDir() || freshInfo.isSymLink())
        throw UpdateFailure(QStringLiteral("extract"));
    std::optional<QString> relaunchCommand;
    // "$old" is left for the shell to expand, so this text works only inside a command that sets
    // that variable. The file name is quoted separately, as it may contain characters special to
    // the shell.
    if (relaunch)
        relaunchCommand =
            QStringLiteral("\"$old\"/") + shellQuote(program.fileName()) + QStringLiteral(" >/dev/null 2>&1 &");
    // The backup lies next to the old folder, with the time in its name to tell one update from
    // another: "/home/u/app" at clock value 5000 becomes "/home/u/app.vecchia-5000".
    const QString backup = old + QStringLiteral(".vecchia-") + QString::number(config_.clock->nowMs());
    runAfterExit(swapCommand(old, fresh, backup, relaunchCommand));
}

} // namespace brivane
