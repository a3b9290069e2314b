#include "app/models/service_settings.h"

ServiceSettings& ServiceSettings::instance() {
  static ServiceSettings settings;
  return settings;
}
