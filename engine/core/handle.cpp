/*
 * Cancels shared state; the atomic exchange lets only the first call run the hook.
 */
#include "engine/core/handle.h"

namespace engine {

void Handle::cancel() const {
  if (!state_ || state_->cancelled.exchange(true)) return;
  if (auto hook = std::move(state_->onCancel)) hook();
  state_->onCancel = nullptr;
}

}  // namespace engine
