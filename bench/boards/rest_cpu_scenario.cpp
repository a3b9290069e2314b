// The process's CPU while the all-participants board rests between its ticks, in the real event
// loop with the production scheduler: nothing should repaint when nothing changes.
#include <QEventLoop>
#include <ctime>

#include "app/my_app.h"
#include "bench_data.h"
#include "board_scenario.h"
#include "engine/core/qt_scheduler.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/design_canvas.h"
#include "engine/ui/image_loader.h"

namespace {

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void runLoop(engine::Scheduler& scheduler, int ms) {
  QEventLoop loop;
  engine::Handle quit = scheduler.after(engine::Millis(ms), [&loop] { loop.quit(); });
  loop.exec();
}

BoardScenario::Result measure(bool smoke) {
  engine::QtScheduler scheduler;
  engine::DesignCanvas canvas;
  canvas.resize(1920, 1080);
  canvas.show();
  MyApp app(canvas.designScene(), scheduler);
  canvas.addLayoutListener([&app](QSizeF s) { app.setViewSize(s); });
  app.context().setImageLoader(benchImageLoader(scheduler));
  auto service = std::make_shared<engine::FakeHttpTransport>(scheduler);
  service->setDefault("/competitionUserAll", engine::FakeHttpTransport::failure("bench"));
  app.context().setHttpTransport(service);
  DataModel::allUserslist() = benchParticipants(60);
  DataModel::lastAllUserslist() = DataModel::allUserslist();
  app.navigator().pushNamed("/main");
  // The fade-in and the rows' entrance end well within 2 s; the page turns at 15 s.
  runLoop(scheduler, 2500);
  if (app.navigator().currentRoute() != "/main") return {false, "the board did not open", {}};
  const int windowMs = smoke ? 500 : 6000;
  const double cpuStart = processCpuMs();
  const engine::Millis wallStart = scheduler.now();
  runLoop(scheduler, windowMs);
  const double cpuMs = processCpuMs() - cpuStart;
  const double wallMs = double((scheduler.now() - wallStart).count());
  return {true, {}, {{"rest_cpu_pct", wallMs > 0 ? 100.0 * cpuMs / wallMs : 0}}};
}

const bool registered = registerBoardScenario({30, "rest_cpu", measure});

}  // namespace
