/*
 * Moves frames between disk and memory for the evaluation tool. One function lists a folder's
 * PNGs, another decodes a single PNG into packed pixels, and a third saves a rendered frame set
 * next to its ground truth. Loading reports an unreadable picture through the error field of its
 * result, while listing and writing throw.
 */
#include "frame_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "camhive/plugin/frame_fitter.h"
#include "camhive/plugin/virtual/venue_frame_set.h"

namespace fs = std::filesystem;

std::vector<fs::path> listPngFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".png")
      files.push_back(entry.path());
  }
  // The directory iterator yields entries in no specified order, so the sort is what makes runs
  // repeatable.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

LoadedFrame loadFrame(const fs::path& path) {
  LoadedFrame frame;
  frame.name = path.filename().string();
  // IMREAD_COLOR gives 3 channels in B, G, R order, as the plug-in's frames are.
  const cv::Mat image = cv::imread(path.string(), cv::IMREAD_COLOR);
  if (image.empty()) {
    frame.error = "cannot read " + path.string() + " as a picture";
    return frame;
  }
  frame.width = image.cols;
  frame.height = image.rows;
  // The copy below reads one unbroken byte range, so a picture with padded rows is cloned first,
  // which packs it.
  const cv::Mat packed = image.isContinuous() ? image : image.clone();
  frame.bgr.assign(packed.data, packed.data + packed.total() * packed.elemSize());
  return frame;
}

int writeVenueFrames(const fs::path& dir, int perCondition) {
  fs::create_directories(dir);
  std::ofstream truth(dir / "truth.csv");
  if (!truth) throw std::runtime_error("cannot write " + (dir / "truth.csv").string());
  truth << "file,marker_id,side_px,visible_pct,condition\n";
  int written = 0;
  camhive::VenueFrameSet::render(perCondition, [&](camhive::VenueFrame frame) {
    const std::string file = frame.name + ".png";
    // This header only points at the frame's bytes, so the frame must stay alive until imwrite
    // returns.
    const cv::Mat bgr(camhive::FrameFitter::frameHeight, camhive::FrameFitter::frameWidth, CV_8UC3,
                      frame.bgr.data());
    if (!cv::imwrite((dir / file).string(), bgr))
      throw std::runtime_error("cannot write " + (dir / file).string());
    char line[160];
    // A negative id means no marker. Such a row leaves three fields empty but keeps all five
    // columns, as in "x.png,,,,dark".
    if (frame.truth.markerId >= 0) {
      std::snprintf(line, sizeof line, "%s,%d,%.1f,%.0f,%s\n", file.c_str(), frame.truth.markerId,
                    frame.truth.sidePixels, frame.truth.visibleShare * 100,
                    frame.condition.c_str());
    } else {
      std::snprintf(line, sizeof line, "%s,,,,%s\n", file.c_str(), frame.condition.c_str());
    }
    truth << line;
    ++written;
  });
  // Rows may still sit in the stream's buffer, so a full disk can show up only after this flush.
  truth.flush();
  if (!truth) throw std::runtime_error("cannot write " + (dir / "truth.csv").string());
  return written;
}
