#include "app/settings/preference_store.h"

#include "platform/engine/plugin_registry.h"
#include "platform/preferences/preferences_backend.h"

namespace brivane {

PreferenceStore::PreferenceStore()
    : PreferenceStore(PluginRegistry::instance().find<PreferencesBackend>())
{
}

PreferenceStore::PreferenceStore(std::shared_ptr<PreferencesBackend> backend)
    : backend_(std::move(backend))
{
    if (!backend_)
        throw PreferenceStoreUnavailable();
}

// The backend answers at once; the calls are still tasks so that owners are written against an
// asynchronous store and keep working over a slower service.
QCoro::Task<std::optional<QString>> PreferenceStore::readPreference(QString key) const
{
    co_return backend_->read(key);
}

QCoro::Task<> PreferenceStore::writePreference(QString key, QString value) const
{
    backend_->write(key, value);
    co_return;
}

QCoro::Task<> PreferenceStore::removePreference(QString key) const
{
    backend_->remove(key);
    co_return;
}

QCoro::Task<QMap<QString, QString>> PreferenceStore::readAllPreferences() const
{
    co_return backend_->readAll();
}

QStringList PreferenceStore::takeSetAsideCopies() const
{
    return backend_->takeSetAsideCopies();
}

} // namespace brivane
