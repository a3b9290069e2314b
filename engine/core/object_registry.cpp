/*
 * Builds one shared registry on the first call and returns it thereafter.
 */
#include "engine/core/object_registry.h"

namespace engine {

ObjectRegistry& ObjectRegistry::instance() {
  static ObjectRegistry registry;
  return registry;
}

}  // namespace engine
