#pragma once

#include <memory>
#include <vector>

#include "camhive/plugin/capture_backend.h"

namespace camhive {

/// Lists the devices of several backends one after the other (real cameras first, then the
/// synthetic ones); a device index is resolved against the lists as they are at that moment.
class CompositeBackend : public CaptureBackend {
 public:
  explicit CompositeBackend(std::vector<std::shared_ptr<CaptureBackend>> parts);

  std::vector<std::string> listDevices() override;
  std::unique_ptr<CaptureDevice> open(int index, std::string& error) override;

 private:
  std::vector<std::shared_ptr<CaptureBackend>> parts_;
};

}  // namespace camhive
