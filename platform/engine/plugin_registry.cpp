/*
 * Records the plug-ins published through registrars, along with each key asked for, in two lists:
 * keys_ holds a key once, while plugins_ may hold several entries for it, in the order find()
 * searches them.
 */
#include "plugin_registry.h"

#include "platform/channels/messenger.h"

namespace brivane {

void PluginRegistrar::publish(std::shared_ptr<PlatformPlugin> plugin) const
{
    registry_.add(key_, std::move(plugin));
}

PluginRegistry::PluginRegistry(MessengerEnd& hostMessenger)
    : messenger_(hostMessenger)
{
}

PluginRegistrar PluginRegistry::registrarFor(const QString& key)
{
    if (!keys_.contains(key))
        keys_.append(key);
    return PluginRegistrar(*this, key, messenger_);
}

void PluginRegistry::add(const QString& key, std::shared_ptr<PlatformPlugin> plugin)
{
    // Keys are added here too, since add() can be called without a registrar.
    if (!keys_.contains(key))
        keys_.append(key);
    plugins_.push_back({key, std::move(plugin)});
}

void PluginRegistry::clear()
{
    keys_.clear();
    plugins_.clear();
}

PluginRegistry& PluginRegistry::instance()
{
    // Built at the first call, which also binds it to the host end of the process-wide Messenger.
    static PluginRegistry registry(Messenger::instance().hostEnd());
    return registry;
}

} // namespace brivane
