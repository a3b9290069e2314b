#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/channel/messenger.h"

namespace engine::channel {

/// What a plug-in receives when it registers: the messenger its channels use.
class PluginRegistrar {
 public:
  PluginRegistrar(Messenger& messenger, std::string pluginName)
      : messenger_(&messenger), name_(std::move(pluginName)) {}
  Messenger& messenger() const { return *messenger_; }
  const std::string& pluginName() const { return name_; }

 private:
  Messenger* messenger_;
  std::string name_;
};

/// Hands out one registrar per plug-in name and remembers the order of registration.
class PluginRegistry {
 public:
  explicit PluginRegistry(Messenger& messenger) : messenger_(&messenger) {}
  /// The registrar for `pluginName`; asking twice returns the same one.
  PluginRegistrar& registrarFor(const std::string& pluginName);
  /// Plug-in names in the order their registrars were first requested.
  std::vector<std::string> registeredNames() const;

 private:
  Messenger* messenger_;
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace engine::channel
