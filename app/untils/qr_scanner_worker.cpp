#include "app/untils/qr_scanner_worker.h"

#include "app/untils/qr_scanner_decoder.h"
#include "engine/core/pool_task.h"

QrScannerWorker::QrScannerWorker(engine::Scheduler& scheduler,
                                 std::function<void(const QStringList&)> onResult)
    : scheduler_(&scheduler), state_(std::make_shared<State>()) {
  state_->onResult = std::move(onResult);
  pool_->setMaxThreadCount(1);
}

QrScannerWorker::~QrScannerWorker() {
  state_->alive.cancel();
  engine::destroyPool(pool_);
}

bool QrScannerWorker::offer(const QVideoFrame& frame) {
  if (!state_->alive.active()) return false;
  if (state_->busy.exchange(true)) return false;
  std::shared_ptr<State> state = state_;
  engine::Scheduler* scheduler = scheduler_;
  engine::startOnPool(*pool_, [state, scheduler, frame] {
    // Worker thread: decode, then hand the texts to the UI thread. The busy flag stays set until
    // they arrive there, so at most one frame is ever between camera and page.
    QStringList texts = QrScannerDecoder::decode(frame);
    if (!state->alive.active()) return;
    scheduler->postFromAnyThread([state, texts = std::move(texts)] {
      state->busy = false;
      if (state->alive.active() && state->onResult) state->onResult(texts);
    });
  });
  return true;
}
