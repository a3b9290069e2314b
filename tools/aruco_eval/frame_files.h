#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// A PNG frame loaded as the camera plug-in would deliver it: 3 bytes per pixel, blue, green,
/// red, rows packed.
struct LoadedFrame {
  std::string name;  // file name, e.g. "0001_clean.png"
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
  std::string error;  // empty when the file loaded
};

/// The `*.png` files of `dir` (not its sub-folders), in name order. Throws
/// std::filesystem::filesystem_error when `dir` cannot be read.
std::vector<std::filesystem::path> listPngFiles(const std::filesystem::path& dir);

/// Loads `path`; a gray or transparent PNG becomes three B, G, R bytes per pixel.
LoadedFrame loadFrame(const std::filesystem::path& path);

/// Writes the venue-like frame set, `perCondition` frames of each condition, as `NAME.png` into
/// `dir` (created if needed), with `truth.csv`: one row per frame with the marker id it shows
/// (empty for none), the marker's side in pixels, the share of it that is visible, and the
/// condition. Returns the number of frames written; throws std::runtime_error on a write failure.
int writeVenueFrames(const std::filesystem::path& dir, int perCondition);
