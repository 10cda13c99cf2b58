#pragma once

// The student's settings and the app's small pieces of state, as text values under dotted keys
// ("app.locale", "backup.auto.status"). The store knows nothing of keys, types or defaults: each
// owner encodes its values to text and decides what an absent or unreadable value means.
// Nothing is cached, so a value written by another engine is seen by the next read.

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace brivane {

class PreferencesBackend;

class PreferenceStoreUnavailable : public std::runtime_error {
public:
    PreferenceStoreUnavailable()
        : std::runtime_error("no preferences service on this platform")
    {
    }
};

class PreferenceStore {
public:
    // Binds to the platform's preferences service; throws PreferenceStoreUnavailable when the
    // platform has none (which stops the app at start).
    PreferenceStore();
    explicit PreferenceStore(std::shared_ptr<PreferencesBackend> backend);

    // Each call goes to the platform service once; failures fail the task, nothing is caught.
    QCoro::Task<std::optional<QString>> readPreference(QString key) const;
    QCoro::Task<> writePreference(QString key, QString value) const;
    QCoro::Task<> removePreference(QString key) const;
    QCoro::Task<QMap<QString, QString>> readAllPreferences() const;
    // Where damaged stores were kept aside since the last call; the store itself went on empty.
    QStringList takeSetAsideCopies() const;

private:
    std::shared_ptr<PreferencesBackend> backend_;
};

} // namespace brivane
