#include "host/plugin_registrant.h"

#include <functional>

#ifdef ZV_HAVE_CAMHIVE
#include "camhive/plugin/camhive_plugin.h"
#endif

namespace {
using engine::channel::PluginRegistrar;

struct PluginEntry {
  const char* name;
  std::function<void(PluginRegistrar&, const HostOptions&)> registerWith;
};

// The platform services (audio, scanning, package information, folders, storage, launching, video)
// live in the engine and are called in-process, so their registration only claims the registrar
// under their name; the camera plug-in installs its method channel.
void engineService(PluginRegistrar&, const HostOptions&) {}

const std::vector<PluginEntry>& pluginTable() {
  static const std::vector<PluginEntry> table = {
      {"AudioSessionPlugin", engineService},
      {"CamhivePlugin",
       [](PluginRegistrar& registrar, const HostOptions& options) {
#ifdef ZV_HAVE_CAMHIVE
         camhive::CamhiveOptions camOptions;
         camOptions.virtualCameras = options.virtualCameras;
         for (const QString& file : options.replayCameras)
           camOptions.replayFiles.push_back(file.toStdString());
         camOptions.replayLoop = options.replayLoop;
         camhive::CamhivePlugin::registerWith(registrar, camOptions);
#else
         (void)registrar;
         (void)options;
#endif
       }},
      {"AudioPlayerPlugin", engineService},
      {"CodeScannerPlugin", engineService},
      {"PackageInfoPlugin", engineService},
      {"PathProviderPlugin", engineService},
      {"KeyValueStorePlugin", engineService},
      {"DatabasePlugin", engineService},
      {"UrlLauncherPlugin", engineService},
      {"VideoPlayerPlugin", engineService},
  };
  return table;
}
}  // namespace

std::vector<std::string> registerPlugins(engine::channel::PluginRegistry& registry,
                                         const HostOptions& options) {
  std::vector<std::string> names;
  for (const auto& entry : pluginTable()) {
    entry.registerWith(registry.registrarFor(entry.name), options);
    names.emplace_back(entry.name);
  }
  return names;
}
