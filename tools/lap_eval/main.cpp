// lap-eval: times recordings with the application's own marker detection, gate passages and lap
// counting, and writes synthetic flights with their true crossings to test it on.
//
//   lap-eval [--gates N] [--min-lap S] FILE...
//   lap-eval --write-flight FILE [--seed N] [--camera N] [--seconds S] [--gates N] [--hard]
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flight_recording.h"
#include "lap_eval.h"

namespace {

constexpr std::string_view kUsage =
    "usage: lap-eval [--gates N] [--min-lap S] FILE...\n"
    "       lap-eval --write-flight FILE [--seed N] [--camera N] [--seconds S] [--gates N] "
    "[--hard]\n"
    "\n"
    "Times each video FILE (file i is pilot i) with the application's marker detection, gate\n"
    "passages and lap counting, as fast as it decodes: the race clock starts at the file's start\n"
    "and there is no lap target. Prints one line per lap,\n"
    "  PILOT<TAB>LAP<TAB>LAP_TIME_S<TAB>CROSSING_S<TAB>FLAGS   (flags: empty, short, estimated)\n"
    "one line per gate passage starting with '#', a line starting with '#' before a lap whose\n"
    "holeshot came late (an unread crossing may make it short), then a summary line starting\n"
    "with '#'.\n"
    "--gates N: gates of the track (default 6); --min-lap S: shortest lap counted in seconds\n"
    "(default 5).\n"
    "\n"
    "--write-flight writes synthetic camera N's flight (default 1; seed default 1) to FILE as\n"
    "640 x 480 H.264 for at least S seconds (default 60) and to the end of that gate's leg, and\n"
    "its true gate crossings to FILE.truth.tsv; --hard adds static bursts, gates in view through\n"
    "others, a quick start/finish, circling back and missed start/finish markers.\n";

// Accepts the text only if all of it is a number in range for T: "12x", an empty string and an
// overflowing value give nullopt, as does "-1" for an unsigned T. from_chars ignores the locale
// and skips no leading spaces.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns 2 so that scripts can tell a wrong command line from a run that failed, which gives 1.
int usageError(const std::string& message) {
  std::cerr << "lap-eval: " << message << "\n\n" << kUsage;
  return 2;
}

// Returns the exit code. `camera` counts from 1 as on the command line and is reduced by one for
// recordSyntheticFlight().
int writeFlight(const std::string& file, std::uint64_t seed, int camera, double seconds, int gates,
                bool hard) {
  camhive::SyntheticOptions options;
  options.seed = seed;
  // What an FPV feed looks like, as the application's synthetic cameras show it.
  options.analogNoise = true;
  options.motionBlur = true;
  // Checked before the resize, which may only shorten the list: a larger count would append
  // default gates that are not part of the track.
  if (gates > int(options.gates.size())) {
    std::cerr << "lap-eval: the synthetic track has at most " << options.gates.size() << " gates\n";
    return 2;
  }
  options.gates.resize(std::size_t(gates));
  if (hard) {
    // These chances are set only for a hard flight; otherwise the defaults of SyntheticOptions
    // apply.
    options.staticBurstChance = 0.3;
    options.nextGateInViewChance = 0.3;
    options.quickStartFinishChance = 0.3;
    options.circleBackChance = 0.2;
    options.missedStartFinishChance = 0.2;
  }
  const FlightRecording recording = recordSyntheticFlight(file, options, camera - 1, seconds);
  if (!recording.error.empty()) {
    std::cerr << "lap-eval: " << recording.error << '\n';
    return 1;
  }
  const std::string truthFile = file + ".truth.tsv";
  std::ofstream truth(truthFile, std::ios::trunc);
  truth << truthText(recording);
  // Closing before the test flushes buffered text, so a write that fails only at that point is
  // noticed as well.
  truth.close();
  if (!truth) {
    std::cerr << "lap-eval: cannot write " << truthFile << '\n';
    return 1;
  }
  std::cout << "wrote " << recording.frames << " frames to " << file << " and "
            << recording.crossings.size() << " crossings to " << truthFile << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LapEvalSettings settings;
  std::vector<std::string> files;
  std::optional<std::string> flightFile;
  std::uint64_t seed = 1;
  int camera = 1;
  double seconds = 60;
  bool hard = false;
  // The loop only gathers settings, so options and files may come in any order and a repeated
  // option keeps its last value. The choice between timing and writing a flight waits until
  // everything is read.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    // Looks ahead for every argument, but only options that take a value step over it with the
    // extra ++i. A missing value is an empty view, which number() rejects, so the numeric options
    // need no check of their own.
    const std::string_view value = hasValue ? std::string_view(argv[i + 1]) : std::string_view();
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--gates" || arg == "--camera") {
      const auto n = number<int>(value);
      // One check serves both options, so neither the gate count nor the camera number can be zero
      // or negative.
      if (!n || *n < 1) return usageError(std::string(arg) + " needs a whole number of at least 1");
      (arg == "--gates" ? settings.gates : camera) = *n;
      ++i;
    } else if (arg == "--min-lap" || arg == "--seconds") {
      const auto s = number<double>(value);
      // from_chars also reads "inf" and "nan", hence the finiteness test. The cap of 86400 s, one
      // day, keeps the conversion to 64-bit nanoseconds far from overflow.
      if (!s || !std::isfinite(*s) || *s < 0 || *s > 86400)
        return usageError(std::string(arg) + " needs a number of seconds");
      if (arg == "--min-lap")
        settings.minLap =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*s));
      else
        seconds = *s;
      ++i;
    } else if (arg == "--seed") {
      const auto n = number<std::uint64_t>(value);
      if (!n) return usageError("--seed needs a whole number");
      seed = *n;
      ++i;
    } else if (arg == "--hard") {
      hard = true;
    } else if (arg == "--write-flight") {
      // An empty file name would look the same as a missing one, so this asks hasValue directly.
      if (!hasValue) return usageError("--write-flight needs a file");
      flightFile = std::string(value);
      ++i;
    } else if (!arg.empty() && arg[0] == '-') {
      // Anything left that starts with a dash is taken as a mistyped option; a file with such a
      // name can be given as ./-clip.mp4.
      return usageError("unknown option " + std::string(arg));
    } else {
      files.emplace_back(arg);
    }
  }
  // Settings meant only for the other mode are parsed but have no effect: --min-lap does nothing
  // here, nor does --seed when timing files.
  if (flightFile) {
    if (!files.empty()) return usageError("give either FILE... or --write-flight FILE");
    return writeFlight(*flightFile, seed, camera, seconds, settings.gates, hard);
  }
  if (files.empty()) return usageError("no file given");
  // The order on the command line matters, because the first file becomes pilot 1, the second
  // pilot 2.
  return runLapEval(files, settings, std::cout, std::cerr);
}
