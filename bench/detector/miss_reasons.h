#pragma once

#include <set>
#include <string>
#include <vector>

#include "setup_comparison.h"

/// Why the application's set-up missed a gate marker in a frame: which stage lost it.
struct MissReason {
  std::string frame;
  int id = -1;
  /// "static" (the picture was taken for no signal), "no candidate" (no pass found a square
  /// where the marker is), "refused at full resolution" (the quarter-resolution pass read the
  /// right id, the full-resolution check refused it), "read as another id" (a pass read a
  /// different id there and was refused) or "id check refused" (a candidate was found where
  /// the marker is and no reading of it gave an id).
  std::string stage;
  /// Whether the lighting-levelled reading gets the right id from the marker's true corners: if
  /// it does, the outline lost it; if not, the cell reading did.
  bool readsFromTrueCorners = false;
  /// The same for the reading that models the blur.
  bool readsBlurredFromTrueCorners = false;
  /// The reduction (1, 2 or 4) of the first pass whose candidate there the blur-modelled reading
  /// reads with the right id; 0 for none.
  int readsBlurredFromCandidate = 0;
  double sidePx = 0, blurCells = 0;
  std::string degradation;
};

/// Looks at each frame of `misses` (names) in `frames` again, stage by stage, for each gate
/// marker the detector did not report. Frames without truth corners are skipped.
std::vector<MissReason> explainMisses(const std::vector<ScoredFrame>& frames,
                                      const std::set<std::string>& misses);
