#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// How a VideoFileWriter encodes.
struct VideoWriterOptions {
  enum class Codec {
    /// H.264 through libx264 when the FFmpeg libraries have it, else MPEG-4 part 2.
    h264,
    /// Motion JPEG: every frame a JPEG picture.
    mjpeg,
  };
  Codec codec = Codec::h264;
  int width = 640;
  int height = 480;
  int framesPerSecond = 30;
  /// The codec's own quality scale, lower is better: for libx264 the constant rate factor
  /// (0–51), for MPEG-4 and MJPEG the quantiser (2–31). Negative: the codec's default.
  int quality = -1;
};

/// Writes B, G, R frames of one size into a video file; the container follows the file's
/// extension (.mp4, .mkv, .avi, …). Not thread-safe.
class VideoFileWriter {
 public:
  VideoFileWriter();
  ~VideoFileWriter();  // finishes the file if finish() was not called
  VideoFileWriter(const VideoFileWriter&) = delete;
  VideoFileWriter& operator=(const VideoFileWriter&) = delete;

  /// Creates `path`. Empty on success; otherwise says what failed, naming the file.
  std::string open(const std::string& path, const VideoWriterOptions& options);
  /// Encodes one frame of exactly width × height × 3 bytes; the frames are timed at the set rate.
  /// Empty on success, otherwise why the frame was refused or the encoder failed.
  std::string write(const std::uint8_t* bgr, std::size_t byteCount);
  /// Flushes the encoder and closes the file. Empty on success.
  std::string finish();
  /// The encoder in use ("libx264", "mpeg4", "mjpeg"); empty before open.
  std::string encoderName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
