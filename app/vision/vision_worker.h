#pragma once

#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/vision/marker_detector.h"
#include "engine/core/handle.h"
#include "engine/core/scheduler.h"

/// What went wrong with a frame, so the view can log it under the right label.
enum class VisionError {
  none,
  badFrame,  // refused: its byte count is not width × height × 3 ("Error: ")
  convert,   // the colour conversion failed ("Convert Error: ")
  detect,    // detection failed; the picture is still good ("Detector Error: ")
};

/// One finished frame, handed to the view on the UI thread.
struct VisionResult {
  /// 1 for the first frame the worker took, then one more for each frame taken.
  std::uint64_t sequence = 0;
  /// The frame ready to paint (Format_RGB32, the raster painter's own format); null on
  /// badFrame or convert errors.
  QImage picture;
  /// Whether detection ran on this frame (the view asked for it).
  bool detected = false;
  /// Marker ids in the detector's order.
  std::vector<int> ids;
  /// The markers read, with their corners (size and place in the frame), in the same order.
  std::vector<DetectedMarker> markers;
  /// The frame's capture instant and camera frame number, as submitted.
  engine::SteadyTime captureTime{0};
  std::int64_t frameNumber = -1;
  /// When the worker thread took the frame up and when it was done with it (steady clock), to
  /// tell a frame's wait for the thread from its work and from its wait for the UI thread.
  engine::SteadyTime workStarted{0};
  engine::SteadyTime workEnded{0};
  VisionError error = VisionError::none;
  std::string errorText;
};

/// Converts and reads one camera view's frames off the UI thread.
///
/// Contract for the view that owns it (all calls on the UI thread):
/// - `submit` hands over a frame; the worker converts it for display and, when asked, detects
///   markers, then posts the VisionResult to `onResult` through `Scheduler::postFromAnyThread`.
/// - At most one frame is in flight: while one is (from `submit` until its result has been
///   handed to `onResult`), `submit` drops the new frame and returns false. Results therefore
///   arrive one by one, in the order the frames were taken.
/// - After `close()` (or destruction) `onResult` never runs again, not even for the frame in
///   flight; the worker thread never touches the view. The destructor waits for the frame in
///   flight (at most one conversion and detection) so nothing outlives the worker.
///
/// Threads: each worker runs its frames one at a time either on a thread of its own (no pool
/// given) or on a shared QThreadPool, which then must outlive the worker.
class VisionWorker {
 public:
  using ResultHandler = std::function<void(VisionResult)>;

  VisionWorker(engine::Scheduler& scheduler, ResultHandler onResult,
               QThreadPool* sharedPool = nullptr, DetectorSetup setup = DetectorSetup::app);
  ~VisionWorker();
  VisionWorker(const VisionWorker&) = delete;
  VisionWorker& operator=(const VisionWorker&) = delete;

  /// Takes a frame (bytes blue, green, red, rows packed, as the camera plug-in delivers them)
  /// unless one is in flight or the worker is closed; returns whether it was taken. With
  /// `detect` false the frame is only converted.
  bool submit(std::vector<std::uint8_t> bytes, int width, int height, bool detect,
              engine::SteadyTime captureTime = engine::SteadyTime(0),
              std::int64_t frameNumber = -1);
  /// True from a taken frame until its result has been handed over.
  bool busy() const;
  /// Stops delivering: a frame in flight finishes on its thread, and its result is dropped.
  void close();
  bool closed() const;

 private:
  struct State {
    engine::Handle alive{std::make_shared<engine::CancelState>()};
    std::atomic<bool> busy{false};
    ResultHandler onResult;   // UI thread only
    MarkerDetector detector;  // used by the frame in flight only
    std::uint64_t taken = 0;  // UI thread only

    std::mutex mutex;
    std::condition_variable idle;
    bool running = false;  // guarded by mutex: a frame is being processed on a pool thread

    explicit State(DetectorSetup setup) : detector(setup) {
      // Video: the markers of the previous frame are looked for first where they were.
      detector.setTracking(true);
    }
  };

  static VisionResult process(State& state, const std::vector<std::uint8_t>& bytes, int width,
                              int height, bool detect);

  engine::Scheduler* scheduler_;
  std::shared_ptr<State> state_;
  std::unique_ptr<QThreadPool> ownPool_;
  QThreadPool* pool_;
};
