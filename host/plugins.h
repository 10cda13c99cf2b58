#pragma once

// Registers the platform plug-ins once, in a fixed order, before the host's own channels.

#include <QStringList>

namespace brivane {

class PluginRegistry;

// The plug-in keys in registration order.
const QStringList& generatedPluginKeys();

void registerGeneratedPlugins(PluginRegistry& registry);

} // namespace brivane
