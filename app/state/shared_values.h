#pragma once

#include "engine/ui/observable.h"

/// The values and flags the screens share through MyConsts, with their start values. One set per
/// application context. UI thread only.
struct SharedValues {
  /// Numeric id of the competition now open.
  int competitionId = 0;
  /// Group code of the participant view that is open; -1 until one opened.
  int currentCompetitionId = -1;
  /// Video channel of the blue, yellow and green lane, each 1..8.
  int channelNumBlue = 1;
  int channelNumYellow = 2;
  int channelNumGreen = 3;
  /// Where the first transition video leads: the top board (true) or the all-participants board.
  bool isToTopPage = false;
  /// The boards run by themselves (no participant or group opened by the operator).
  bool isOnBoards = true;
  /// The open competition is timed by cameras.
  bool isFpvType = false;
  /// Marker detection runs on the camera page.
  bool isAruco = false;
  /// Lap target of the race on the camera page, 1..9.
  int lapCount = 3;
  /// A race was started and not reset.
  bool isRaceStarted = false;
  /// A dialog opened by MyConsts::showDialog is open.
  bool isDialogOpen = false;
  /// Download progress of the in-app update, 0..100.
  engine::Observable<double> appOtaProgress{0};
};
