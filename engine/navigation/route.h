#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "engine/animation/curves.h"
#include "engine/core/scheduler.h"

namespace engine {

class Page;

/// How a pushed screen appears: FadeIn cross-fades it over the old one with the route's own
/// duration and curve; Fade is the navigator's standard fade.
enum class Transition { FadeIn, Fade };

/// One entry of a route table.
struct RouteEntry {
  QString name;
  /// Builds the screen; reads the navigation arguments by position where it takes any.
  std::function<std::unique_ptr<Page>(const QVariantList& arguments)> factory;
  Transition transition = Transition::FadeIn;
  std::optional<Millis> duration;  // navigator default when empty
  std::optional<Curve> curve;      // navigator default when empty
};

}  // namespace engine
