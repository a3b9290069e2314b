// The all-participants board during a page cascade: 27 rows fade out one after another down each
// column and come back with the next page's participants.
#include "app/managers/event_manager.h"
#include "app/pages/competition_page01.h"
#include "app/pages/parts/all_user_show_line.h"
#include "bench_data.h"
#include "board_scenario.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "frame_timing.h"
#include "support/app_harness.h"

namespace {

// The last row starts 8 × 60 ms late, is out after 500 ms and back 800 ms + 500 ms after that.
constexpr int kCascadeMs = 8 * 60 + 800 + 500 + 20;

/// Runs virtual time in frames until every picture has come back from the decoders.
void settle(testing_support::AppHarness& h, int ms) {
  auto loader = h.context().imageLoader();
  for (int t = 0; t < ms || loader->inFlight() > 0; t += 16) {
    h.advance(16);
    if (loader->inFlight() > 0) h.scheduler.waitForPosted(std::chrono::milliseconds(200));
    if (t > 60000) break;
  }
}

BoardScenario::Result measure(bool smoke) {
  testing_support::AppHarness h;
  h.context().setImageLoader(benchImageLoader(h.scheduler));
  auto service = std::make_shared<engine::FakeHttpTransport>(h.scheduler);
  service->setDefault("/competitionUserAll", engine::FakeHttpTransport::failure("bench"));
  h.context().setHttpTransport(service);
  DataModel::allUserslist() = benchParticipants(60);
  DataModel::lastAllUserslist() = DataModel::allUserslist();
  h.navigator().pushNamed("/main");
  settle(h, 2000);
  auto boards = h.findAll<CompetitionPage01>();
  if (boards.size() != 1) return {false, "the all-participants board did not open", {}};
  // The board's own timers stop; its rows still follow page changes.
  EventManager::eventBus().fire(BottomBarTapEvent{});
  // One unmeasured round so every avatar of both pages is cached.
  for (int page : {1, 0}) {
    EventManager::eventBus().fire(AllUsersPageChangeEvent{page});
    settle(h, kCascadeMs);
  }
  FrameTiming timing(h.scene(), h.scheduler);
  std::vector<double> frames;
  // Frames of the board at rest, for comparison: what a cascade adds on top of them.
  std::vector<double> rest;
  timing.run(smoke ? 64 : 800, rest);
  const int cascades = smoke ? 1 : 12;
  for (int i = 0; i < cascades; ++i) {
    EventManager::eventBus().fire(AllUsersPageChangeEvent{i % 2 == 0 ? 1 : 0});
    timing.run(kCascadeMs, frames);
  }
  for (const AllUserShowLine* row : boards[0]->rows())
    if (!row->showsParticipant() || row->animationValue() != 1)
      return {false, "a row did not come back from the cascade", {}};
  return {true,
          {},
          {{"all_cascade_median_ms", FrameTiming::percentile(frames, 0.5)},
           {"all_cascade_p95_ms", FrameTiming::percentile(frames, 0.95)},
           {"all_cascade_frames", double(frames.size())},
           {"all_rest_median_ms", FrameTiming::percentile(rest, 0.5)}}};
}

const bool registered = registerBoardScenario({10, "all_cascade", measure});

}  // namespace
