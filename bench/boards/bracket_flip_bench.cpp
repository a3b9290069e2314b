// Paint time per frame of the group-match board while a refresh sweeps across it: every column
// of the knockout tree turns away and back, one column after another, at 1920 × 1080. Reports
// the median and the 95th percentile of the frames of full cascades as bracket_flip_median_ms and
// bracket_flip_p95_ms.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <vector>

#include "app/managers/event_manager.h"
#include "app/models/data_model.h"
#include "app/pages/competition_page03.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/untils/my_consts.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/ui/image_loader.h"
#include "frame_timing.h"
#include "support/app_harness.h"

namespace {

constexpr engine::Millis kFrame{16};
// The last column waits 1000 ms, turns away in 500 ms and starts back 600 ms after the event.
constexpr engine::Millis kCascade{1000 + 600 + 500 + 100};

QByteArray avatarBytes(const QUrl& url) {
  QImage image(96, 96, QImage::Format_ARGB32);
  image.fill(QColor::fromHsv(int(qHash(url.toString()) % 360), 150, 220));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

std::shared_ptr<UserVo> pilot(const QString& name, int ranking) {
  auto u = std::make_shared<UserVo>();
  u->nickname = name;
  u->uids = QStringLiteral("9%1").arg(ranking, 6, 10, QLatin1Char('0'));
  u->ranking = ranking;
  u->headerUrl = QStringLiteral("http://img.bench/%1.png").arg(name);
  return u;
}

DataModel::UserList stage(const QString& prefix, int count) {
  DataModel::UserList list;
  for (int n = 1; n <= count; ++n) list.push_back(pilot(prefix + QString::number(n), n));
  return list;
}

/// The board on a shown 1920 × 1080 canvas with every place filled and every avatar loaded.
struct BracketScene {
  testing_support::AppHarness h;
  CompetitionPage03* page = nullptr;

  BracketScene() {
    h.context().setImageLoader(std::make_shared<engine::ImageLoader>(
        h.scheduler,
        [sched = &h.scheduler](const QUrl& url, engine::ImageLoader::FetchDone done) {
          sched->post([url, done] { done({true, avatarBytes(url), {}}); });
        },
        engine::ImageLoader::Options{}));
    // The lists are set here; the board's own fetches fail and change nothing.
    auto service = std::make_shared<engine::FakeHttpTransport>(h.scheduler);
    service->setDefault("/competitionGetMatch", engine::FakeHttpTransport::failure("bench"));
    h.context().setHttpTransport(service);
    DataModel::finalTopUserslist() = stage("Pilot", 27);
    DataModel::finalTopUserslistC() = stage("C-", 18);
    DataModel::finalTopUserslistB() = stage("B-", 12);
    DataModel::finalTopUserslistA() = stage("A-", 8);
    DataModel::finalTopUserslistS() = stage("S-", 4);
    DataModel::finalTopUserslistSS() = stage("SS-", 4);
    DataModel::finalTopUserslistSSS() = stage("SSS-", 3);
    h.navigator().pushNamed("/finalMatch");
    page = dynamic_cast<CompetitionPage03*>(h.navigator().currentPage());
    for (int i = 0; i < 40; ++i) {
      h.scheduler.waitForPosted(std::chrono::milliseconds(50));
      h.advance(100);
      paintFrame();
    }
    // Its refresh timer stops, as after a bottom-bar press, so that only the measured cascades
    // turn the cells (a sixth fetch would start a turn of its own in the middle of one).
    EventManager::eventBus().fire(BottomBarTapEvent{});
  }

  /// Lets the view paint what changed; returns the wall time it took in milliseconds.
  double paintFrame() {
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
  }

  /// One refresh sweeping across the board; appends the paint time of each frame to `frames`
  /// and the process's CPU time of each to `cpu`.
  void cascade(std::vector<double>& frames, std::vector<double>& cpu) {
    EventManager::eventBus().fire(UpdateMatchUsersDataEvent{});
    for (engine::Millis t{0}; t < kCascade; t += kFrame) {
      h.scheduler.advance(kFrame);
      const double cpuStart = FrameTiming::processCpuMs();
      frames.push_back(paintFrame());
      cpu.push_back(FrameTiming::processCpuMs() - cpuStart);
    }
  }
};

void BM_BracketFlip(benchmark::State& state) {
  BracketScene scene;
  if (!scene.page || scene.page->bracket()->cells().size() < 100) {
    state.SkipWithError("the group-match board did not open with its cells");
    return;
  }
  std::vector<double> frames, cpu;
  for (auto _ : state) scene.cascade(frames, cpu);
  // Every cell must have turned back to its front face with its participant.
  for (const MatchCell* cell : scene.page->bracket()->cells()) {
    if (cell->turnValue() != 0 || !cell->shownUser()) {
      state.SkipWithError("a cell did not come back from its turn");
      return;
    }
  }
  state.counters["bracket_flip_median_ms"] = FrameTiming::percentile(frames, 0.5);
  state.counters["bracket_flip_p95_ms"] = FrameTiming::percentile(frames, 0.95);
  state.counters["bracket_flip_cpu_median_ms"] = FrameTiming::percentile(cpu, 0.5);
  state.counters["bracket_flip_cpu_p95_ms"] = FrameTiming::percentile(cpu, 0.95);
  state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_BracketFlip)->Unit(benchmark::kMillisecond);

}  // namespace
