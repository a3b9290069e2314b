#pragma once

#include <chrono>
#include <vector>

#include "camhive/plugin/virtual/synthetic_options.h"
#include "lap_score.h"

/// Flies `options.cameras` synthetic cameras of the real plug-in in virtual time: each camera's
/// frames are stamped on a manual scheduler's clock, fetched through the application's camera
/// client, read by its vision worker and timed by a TimedView, every frame finished before time
/// moves on. Each camera flies until it has completed `laps` laps (or crashed) and a few seconds
/// more. Throws std::runtime_error when a camera does not open or a reply never comes.
std::vector<CameraRun> flyVirtual(camhive::SyntheticOptions options, int laps);

/// The same in real time on this machine for `duration`: cameras stream at their frame rate on
/// their own threads, each view fetches the newest frame whenever its worker is free (frames it
/// has no time for are never read, as on the camera page).
std::vector<CameraRun> flyRealTime(camhive::SyntheticOptions options,
                                   std::chrono::milliseconds duration, double* readShare);
