#pragma once

// The platform's key-value preferences service: text values under text keys, surviving
// restarts. Calls are synchronous and may throw PreferencesError; the app's PreferenceStore
// puts its asynchronous face on top.

#include "platform/engine/plugin_registry.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace brivane {

class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferencesBackend : public PlatformPlugin {
public:
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every key whose stored value is text.
    virtual QMap<QString, QString> readAll() = 0;
    // Where stores found damaged since the last call were kept aside (each answered once), so
    // that the app can tell the student its settings started over.
    virtual QStringList takeSetAsideCopies() { return {}; }
};

// Preferences kept as one flat JSON object in a file. Nothing is cached: every call reads the
// file, so a value written by another engine or process is seen by the next read. Writes go
// through a lock file and an atomic replace, so a write cut short leaves the old file whole.
// A file that holds no JSON object (or a folder in its place) is renamed to
// "<name>.damaged-<time>" and the store starts empty: it is never deleted, and never locks the
// student out of the settings they are about to make again. A file larger than any store of
// settings could grow (`kMaxFileBytes`) counts as damaged too: it is set aside unread, since
// every read parses the whole file on the caller's thread. The folder is private to the user
// (0700) and the file too (0600). Calls may come from several threads; they take turns.
class JsonFilePreferences : public PreferencesBackend {
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit JsonFilePreferences(QString path);

    // "$XDG_CONFIG_HOME/Brivane/preferences.json".
    static QString defaultPath();

    const QString& path() const { return path_; }

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;
    QMap<QString, QString> readAll() override;
    QStringList takeSetAsideCopies() override;

private:
    template <class Change>
    void update(Change&& change);
    nlohmann::ordered_json load();

    QString path_;
    QStringList setAside_;
    QMutex mutex_;
};

} // namespace brivane
