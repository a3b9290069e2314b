#pragma once

#include <memory>

#include "camhive/plugin/capture_backend.h"

namespace camhive {

struct CamhiveOptions;

/// The host's backend: the replayed files (`options.replayFiles`), the system's V4L2 cameras, then
/// `options.virtualCameras` synthetic ones.
std::shared_ptr<CaptureBackend> makeDefaultBackend(const CamhiveOptions& options);

}  // namespace camhive
