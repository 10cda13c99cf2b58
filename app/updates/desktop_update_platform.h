#pragma once

// The Linux desktop's side of updates: the signed manifest over HTTP, the package kind of this
// installation, the download into the updates folder with its running digest, and the
// installation through pkexec and apt-get (system package) or a swap of the program's folder
// after the app has exited (archive). Programs are started by absolute path, never through PATH.

#include "app/updates/update_platform.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace brivane {

struct UpdateTools {
    QString shell = QStringLiteral("/bin/sh");
    QString pkexec = QStringLiteral("/usr/bin/pkexec");
    QString aptGet = QStringLiteral("/usr/bin/apt-get");
    QString tar = QStringLiteral("/usr/bin/tar");
    QString dpkgQuery = QStringLiteral("/usr/bin/dpkg-query");
};

struct DesktopUpdateConfig {
    QUrl base;            // resolved download address ("/download/")
    QByteArray publicKey; // Base64 Ed25519
    QString updatesFolder;
    QString executablePath; // resolved
    qint64 processId = 0;
    UpdateTools tools;
    std::shared_ptr<UpdateClock> clock;
    std::function<QCoro::Task<int>()> build; // the running build
    // The body limits of the manifest and its signature.
    qint64 manifestLimit = 65536;
    qint64 signatureLimit = 4096;
};

inline constexpr char kManifestName[] = "brivane-desktop.json";
inline constexpr char kSignatureName[] = "brivane-desktop.json.sig";

// Lower-case hexadecimal SHA-256 of the file, none when it cannot be read. Blocking.
std::optional<QString> fileSha256(const QString& path);

// Removes every entry of the folder; links are removed as links, never followed.
void clearUpdatesFolder(const QString& folder);

class DesktopUpdatePlatform final : public UpdatePlatform {
public:
    explicit DesktopUpdatePlatform(DesktopUpdateConfig config);

    QUrl downloadBase() const override { return config_.base; }
    QCoro::Task<int> currentBuild() override;
    QCoro::Task<std::optional<QByteArray>> fetchUpdateManifest() override;
    std::optional<UpdatePackageKind> packageKind() override;
    QCoro::Task<QString> downloadUpdatePackage(UpdatePackage package, std::function<void(double)> progress) override;
    QCoro::Task<> installUpdatePackage(UpdatePackageKind kind, QString file, UpdatePackage package,
                                       bool relaunch) override;

    // The script's path once written.
    QString scriptPath() const;

private:
    QCoro::Task<std::optional<QByteArray>> fetchSmall(QUrl url, qint64 limit);
    QCoro::Task<> verifyBeforeInstall(QString file, UpdatePackage package);
    QCoro::Task<int> run(QString program, QStringList arguments);
    QCoro::Task<QString> unpack(QString file);
    void runAfterExit(const QString& command);

    DesktopUpdateConfig config_;
};

} // namespace brivane
