/*
 * Times the standard codec and a method channel on a reply that carries one 640 by 480 picture
 * with three bytes a pixel. The same map is encoded on its own, decoded on its own from bytes made
 * once before the loop, and sent as the answer to a call between two channels on one messenger.
 * Each throughput figure counts the pixel bytes alone, so the three rates compare directly.
 */
#include <benchmark/benchmark.h>

#include "engine/channel/method_channel.h"
#include "engine/channel/standard_codec.h"
#include "engine/testing/manual_scheduler.h"

using namespace engine::channel;

namespace {

constexpr std::size_t kFrameBytes = 640 * 480 * 3;

EncodableValue frameMap() {
  Bytes pixels(kFrameBytes);
  // The cast wraps, so the bytes run 0 to 255 over and over and the content is the same in each
  // run.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i);
  return EncodableMap{
      {"width", 640}, {"height", 480}, {"rgbData", std::move(pixels)}, {"camNum", 0}};
}

void BM_EncodeFrameReply(benchmark::State& state) {
  const EncodableValue frame = frameMap();
  for (auto _ : state) {
    Bytes bytes = StandardMethodCodec::encodeSuccessEnvelope(frame);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_EncodeFrameReply);

void BM_DecodeFrameReply(benchmark::State& state) {
  const Bytes bytes = StandardMethodCodec::encodeSuccessEnvelope(frameMap());
  for (auto _ : state) {
    MethodReply reply = StandardMethodCodec::decodeEnvelope(bytes);
    benchmark::DoNotOptimize(reply.value.find("rgbData"));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_DecodeFrameReply);

// One "captureFrame" as the app sees it: encode the call, hop to the platform thread, encode the
// frame reply there, hop back and decode it on the calling thread.
void BM_ChannelFrameRoundTrip(benchmark::State& state) {
  engine::ManualScheduler ui;
  Messenger messenger(ui);
  const EncodableValue frame = frameMap();
  MethodChannel plugin(messenger, "camhive");
  plugin.setMethodCallHandler(
      [&](const MethodCall&, std::unique_ptr<MethodResult> result) { result->success(frame); });
  MethodChannel app(messenger, "camhive");
  for (auto _ : state) {
    bool done = false;
    app.invokeMethod("captureFrame", EncodableMap{{"camNum", 0}}, [&](const MethodReply& r) {
      benchmark::DoNotOptimize(r.value.find("rgbData"));
      done = true;
    });
    // Ends at the reply or as soon as waitForPosted returns false; the second case leaves done
    // unset and is reported as an error below.
    while (!done && ui.waitForPosted()) {
    }
    if (!done) {
      state.SkipWithError("no reply");
      break;
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
// Rates come from wall-clock time, because time spent waiting for the reply would not show in this
// thread's CPU time.
BENCHMARK(BM_ChannelFrameRoundTrip)->UseRealTime();

}  // namespace
