/*
 * Builds the host's capture backend by putting the sources the options call for, along with the
 * V4L2 one, into a single composite in a fixed order.
 */
#include "camhive/plugin/default_backend.h"

#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/composite_backend.h"
#include "camhive/plugin/replay/replay_backend.h"
#include "camhive/plugin/v4l2/v4l2_backend.h"
#include "camhive/plugin/v4l2/v4l2_syscalls.h"
#include "camhive/plugin/virtual/synthetic_backend.h"

namespace camhive {

std::shared_ptr<CaptureBackend> makeDefaultBackend(const CamhiveOptions& options) {
  std::vector<std::shared_ptr<CaptureBackend>> parts;
  if (!options.replayFiles.empty()) {
    ReplayOptions replay;
    replay.files = options.replayFiles;
    replay.loop = options.replayLoop;
    replay.log = stdoutLog();
    parts.push_back(std::make_shared<ReplayBackend>(replay));
  }
  // Added whatever the options say, so with none set the composite holds this part alone.
  parts.push_back(std::make_shared<V4l2Backend>(std::make_shared<SystemV4l2Syscalls>()));
  // Zero or a negative count adds no part. After 2 replay files and 1 real camera, the first
  // synthetic one is device 3.
  if (options.virtualCameras > 0) {
    SyntheticOptions synthetic;
    synthetic.cameras = options.virtualCameras;
    // What an FPV feed looks like: light analog noise and blur when the gate rushes past.
    synthetic.analogNoise = true;
    synthetic.motionBlur = true;
    synthetic.log = stdoutLog();
    parts.push_back(std::make_shared<SyntheticBackend>(synthetic));
  }
  return std::make_shared<CompositeBackend>(std::move(parts));
}

}  // namespace camhive
