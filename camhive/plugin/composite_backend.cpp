/*
 * Joins several backends into one device list and turns a position in that list back into a part
 * and its own index.
 */
#include "camhive/plugin/composite_backend.h"

namespace camhive {

CompositeBackend::CompositeBackend(std::vector<std::shared_ptr<CaptureBackend>> parts)
    : parts_(std::move(parts)) {}

std::vector<std::string> CompositeBackend::listDevices() {
  std::vector<std::string> names;
  for (const auto& part : parts_) {
    std::vector<std::string> more = part->listDevices();
    names.insert(names.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  }
  return names;
}

std::unique_ptr<CaptureDevice> CompositeBackend::open(int index, std::string& error) {
  if (index >= 0) {
    for (const auto& part : parts_) {
      const int count = int(part->listDevices().size());
      if (index < count) return part->open(index, error);
      // What remains counts from the next part's first device: with parts of 2 and 3 devices,
      // index 3 becomes 1 in the second.
      index -= count;
    }
  }
  error = "no such device";
  return nullptr;
}

}  // namespace camhive
