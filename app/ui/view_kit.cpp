/*
 * Builds the kit from the context's scheduler and image loader.
 */
#include "app/ui/view_kit.h"

#include "app/state/app_context.h"

namespace app {

ViewKit ViewKit::of(AppContext& context) {
  return ViewKit{context.scheduler(), context.imageLoader()};
}

}  // namespace app
