#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "camhive/plugin/plugin_log.h"

namespace camhive {

/// A capture thread's frames that went wrong. Nothing one frame does may end the thread (and with
/// it the program): `guard` runs the work of one frame and catches whatever it throws; such a
/// frame, like one the thread rejects itself (`note`), is counted and logged. One line for the
/// first drop and then at 10, 100, 1000...: a camera sending nothing but bad frames must not
/// flood the log. Used by one thread at a time.
class FrameDrops {
 public:
  /// `camera` names the camera in the log lines; `log` may be empty (drops are only counted).
  FrameDrops(std::string camera, LogSink log) : camera_(std::move(camera)), log_(std::move(log)) {}

  /// Runs `work`; true when it returned, false when it threw (the frame is then counted).
  template <class Work>
  bool guard(Work&& work) noexcept {
    try {
      std::forward<Work>(work)();
      return true;
    } catch (const std::exception& e) {
      noteException(e.what());
    } catch (...) {
      noteException("unknown");
    }
    return false;
  }

  /// Counts one dropped frame, `why` saying what was wrong with it.
  void note(const char* why, const std::string& detail = {}) noexcept {
    ++count_;
    if (count_ != nextReport_ || !log_) return;
    nextReport_ *= 10;
    try {
      log_("⚠️ Camera '" + camera_ + "' dropped a frame (" + why +
           (detail.empty() ? "" : ": " + detail) + "); " + std::to_string(count_) +
           " dropped so far.");
    } catch (...) {
      // Out of memory even for the log line: the count is kept, the capture goes on.
    }
  }

  /// Frames dropped so far.
  std::uint64_t count() const { return count_; }

 private:
  void noteException(const char* what) noexcept {
    try {
      note("exception", what);
    } catch (...) {
      note("exception");
    }
  }

  std::string camera_;
  LogSink log_;
  std::uint64_t count_ = 0;
  std::uint64_t nextReport_ = 1;
};

}  // namespace camhive
