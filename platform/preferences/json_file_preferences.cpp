#include "preferences_backend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <utility>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;

// The file's object; none when what is there is damaged: not UTF-8 JSON, not an object, larger
// than a store can be, or not a file at all. A missing or empty file is an empty store.
std::optional<Json> loadObject(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Json::object();
    if (!info.isFile() || info.size() > JsonFilePreferences::kMaxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read preferences: " + file.errorString().toStdString());
    // Bounded again in case the file grew after it was measured.
    const QByteArray bytes = file.read(JsonFilePreferences::kMaxFileBytes + 1);
    if (bytes.size() > JsonFilePreferences::kMaxFileBytes)
        return std::nullopt;
    if (bytes.trimmed().isEmpty())
        return Json::object();
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// Moves the damaged store out of the way under a name no earlier copy has; answers the new
// name, or nothing when another process moved it first.
std::optional<QString> keepAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    // rename(2) moves a folder as well as a file, and never replaces a folder's contents.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0)
        return target;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    throw PreferencesError("cannot set the damaged preferences aside: " + path.toStdString());
}

} // namespace

JsonFilePreferences::JsonFilePreferences(QString path)
    : path_(std::move(path))
{
}

QString JsonFilePreferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Brivane/preferences.json");
}

std::optional<QString> JsonFilePreferences::read(const QString& key)
{
    const QMutexLocker hold(&mutex_);
    const Json json = load();
    auto it = json.find(key.toStdString());
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QMap<QString, QString> JsonFilePreferences::readAll()
{
    const QMutexLocker hold(&mutex_);
    QMap<QString, QString> all;
    const Json json = load();
    for (const auto& [key, value] : json.items()) {
        if (value.is_string())
            all.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return all;
}

Json JsonFilePreferences::load()
{
    if (std::optional<Json> json = loadObject(path_))
        return *std::move(json);
    if (std::optional<QString> copy = keepAside(path_))
        setAside_ << *copy;
    // Whatever is there now (nothing, or what another process wrote meanwhile) is read again.
    std::optional<Json> json = loadObject(path_);
    return json ? *std::move(json) : Json::object();
}

QStringList JsonFilePreferences::takeSetAsideCopies()
{
    const QMutexLocker hold(&mutex_);
    return std::exchange(setAside_, {});
}

template <class Change>
void JsonFilePreferences::update(Change&& change)
{
    // The lock file keeps other processes out; this keeps out the other threads of this one.
    const QMutexLocker hold(&mutex_);
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        throw PreferencesError("cannot create " + info.absolutePath().toStdString());
    QFile::setPermissions(info.absolutePath(), kPrivateFolder);
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw PreferencesError("preferences are locked by another process");
    Json json = load();
    if (!change(json))
        return;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw PreferencesError("cannot write preferences: " + file.errorString().toStdString());
    const std::string text = json.dump(2);
    file.write(text.data(), qint64(text.size()));
    // Set on the new file before it takes the old one's place, so it is never readable by
    // others; a file written by an older version is tightened by this too.
    file.setPermissions(kPrivateFile);
    if (!file.commit())
        throw PreferencesError("cannot write preferences: " + file.errorString().toStdString());
}

void JsonFilePreferences::write(const QString& key, const QString& value)
{
    update([&](Json& json) {
        json[key.toStdString()] = value.toStdString();
        return true;
    });
}

void JsonFilePreferences::remove(const QString& key)
{
    update([&](Json& json) { return json.erase(key.toStdString()) > 0; });
}

} // namespace brivane
