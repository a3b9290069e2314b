// main() of the Google Benchmark programs: the benchmark library's options, plus --smoke, which
// runs every benchmark only as long as it takes to show that it still works. The exit status is
// non-zero when a benchmark reported an error, or when none ran.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The usual console output, remembering whether any run ended in SkipWithError.
class FailureAwareReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) failed_ = true;
    ConsoleReporter::ReportRuns(runs);
  }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  static char minTime[] = "--benchmark_min_time=0.001";
  static char repetitions[] = "--benchmark_repetitions=1";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      args.push_back(minTime);
      args.push_back(repetitions);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  FailureAwareReporter reporter;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return ran > 0 && !reporter.failed() ? 0 : 1;
}
