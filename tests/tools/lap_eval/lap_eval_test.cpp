#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <regex>
#include <sstream>

#include "flight_recording.h"
#include "lap_eval.h"

namespace {

constexpr double kFrame = 1 / 30.0;

// One synthetic flight over a two-gate track, recorded once for every test: the holeshot and at
// least two laps, with motion blur (analog grain is left out: it makes recording several times
// slower).
class LapEvalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    path_ = dir_->filePath("flight.mp4").toStdString();
    camhive::SyntheticOptions options;
    options.seed = 3;
    options.motionBlur = true;
    options.gates.resize(2);
    // The holeshot's leg and two laps of two legs (about 2.8 s each); the recording ends after
    // the leg under way.
    recording_ = new FlightRecording(recordSyntheticFlight(path_, options, 0, 13));
  }
  static void TearDownTestSuite() {
    delete recording_;
    delete dir_;
  }

  // The true start/finish crossings: the holeshot, then the end of each lap.
  static std::vector<double> lapLineTimes() {
    std::vector<double> times;
    for (const TrueCrossing& c : recording_->crossings)
      if (c.lapLine) times.push_back(c.seconds);
    return times;
  }

  static LapEvalSettings settings() {
    LapEvalSettings s;
    s.gates = 2;
    s.minLap = std::chrono::seconds(3);
    return s;
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline std::string path_;
  static inline FlightRecording* recording_ = nullptr;
};

// Catches laps missed or counted twice, laps timed at a sighting instead of the crossing (more
// than a frame off), gates taken from the wrong marker table, and passages lost at the end of the
// file.
TEST_F(LapEvalTest, LapsOfARecordedFlightMatchItsTruth) {
  ASSERT_EQ(recording_->error, "");
  const std::vector<double> truth = lapLineTimes();
  ASSERT_GE(truth.size(), 3u) << truthText(*recording_);  // the holeshot and two laps

  const RecordingResult result = evaluateRecording(path_, 1, settings());
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.frames, recording_->frames);
  EXPECT_EQ(result.skippedFrames, 0);
  ASSERT_EQ(result.laps.size(), truth.size() - 1) << truthText(*recording_);
  for (std::size_t i = 0; i < result.laps.size(); ++i) {
    const LapRecord& lap = result.laps[i];
    EXPECT_EQ(lap.lap, int(i) + 1);
    EXPECT_EQ(lap.flag, LapFlag::none);
    EXPECT_NEAR(std::chrono::duration<double>(lap.crossing).count(), truth[i + 1], kFrame);
    EXPECT_NEAR(std::chrono::duration<double>(lap.lapTime).count(), truth[i + 1] - truth[i],
                kFrame);
  }
  // Every gate of the flight was passed once, in order, near its true crossing.
  ASSERT_EQ(result.passages.size(), recording_->crossings.size());
  for (std::size_t i = 0; i < result.passages.size(); ++i) {
    EXPECT_EQ(result.passages[i].passage.gate.toStdString(), recording_->crossings[i].gate);
    EXPECT_NEAR(std::chrono::duration<double>(result.passages[i].raceTime).count(),
                recording_->crossings[i].seconds, kFrame);
  }
  EXPECT_EQ(result.passages.front().outcome.kind, PassageOutcome::Kind::holeshot);
}

// Catches output that a script cannot read: lap lines not exactly five tab-separated fields with
// four decimals, passage lines not marked '#', the summary missing or not last, an unreadable file
// stopping the run or shifting the pilot numbers, and a wrong exit code.
TEST_F(LapEvalTest, PrintsLapLinesPassagesAndSummaryAndGoesOnPastBadFiles) {
  const std::string missing = dir_->filePath("missing.mp4").toStdString();
  std::ostringstream out, errors;
  EXPECT_EQ(runLapEval({missing, path_}, settings(), out, errors), 1);
  EXPECT_NE(errors.str().find(missing), std::string::npos) << errors.str();

  const std::regex lapLinePattern(
      R"((\d+)\t(\d+)\t(\d+\.\d{4})\t(\d+\.\d{4})\t(|short|estimated))");
  const std::vector<double> truth = lapLineTimes();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("# summary", 0), 0u) << lines.back();
  int laps = 0, holeshots = 0;
  for (const std::string& line : lines) {
    if (line.rfind("#", 0) == 0) {
      if (line.find("\tholeshot\t") != std::string::npos) ++holeshots;
      continue;
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, lapLinePattern)) << line;
    EXPECT_EQ(m[1], "2") << line;  // the second file is pilot 2
    EXPECT_EQ(std::stoi(m[2]), laps + 1) << line;
    ASSERT_LT(std::size_t(laps + 1), truth.size());
    EXPECT_NEAR(std::stod(m[4]), truth[std::size_t(laps + 1)], kFrame) << line;
    EXPECT_EQ(m[5], "") << line;
    ++laps;
  }
  EXPECT_EQ(laps, int(truth.size()) - 1);
  EXPECT_EQ(holeshots, 1);

  // A minimum lap longer than the laps: each start/finish passage is recorded as short and
  // counted as no lap.
  LapEvalSettings strict = settings();
  strict.minLap = std::chrono::seconds(60);
  const RecordingResult result = evaluateRecording(path_, 1, strict);
  ASSERT_FALSE(result.laps.empty());
  for (const LapRecord& lap : result.laps) EXPECT_EQ(lap.flag, LapFlag::shortLap);
  EXPECT_EQ(lapLine(1, result.laps.front()).substr(lapLine(1, result.laps.front()).rfind('\t')),
            "\tshort");
}

// Catches a flag outside "", "short" and "estimated" in a lap line, and a doubtful holeshot not
// reported at all: it is a comment line of its own.
TEST(LapEvalLines, ALateHoleshotIsACommentLineNotAFlag) {
  const std::regex lapLinePattern(R"(1\t1\t15\.0000\t18\.5000\t(|short|estimated))");
  const auto s = [](double seconds) { return engine::fromSeconds(seconds); };
  const LapRecord late{1, s(15), s(18.5), LapFlag::lateHoleshot};
  EXPECT_TRUE(std::regex_match(lapLine(1, late), lapLinePattern)) << lapLine(1, late);
  const std::string doubt = lapDoubtLine(1, late);
  EXPECT_EQ(doubt.rfind("# late holeshot\t1\tlap 1\t", 0), 0u) << doubt;
  EXPECT_NE(doubt.find("3.5000 s after the start"), std::string::npos) << doubt;
  for (const LapFlag flag : {LapFlag::none, LapFlag::shortLap, LapFlag::estimated}) {
    const LapRecord lap{1, s(15), s(18.5), flag};
    EXPECT_TRUE(std::regex_match(lapLine(1, lap), lapLinePattern)) << lapLine(1, lap);
    EXPECT_EQ(lapDoubtLine(1, lap), "");
  }
}

}  // namespace
