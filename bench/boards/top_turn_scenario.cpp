// The top board while its rows turn over: 27 cards turn to their back, take the new data and turn
// back, 60 ms apart down each column.
#include "app/managers/event_manager.h"
#include "app/pages/competition_page02.h"
#include "app/pages/parts/top_user_show_line.h"
#include "bench_data.h"
#include "board_scenario.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "frame_timing.h"
#include "support/app_harness.h"

namespace {

// The last row starts 8 × 60 ms late, turns back 600 ms after its start and takes 500 ms.
constexpr int kTurnMs = 8 * 60 + 600 + 500 + 20;

BoardScenario::Result measure(bool smoke) {
  testing_support::AppHarness h;
  h.context().setImageLoader(benchImageLoader(h.scheduler));
  auto service = std::make_shared<engine::FakeHttpTransport>(h.scheduler);
  service->setDefault("/competitionUserTop", engine::FakeHttpTransport::failure("bench"));
  h.context().setHttpTransport(service);
  DataModel::topUserslist() = benchParticipants(27, "Ace");
  h.navigator().pushNamed("/topPage");
  auto* page = dynamic_cast<CompetitionPage02*>(h.navigator().currentPage());
  if (!page) return {false, "the top board did not open", {}};
  auto loader = h.context().imageLoader();
  for (int t = 0; t < 3000 || loader->inFlight() > 0; t += 16) {
    h.advance(16);
    if (loader->inFlight() > 0) h.scheduler.waitForPosted(std::chrono::milliseconds(200));
    if (t > 60000) break;
  }
  EventManager::eventBus().fire(BottomBarTapEvent{});  // no hand-back during the measurement
  h.advance(16);
  FrameTiming timing(h.scene(), h.scheduler);
  std::vector<double> frames, cpu;
  const int turns = smoke ? 1 : 12;
  for (int i = 0; i < turns; ++i) {
    EventManager::eventBus().fire(UpdateTopUsersDataEvent{});
    timing.run(kTurnMs, frames, &cpu);
  }
  for (const TopUserShowLine* row : page->rows())
    if (row->turning() || row->xAngle() != 0 || !row->userVo())
      return {false, "a row did not come back from its turn", {}};
  return {true,
          {},
          {{"top_turn_median_ms", FrameTiming::percentile(frames, 0.5)},
           {"top_turn_p95_ms", FrameTiming::percentile(frames, 0.95)},
           {"top_turn_cpu_median_ms", FrameTiming::percentile(cpu, 0.5)},
           {"top_turn_cpu_p95_ms", FrameTiming::percentile(cpu, 0.95)},
           {"top_turn_frames", double(frames.size())}}};
}

const bool registered = registerBoardScenario({20, "top_turn", measure});

}  // namespace
