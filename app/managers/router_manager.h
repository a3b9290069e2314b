#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

#include "engine/navigation/route.h"

/// The route table and the navigation operations every screen uses. The table names every screen,
/// so it is defined in app/routes.cpp, beside MyApp; this folder keeps navigation only.
class RouterManager {
 public:
  /// The twelve routes, in table order, built once. A route whose screen is not built yet has no
  /// factory: navigating to it logs the route as missing.
  static const std::vector<engine::RouteEntry>& routes();
  /// Pushes `name` on the current application's navigator; nothing when it is already current.
  static bool toNamed(const QString& name, const QVariantList& arguments = {});
  /// Removes the top screen.
  static bool back();
  /// Name of the current route, or empty.
  static QString currentRoute();
};
