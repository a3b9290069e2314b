/*
 * Collects handles and cancels them together on close; a handle adopted afterwards is cancelled at
 * once.
 */
#include "engine/core/scope.h"

#include <algorithm>

namespace engine {

Handle Scope::adopt(Handle h) {
  if (closed_) {
    h.cancel();
    return h;
  }
  if (handles_.size() >= 64) prune();
  handles_.push_back(h);
  return h;
}

void Scope::prune() {
  std::erase_if(handles_, [](const Handle& h) { return !h.active(); });
}

void Scope::close() {
  closed_ = true;
  open_->cancelled = true;
  // Moved out first, so a cancellation that reenters the scope cannot disturb the loop.
  auto handles = std::move(handles_);
  handles_.clear();
  for (auto& h : handles) h.cancel();
}

}  // namespace engine
