#pragma once

#include <QStringList>
#include <QThreadPool>
#include <QVideoFrame>
#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"

/// Decodes camera frames off the UI thread, one at a time: a frame offered while another is being
/// decoded is dropped, never queued, so a slow decode costs frames rather than latency. Each
/// result is handed to the UI thread through the scheduler.
class QrScannerWorker {
 public:
  /// `onResult` runs on the UI thread with the texts of every decoded frame (empty when none).
  QrScannerWorker(engine::Scheduler& scheduler, std::function<void(const QStringList&)> onResult);
  /// Waits for the decode in flight; its result is dropped.
  ~QrScannerWorker();
  QrScannerWorker(const QrScannerWorker&) = delete;
  QrScannerWorker& operator=(const QrScannerWorker&) = delete;

  /// Any thread. Starts decoding `frame` unless a decode is in flight (or its result has not yet
  /// reached the UI thread); returns whether the frame was taken.
  bool offer(const QVideoFrame& frame);
  /// Any thread. True from a taken frame until its result has been handed over.
  bool busy() const { return state_->busy.load(); }

 private:
  struct State {
    std::atomic<bool> busy{false};
    engine::Handle alive{std::make_shared<engine::CancelState>()};
    std::function<void(const QStringList&)> onResult;  // UI thread only
  };

  engine::Scheduler* scheduler_;
  std::shared_ptr<State> state_;
  std::unique_ptr<QThreadPool> pool_ = std::make_unique<QThreadPool>();
};
