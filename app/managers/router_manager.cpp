/*
 * Forwards navigation calls to the navigator of whichever application context is current at the
 * moment of the call; nothing is cached.
 */
#include "app/managers/router_manager.h"

#include "app/state/app_context.h"

bool RouterManager::toNamed(const QString& name, const QVariantList& arguments) {
  return app::AppContext::current().navigator().pushNamed(name, arguments);
}

bool RouterManager::back() {
  return app::AppContext::current().navigator().pop();
}

QString RouterManager::currentRoute() {
  return app::AppContext::current().navigator().currentRoute();
}
