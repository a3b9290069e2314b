/*
 * Keeps one registrar per plug-in name, found by linear search and created on first request.
 */
#include "engine/channel/plugin_registry.h"

namespace engine::channel {

PluginRegistrar& PluginRegistry::registrarFor(const std::string& pluginName) {
  for (const auto& registrar : registrars_)
    if (registrar->pluginName() == pluginName) return *registrar;
  // Each registrar is a separate heap object, so references handed out earlier stay valid when the
  // vector grows.
  registrars_.push_back(std::make_unique<PluginRegistrar>(*messenger_, pluginName));
  return *registrars_.back();
}

std::vector<std::string> PluginRegistry::registeredNames() const {
  std::vector<std::string> names;
  names.reserve(registrars_.size());
  for (const auto& registrar : registrars_) names.push_back(registrar->pluginName());
  return names;
}

}  // namespace engine::channel
