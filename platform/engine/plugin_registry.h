#pragma once

// The platform plug-ins the host registers before the app starts. Each plug-in serves one kind
// of platform service (preferences, URL launcher, notifications...) through an interface of its
// own; the app looks the service up by that interface. A kind the platform lacks is registered
// as unavailable, so a lookup finds nothing, just as the app would see on such a platform.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace brivane {

class MessengerEnd;

class PlatformPlugin {
public:
    virtual ~PlatformPlugin() = default;
    // Whether this platform really offers the service.
    virtual bool available() const { return true; }
};

class PluginRegistry;

// Handed to one plug-in while it registers: the plug-in's key and the host end of the bridge,
// for plug-ins that answer a channel of their own.
class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, QString key, MessengerEnd& messenger)
        : registry_(registry)
        , key_(std::move(key))
        , messenger_(messenger)
    {
    }

    const QString& key() const { return key_; }
    MessengerEnd& messenger() const { return messenger_; }
    void publish(std::shared_ptr<PlatformPlugin> plugin) const;

private:
    PluginRegistry& registry_;
    QString key_;
    MessengerEnd& messenger_;
};

class PluginRegistry {
public:
    explicit PluginRegistry(MessengerEnd& hostMessenger);

    // Keys are unique; asking twice for one key is a programming error the host would make once.
    PluginRegistrar registrarFor(const QString& key);
    void add(const QString& key, std::shared_ptr<PlatformPlugin> plugin);

    // Registration order of every requested key, including those that published nothing.
    const QStringList& keys() const { return keys_; }

    // The first available plug-in that implements `T`, or null.
    template <class T>
    std::shared_ptr<T> find() const
    {
        for (const auto& entry : plugins_) {
            if (auto typed = std::dynamic_pointer_cast<T>(entry.plugin); typed && typed->available())
                return typed;
        }
        return nullptr;
    }

    void clear();

    // The registry of the running process (the one the engine hands to the app).
    static PluginRegistry& instance();

private:
    struct Entry {
        QString key;
        std::shared_ptr<PlatformPlugin> plugin;
    };
    MessengerEnd& messenger_;
    QStringList keys_;
    std::vector<Entry> plugins_;
};

} // namespace brivane
