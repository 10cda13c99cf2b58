/*
 * Turns the manifest's JSON into checked values and decides which addresses may be used.
 * resolveUpdateBaseUrl gives the base that the parsers take; they pass each package entry to
 * packageFrom, which asks updatePackageFileName whether the address lies under that base. Bad
 * input is answered with an empty value, not an exception. An empty base makes
 * updatePackageFileName refuse each address, so a manifest read with it has no packages.
 */
#include "app/updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace brivane {

// These strings are looked up in the manifest, so they must match its keys letter by letter; the
// archive's key is "linux-tar", not its enumerator's name.
QString updatePackageKindKey(UpdatePackageKind kind)
{
    switch (kind) {
    case UpdatePackageKind::windowsSetup:
        return QStringLiteral("windows-setup");
    case UpdatePackageKind::macApp:
        return QStringLiteral("mac-app");
    case UpdatePackageKind::linuxDeb:
        return QStringLiteral("linux-deb");
    case UpdatePackageKind::linuxArchive:
        return QStringLiteral("linux-tar");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString updatePackageKindName(UpdatePackageKind kind)
{
    switch (kind) {
    case UpdatePackageKind::windowsSetup:
        return QStringLiteral("UpdatePackageKind.windowsSetup");
    case UpdatePackageKind::macApp:
        return QStringLiteral("UpdatePackageKind.macApp");
    case UpdatePackageKind::linuxDeb:
        return QStringLiteral("UpdatePackageKind.linuxDeb");
    case UpdatePackageKind::linuxArchive:
        return QStringLiteral("UpdatePackageKind.linuxArchive");
    }
    return {};
}

namespace {

bool isLoopbackHost(const QString& host)
{
    return host == u"127.0.0.1" || host == u"localhost";
}

int defaultPort(const QString& scheme)
{
    // Lets an address without a port equal one that spells out 443 for https or 80 for http.
    return scheme == u"https" ? 443 : 80;
}

const QRegularExpression& plainFileName()
{
    // The first character may not be a dot or a dash, so a hidden name or one that reads like a
    // command option does not match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._+-]*$"));
    return pattern;
}

} // namespace

QUrl resolveUpdateBaseUrl(const QString& configured)
{
    const QUrl url(configured, QUrl::StrictMode);
    if (configured.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(url.host())))
        return {};
    // The slash at the end matters: updatePackageFileName compares by prefix, and with "/download"
    // alone a path such as "/download-old/x" would pass as well.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        url.path(QUrl::FullyEncoded) != u"/download/")
        return {};
    return url;
}

std::optional<QString> updatePackageFileName(const QUrl& url, const QUrl& base)
{
    if (!url.isValid() || base.isEmpty() || url.isRelative())
        return std::nullopt;
    if (url.scheme() != base.scheme() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0 ||
        url.port(defaultPort(url.scheme())) != base.port(defaultPort(base.scheme())) || !url.userInfo().isEmpty())
        return std::nullopt;
    // Compared segment by segment on the encoded path, each segment decoded on its own, so an
    // encoded dot or slash cannot climb out of the download folder after the comparison.
    const QString basePath = base.path(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(basePath))
        return std::nullopt;
    // With base path "/download/", "/download/1.5.0/app.deb" leaves "1.5.0" and "app.deb", and the
    // second is returned. The base address itself leaves one empty segment and is refused, as is a
    // doubled slash.
    const QStringList segments = path.mid(basePath.size()).split(u'/');
    QString last;
    for (const QString& encoded : segments) {
        const QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') ||
            name.contains(QChar(0)))
            return std::nullopt;
        last = name;
    }
    // Folder segments may hold other characters; the stricter pattern applies to the name the
    // package is stored under.
    if (!plainFileName().match(last).hasMatch())
        return std::nullopt;
    return last;
}

namespace {

std::optional<UpdatePackage> packageFrom(const nlohmann::json& value, const QUrl& base)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (!value.is_object())
        return std::nullopt;
    const auto url = value.find("url");
    const auto size = value.find("size");
    const auto sha = value.find("sha256");
    // Each find is compared with end() before it is read, so a missing field ends here without
    // touching an invalid iterator.
    if (url == value.end() || !url->is_string() || size == value.end() || !size->is_number_integer() ||
        sha == value.end() || !sha->is_string())
        return std::nullopt;
    UpdatePackage package;
    package.url = QUrl(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
    package.size = size->get<qint64>();
    package.sha256 = QString::fromStdString(sha->get<std::string>());
    if (package.size <= 0 || !digest.match(package.sha256).hasMatch() || !updatePackageFileName(package.url, base))
        return std::nullopt;
    return package;
}

} // namespace

std::optional<UpdatePackage> parseUpdatePackage(const QByteArray& json, const QUrl& base)
{
    // The last argument turns parse exceptions off; broken text comes back as a discarded value
    // instead.
    const nlohmann::json value = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return packageFrom(value, base);
}

std::optional<UpdateManifest> parseUpdateManifest(const QByteArray& text, const QUrl& base)
{
    const nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto version = value.find("version");
    const auto build = value.find("build");
    const auto packages = value.find("packages");
    if (version == value.end() || !version->is_string() || build == value.end() || !build->is_number_integer() ||
        packages == value.end() || !packages->is_object())
        return std::nullopt;
    // Read as 64 bits and checked before narrowing: 2147483648 is refused here instead of turning
    // negative as an int.
    const qint64 buildNumber = build->get<qint64>();
    if (buildNumber < 0 || buildNumber > std::numeric_limits<int>::max())
        return std::nullopt;
    UpdateManifest manifest;
    manifest.version = QString::fromStdString(version->get<std::string>());
    manifest.build = int(buildNumber);
    // Optional, and more lenient than "build": missing or not an integer leaves 0, -5 becomes 0
    // and 3000000000 becomes 2147483647.
    if (const auto min = value.find("minBuild"); min != value.end() && min->is_number_integer()) {
        const qint64 minBuild = min->get<qint64>();
        manifest.minBuild = int(std::clamp<qint64>(minBuild, 0, std::numeric_limits<int>::max()));
    }
    // Entries are stored under whatever key the manifest uses, including keys that belong to no
    // UpdatePackageKind.
    for (auto entry = packages->begin(); entry != packages->end(); ++entry)
        if (std::optional<UpdatePackage> package = packageFrom(entry.value(), base))
            manifest.packages.insert(QString::fromStdString(entry.key()), *package);
    return manifest;
}

} // namespace brivane
