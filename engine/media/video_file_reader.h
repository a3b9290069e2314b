#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// What a reader turns each decoded frame into.
enum class VideoPixels {
  /// Three bytes a pixel: blue, green, red (the default).
  bgr,
  /// Four bytes a pixel: blue, green, red as `bgr` gives them, then 255; converted in one step.
  bgra,
};

/// One decoded video frame: `width` × `height` pixels, rows top-down with no gaps, in the
/// reader's `VideoPixels` (only that field is filled; the others keep what they held), and when
/// it is to be shown. Reusing one frame for every `next` reuses its memory.
struct DecodedVideoFrame {
  std::vector<std::uint8_t> bgr;
  std::vector<std::uint8_t> bgra;
  int width = 0;
  int height = 0;
  /// Presentation time from the start of the stream, in seconds.
  double seconds = 0;
};

/// Reads the first video stream of a file (any container and codec the FFmpeg libraries know)
/// frame by frame, converted to B, G, R bytes at the stream's own size. Not thread-safe; one
/// reader per thread.
class VideoFileReader {
 public:
  VideoFileReader();
  ~VideoFileReader();
  VideoFileReader(const VideoFileReader&) = delete;
  VideoFileReader& operator=(const VideoFileReader&) = delete;

  /// Opens `path`, closing any file open before. Empty on success; otherwise says what failed
  /// (no such file, no video stream, no decoder), naming the file.
  std::string open(const std::string& path);
  /// What `next` delivers from now on; `bgr` until set (also across `open`).
  void setPixels(VideoPixels pixels);
  VideoPixels pixels() const;

  /// Decodes the next frame into `frame`. False at the end of the stream or on a failure; then
  /// `error()` is empty at a clean end and says what failed otherwise.
  bool next(DecodedVideoFrame& frame);
  const std::string& error() const;
  /// Packets of the video stream the decoder refused as damaged since the file was opened; each
  /// loses its frame while the stream goes on.
  std::int64_t damagedPackets() const;

  /// The stream's frame size, and its nominal rate in frames per second (0 when unknown).
  int width() const;
  int height() const;
  double frameRate() const;

  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
