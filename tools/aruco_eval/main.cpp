// aruco-eval: measures the application's marker detection on a folder of frames.
//
//   aruco-eval DIR [--threads N] [--setup app|reference]
//   aruco-eval FILE.mp4|.mkv|.avi [--setup app|reference]
//   aruco-eval --write-frames DIR [--per-condition N]
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "eval_run.h"
#include "eval_set.h"
#include "frame_files.h"

namespace {

constexpr std::string_view kUsage =
    "usage: aruco-eval DIR [--threads N] [--setup app|reference]\n"
    "       aruco-eval FILE.mp4|.mkv|.avi [--setup app|reference]\n"
    "       aruco-eval --write-frames DIR [--per-condition N]\n"
    "       aruco-eval --write-set tune|retune|check|unseen|fresh DIR [--frames N]\n"
    "\n"
    "Runs the application's marker detection on every *.png of DIR in name order and prints\n"
    "NAME<TAB>IDS<TAB>MS per file, then frames=N median_ms=X p95_ms=Y. One thread unless\n"
    "--threads N; --setup reference runs the slower reference set-up instead.\n"
    "A video file is decoded frame by frame and read in order with tracking on (the previous\n"
    "frame's markers are looked for first); each line is named by the frame's index from 0.\n"
    "--write-frames writes the seeded venue-like frame set (30 frames per condition unless\n"
    "--per-condition N) and its ground truth, truth.csv, into DIR.\n"
    "--write-set writes the seeded realistic evaluation set \"tune\" (to tune a detector on),\n"
    "\"retune\" (drawn like the checking set, another seed, to tune on), \"check\" (only to\n"
    "measure it), \"unseen\" (a third set for a last look) or \"fresh\" (a fourth, to judge a\n"
    "later change) and its truth.csv into DIR; --frames N overrides its size.\n";

// Accepts only text that is entirely a decimal number of at least 1. from_chars takes no leading
// space or plus sign, and the end check refuses leftovers, so "8" gives 8 while "8x", "0", "-3"
// and a number too large for int give nullopt.
std::optional<int> positive(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// A video file by its extension (any case): .mp4, .mkv or .avi.
bool isVideoFile(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast matters where char is signed: tolower is undefined for negative values other than
  // EOF, and bytes of a non-ASCII name can be negative.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".mp4" || extension == ".mkv" || extension == ".avi";
}

// Returns the exit status, so that main can report and leave in one return statement.
int usageError(const std::string& message) {
  std::cerr << "aruco-eval: " << message << "\n\n" << kUsage;
  return 2;
}

}  // namespace

// Reads all arguments before doing any work, then picks one mode: write a set, write venue frames,
// evaluate a video, or evaluate a folder. A repeated option overwrites its earlier value, and the
// first bad argument ends the run with status 2.
int main(int argc, char** argv) {
  std::optional<std::string> dir, writeDir, setName;
  // A frames value of 0 means that the set keeps its own size; positive() cannot return 0, so no
  // user value collides with it.
  int threads = 1, perCondition = 30, frames = 0;
  DetectorSetup setup = DetectorSetup::app;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--threads" || arg == "--per-condition" || arg == "--frames") {
      // Stepping i consumes the value, which would otherwise be taken for the folder on the next
      // turn. A missing value and a malformed one end in the same message.
      const std::optional<int> value = hasValue ? positive(argv[++i]) : std::nullopt;
      if (!value) return usageError(std::string(arg) + " needs a whole number of at least 1");
      (arg == "--threads" ? threads : arg == "--frames" ? frames : perCondition) = *value;
    } else if (arg == "--write-set") {
      // Two more arguments must follow. With argc 4 and the option at index 1, the folder is at
      // index 3, which is still in range.
      if (i + 2 >= argc) return usageError("--write-set needs a set name and a folder");
      setName = argv[++i];
      if (*setName != "tune" && *setName != "retune" && *setName != "check" &&
          *setName != "unseen" && *setName != "fresh")
        return usageError(
            "--write-set takes \"tune\", \"retune\", \"check\", \"unseen\" or \"fresh\"");
      writeDir = argv[++i];
    } else if (arg == "--setup") {
      // A missing value becomes an empty name, which fails the check below just as a wrong name
      // does.
      const std::string_view name = hasValue ? argv[++i] : "";
      if (name != "app" && name != "reference")
        return usageError("--setup is \"app\" or \"reference\"");
      setup = name == "app" ? DetectorSetup::app : DetectorSetup::reference;
    } else if (arg == "--write-frames") {
      if (!hasValue) return usageError("--write-frames needs a folder");
      writeDir = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return usageError("unknown option " + std::string(arg));
    } else if (!dir) {
      // A folder whose name starts with a dash has to be given with a path in front, such as
      // ./-frames, or the branch above takes it for an option.
      dir = std::string(arg);
    } else {
      return usageError("one folder only");
    }
  }
  try {
    // Both writing options fill writeDir, and only setName tells them apart, so this test has to
    // come before the one for writeDir alone.
    if (writeDir && setName) {
      if (dir) return usageError("give either DIR or --write-set NAME DIR");
      eval_set::Settings settings = eval_set::settingsByName(*setName);
      if (frames > 0) settings.frames = frames;
      const int written = eval_set::writeSet(settings, *writeDir);
      std::cout << "wrote " << written << " frames and truth.csv to " << *writeDir << '\n';
      return 0;
    }
    if (writeDir) {
      if (dir) return usageError("give either DIR or --write-frames DIR");
      const int written = writeVenueFrames(*writeDir, perCondition);
      std::cout << "wrote " << written << " frames and truth.csv to " << *writeDir << '\n';
      return 0;
    }
    if (!dir) return usageError("no folder given");
    // The extension alone decides, before the folder check, because a video path would fail that
    // check.
    if (isVideoFile(*dir)) {
      // Tracking starts from the previous frame's markers, so the frames depend on each other and
      // cannot be shared out among threads.
      if (threads != 1) return usageError("a video file is read on one thread, in order");
      return runVideoEvaluation(*dir, setup, std::cout, std::cerr);
    }
    if (!std::filesystem::is_directory(*dir)) {
      std::cerr << "aruco-eval: " << *dir << " is not a folder\n";
      return 2;
    }
    return runEvaluation(*dir, threads, setup, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "aruco-eval: " << e.what() << '\n';
    return 2;
  }
}
