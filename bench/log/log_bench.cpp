// What a log line costs the thread that writes it (the UI thread, mostly) once the operator's
// log file is on: the line is masked, stamped, written and flushed before logText returns.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/log_file.h"

namespace {

// Sends every line to a fresh log file in a temporary folder, not to the console.
class FileOnly {
 public:
  explicit FileOnly(benchmark::State& state) {
    auto log = dir_.isValid() ? engine::LogFile::open(dir_.path()) : nullptr;
    if (!log) state.SkipWithError("no log file");
    engine::setLogFile(std::move(log));
    engine::setLogToConsole(false);
  }
  ~FileOnly() {
    engine::setLogFile(nullptr);
    engine::setLogToConsole(true);
  }

 private:
  QTemporaryDir dir_;
};

// One typical line (a request log line with its parameters).
void BM_LogLineToFile(benchmark::State& state) {
  FileOnly sink(state);
  engine::hideInLog("Qm7tVx2KpLw9RbZc4NeYh8Ud3FsGj6Ta");
  const QString params = QStringLiteral("/competitionUserAll {competition_id: 42}");
  for (auto _ : state) engine::logLine("后台传参数", params);
}
BENCHMARK(BM_LogLineToFile);

// A line that quotes a web address, so the query masking runs as well.
void BM_LogLineWithAddress(benchmark::State& state) {
  FileOnly sink(state);
  const QString text = QStringLiteral(
      "Error transferring http://127.0.0.1:18642/api.php/competitionUserAll"
      "?app_id=2188371&app_secret=x&language=zh - server replied: Bad Gateway");
  for (auto _ : state) engine::logLine("post", text);
}
BENCHMARK(BM_LogLineWithAddress);

// A burst: the 1000 lines of a busy second (every board refreshing, a race running) written back
// to back; the figure is the whole burst's time, which the UI thread spends outside its frames.
void BM_LogBurst1000(benchmark::State& state) {
  FileOnly sink(state);
  double worstLineUs = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const auto start = std::chrono::steady_clock::now();
      engine::logLine("lapCounted", QStringLiteral("pilot %1 lap 3 at 00:42.133").arg(i));
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - start;
      worstLineUs = std::max(worstLineUs, took.count());
    }
  }
  state.counters["worst_line_us"] = worstLineUs;
}
BENCHMARK(BM_LogBurst1000)->Unit(benchmark::kMillisecond);

}  // namespace
