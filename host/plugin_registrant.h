#pragma once

#include <string>
#include <vector>

#include "engine/channel/plugin_registry.h"
#include "host/host_options.h"

/// Registers every plug-in with `registry`, in the fixed order (platform services and the camera
/// plug-in). Returns the registration names in the order used.
std::vector<std::string> registerPlugins(engine::channel::PluginRegistry& registry,
                                         const HostOptions& options);
