// Frame pipeline timings, one "name=value" line each:
//   fit_1280x720_ms        median time to fit a 1280 × 720 BGRA picture into the 640 × 480 BGR
//                          frame (libyuv scale, then pack into the centred rectangle)
//   fit_naive_1280x720_ms  the same scale-and-pack written plainly pixel by pixel, for the ratio
//   capture_roundtrip_ms   median time of one "captureFrame" call through channel and codec, from
//                          the UI thread, while three synthetic cameras stream at 30 fps
// --smoke takes a handful of samples of each, only to show that the pipeline still works.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "camhive/plugin/camhive_plugin.h"
#include "camhive/plugin/frame_fitter.h"
#include "camhive/plugin/virtual/synthetic_backend.h"
#include "engine/channel/messenger.h"
#include "engine/channel/method_channel.h"
#include "engine/testing/manual_scheduler.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::channel::EncodableMap;
using engine::channel::MethodReply;

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

double medianMs(int runs, const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return median(samples);
}

// The fit done the plain way: bilinear sampling per output pixel, then pack B, G, R.
std::vector<std::uint8_t> naiveFit(const std::vector<std::uint8_t>& bgra, int width, int height) {
  std::vector<std::uint8_t> out(camhive::FrameFitter::frameBytes, 0);
  const camhive::FitRect r = camhive::FrameFitter::fitRect(width, height);
  const double sx = double(width) / r.width, sy = double(height) / r.height;
  for (int y = 0; y < r.height; ++y) {
    const double fy = std::max(0.0, (y + 0.5) * sy - 0.5);
    const int y0 = std::min(int(fy), height - 1), y1 = std::min(y0 + 1, height - 1);
    const double wy = fy - y0;
    for (int x = 0; x < r.width; ++x) {
      const double fx = std::max(0.0, (x + 0.5) * sx - 0.5);
      const int x0 = std::min(int(fx), width - 1), x1 = std::min(x0 + 1, width - 1);
      const double wx = fx - x0;
      std::uint8_t* dst = &out[(std::size_t(r.y + y) * 640 + std::size_t(r.x + x)) * 3];
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int px, int py) {
          return bgra[(std::size_t(py) * width + px) * 4 + c];
        };
        const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
        const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
        dst[c] = std::uint8_t(top * (1 - wy) + bottom * wy + 0.5);
      }
    }
  }
  return out;
}

std::optional<MethodReply> call(engine::ManualScheduler& ui,
                                engine::channel::MethodChannel& channel, const std::string& method,
                                EncodableMap arguments) {
  std::optional<MethodReply> reply;
  channel.invokeMethod(method, std::move(arguments), [&](const MethodReply& r) { reply = r; });
  while (!reply && ui.waitForPosted()) {
  }
  return reply;
}

std::optional<double> captureRoundtripMs(int runs) {
  engine::ManualScheduler ui;
  engine::channel::Messenger messenger(ui);
  camhive::SyntheticOptions options;
  options.cameras = 3;
  options.analogNoise = options.motionBlur = true;
  auto backend = std::make_shared<camhive::SyntheticBackend>(options);
  camhive::CamhivePlugin::registerWith(messenger, backend, [](const std::string&) {});
  engine::channel::MethodChannel channel(messenger, "camhive");
  for (int i = 0; i < 3; ++i) call(ui, channel, "openCamera", {{"deviceIndex", i}, {"camNum", i}});
  // Wait until every camera has delivered (the synthetic cameras run in real time).
  for (int i = 0; i < 3; ++i) {
    const auto limit = Clock::now() + std::chrono::seconds(10);
    bool delivered = false;
    while (!delivered && Clock::now() < limit) {
      const auto reply = call(ui, channel, "captureFrame", {{"camNum", i}});
      delivered = reply && !reply->value.isNull();
    }
    if (!delivered) return std::nullopt;  // timing empty replies would measure nothing
  }
  int n = 0;
  const double ms = medianMs(runs, [&] {
    call(ui, channel, "captureFrame", {{"camNum", n++ % 3}});
  });
  for (int i = 0; i < 3; ++i) call(ui, channel, "releaseCamera", {{"camNum", i}});
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const int width = 1280, height = 720;
  std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x ^ y), p[3] = 255;
    }
  camhive::FrameFitter fitter;
  const camhive::BgraImage image{bgra.data(), width, height, width * 4};
  std::size_t sink = 0;
  const double fit =
      medianMs(smoke ? 5 : 500, [&] { sink += fitter.fit(image)->at(640 * 3 * 240); });
  const double naive =
      medianMs(smoke ? 2 : 30, [&] { sink += naiveFit(bgra, width, height)[640 * 3 * 240]; });
  const std::optional<double> roundtrip = captureRoundtripMs(smoke ? 5 : 300);
  if (!roundtrip) {
    std::fprintf(stderr, "a synthetic camera delivered no frame within 10 s\n");
    return 1;
  }
  std::printf("fit_1280x720_ms=%.3f\n", fit);
  std::printf("fit_naive_1280x720_ms=%.3f\n", naive);
  std::printf("capture_roundtrip_ms=%.3f\n", *roundtrip);
  return sink == 42 ? 1 : 0;  // keeps the work from being optimised away
}
