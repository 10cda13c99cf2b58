#include "preferences_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace brivane {

namespace {

using Json = nlohmann::ordered_json;

// A missing file is an empty store. A file that exists but does not hold a JSON object is
// reported: silently treating it as empty would let the next write wipe every setting.
Json loadObject(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError("cannot read preferences: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return Json::object();
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw PreferencesError("preferences file is not a JSON object: " + path.toStdString());
    return json;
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
    const Json json = loadObject(path_);
    auto it = json.find(key.toStdString());
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QMap<QString, QString> JsonFilePreferences::readAll()
{
    QMap<QString, QString> all;
    const Json json = loadObject(path_);
    for (const auto& [key, value] : json.items()) {
        if (value.is_string())
            all.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return all;
}

template <class Change>
void JsonFilePreferences::update(Change&& change)
{
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        throw PreferencesError("cannot create " + info.absolutePath().toStdString());
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        throw PreferencesError("preferences are locked by another process");
    Json json = loadObject(path_);
    if (!change(json))
        return;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw PreferencesError("cannot write preferences: " + file.errorString().toStdString());
    const std::string text = json.dump(2);
    file.write(text.data(), qint64(text.size()));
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
