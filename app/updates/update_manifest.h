#pragma once

// What the download address says about the newest build: the manifest, its packages and the
// checks a package must pass before anything of it is fetched. The manifest is only believed
// when its signature checks out against the build's public key (update_signature.h), and a
// package only when its address lies under the download address and names a plain file.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace brivane {

// In this order; each carries the manifest key of its package.
enum class UpdatePackageKind { windowsSetup, macApp, linuxDeb, linuxArchive };
QString updatePackageKindKey(UpdatePackageKind kind);
QString updatePackageKindName(UpdatePackageKind kind); // "UpdatePackageKind.linuxDeb"

struct UpdatePackage {
    QUrl url;
    qint64 size = 0;
    QString sha256; // 64 lower-case hexadecimal digits
    bool operator==(const UpdatePackage&) const = default;
};

struct UpdateManifest {
    QString version;
    int build = 0;
    QMap<QString, UpdatePackage> packages; // by manifest key
    int minBuild = 0;
};

// The configured download address when it is an https URL whose path is "/download/" (plain
// http only on 127.0.0.1 or localhost, for a developer's server); otherwise an empty URL.
QUrl resolveUpdateBaseUrl(const QString& configured);

// The file name the package is stored under when `url` lies under `base`: same scheme, host and
// port, no user info, every path segment below the base's path a real name (no "." or "..",
// encoded or not, no encoded "/" or "\"), the last one a plain file name. Otherwise none.
std::optional<QString> updatePackageFileName(const QUrl& url, const QUrl& base);

// None when the text is not JSON or lacks a string "version", an integer "build" or an object
// "packages". Packages that fail their checks are left out; the manifest stays.
std::optional<UpdateManifest> parseUpdateManifest(const QByteArray& text, const QUrl& base);
std::optional<UpdatePackage> parseUpdatePackage(const QByteArray& json, const QUrl& base);

} // namespace brivane
