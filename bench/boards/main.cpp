// bench_boards: paint time per frame of the boards at 1920 × 1080 on the raster engine, and the
// process's CPU while a board rests. Prints name=value lines; --smoke runs each measurement
// briefly; names given after the options run only those scenarios (all_cascade, top_turn,
// rest_cpu, bracket_flip). Scenarios register themselves (board_scenario.h); Google Benchmark cases
// linked in run after them, their counters printed the same way.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board_scenario.h"
#include "support/qt_app.h"

namespace {

/// Where the figures go: the original standard output. The application's own diagnostic lines,
/// which it writes to standard output too, are sent to /dev/null while the scenarios run.
FILE* g_results = stdout;

/// Prints each run's counters as name=value lines and remembers failures.
class NameValueReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed_ = true;
        std::fprintf(g_results, "error=%s: %s\n", run.benchmark_name().c_str(),
                     run.error_message.c_str());
        continue;
      }
      for (const auto& [name, counter] : run.counters)
        std::fprintf(g_results, "%s=%.3f\n", name.c_str(), double(counter.value));
    }
    std::fflush(g_results);
  }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

bool runGoogleBenchmarks(const char* program, bool smoke, const std::string& filter) {
  static char minTime[] = "--benchmark_min_time=0.001";
  static char repetitions[] = "--benchmark_repetitions=1";
  // A full run takes several cascades of frames (one cascade alone is some 140 frames).
  static char fullMinTime[] = "--benchmark_min_time=4";
  std::string filterArg = "--benchmark_filter=" + filter;
  std::vector<char*> args{const_cast<char*>(program)};
  if (smoke) {
    args.push_back(minTime);
    args.push_back(repetitions);
  } else {
    args.push_back(fullMinTime);
  }
  if (!filter.empty()) args.push_back(filterArg.data());
  int argc = int(args.size());
  benchmark::Initialize(&argc, args.data());
  NameValueReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return !reporter.failed();
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else if (argv[i][0] != '-') {
      only.insert(argv[i]);
    } else {
      std::fprintf(stderr, "usage: %s [--smoke] [scenario...]\n", argv[0]);
      return 2;
    }
  }
  const auto chosen = [&only](const std::string& name) {
    return only.empty() || only.count(name) > 0;
  };
  std::fflush(stdout);
  const int figuresFd = dup(STDOUT_FILENO);
  const int devNull = open("/dev/null", O_WRONLY);
  if (figuresFd >= 0 && devNull >= 0) {
    g_results = fdopen(figuresFd, "w");
    dup2(devNull, STDOUT_FILENO);
  }
  testing_support::ensureQtApp();
  bool ok = true;
  for (const BoardScenario& scenario : boardScenarios()) {
    if (!chosen(scenario.name.toStdString())) continue;
    const BoardScenario::Result result = scenario.run(smoke);
    if (!result.ok) {
      ok = false;
      std::fprintf(g_results, "error=%s: %s\n", qPrintable(scenario.name),
                   qPrintable(result.error));
      continue;
    }
    for (const auto& [name, value] : result.figures)
      std::fprintf(g_results, "%s=%.3f\n", qPrintable(name), value);
    std::fflush(g_results);
  }
  // The Google Benchmark cases are named BM_<CamelCase>; "bracket_flip" picks BM_BracketFlip.
  if (only.empty())
    ok = runGoogleBenchmarks(argv[0], smoke, {}) && ok;
  else if (chosen("bracket_flip"))
    ok = runGoogleBenchmarks(argv[0], smoke, "BM_BracketFlip") && ok;
  return ok ? 0 : 1;
}
