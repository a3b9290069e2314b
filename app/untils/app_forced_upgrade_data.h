#pragma once

#include <QString>

/// State of the update check.
class AppForcedUpgradeData {
 public:
  /// Version of the running application (set at start-up).
  static inline QString appVersion;
};
