#include "engine/channel/plugin_registry.h"

#include <gtest/gtest.h>

#include "engine/testing/manual_scheduler.h"

namespace engine::channel {
namespace {

// Catches a second registrar handed out for one plug-in, or registration order lost.
TEST(PluginRegistry, OneRegistrarPerNameInFirstRequestOrder) {
  ManualScheduler ui;
  Messenger messenger(ui);
  PluginRegistry registry(messenger);
  PluginRegistrar& audio = registry.registrarFor("audio_session");
  PluginRegistrar& cams = registry.registrarFor("CamhivePlugin");
  EXPECT_EQ(&registry.registrarFor("audio_session"), &audio);
  EXPECT_EQ(&cams.messenger(), &messenger);
  EXPECT_EQ(cams.pluginName(), "CamhivePlugin");
  EXPECT_EQ(registry.registeredNames(),
            (std::vector<std::string>{"audio_session", "CamhivePlugin"}));
}

}  // namespace
}  // namespace engine::channel
