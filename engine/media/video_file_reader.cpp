/*
 * Demuxes and decodes one video stream with FFmpeg and converts each picture to packed bytes. open
 * builds the demuxer and decoder in Impl; next then asks the decoder for a picture, feeds it
 * packets only when it wants more, and has convert fill the caller's frame. At the end of the file
 * the decoder is drained, so pictures it still holds come out before next returns false. Failures
 * of open and next share one error string.
 */
#include "engine/media/video_file_reader.h"

#include "engine/media/ffmpeg_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

struct VideoFileReader::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  SwsContext* scaler = nullptr;
  VideoPixels pixels = VideoPixels::bgr;
  AVPacket* packet = nullptr;
  AVFrame* decoded = nullptr;
  // Index into format->streams, or -1 while no stream is chosen.
  int stream = -1;
  bool draining = false;  // the file is read to its end; the decoder gives out what it holds
  std::int64_t damagedPackets = 0;
  std::string error;

  ~Impl() { close(); }

  void close() {
    // Every free call here accepts null, so close may run twice or on a half-built state.
    // sws_freeContext takes the pointer by value and leaves it dangling, hence the reset; the
    // others null theirs. The pixel choice and the error text are kept.
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    stream = -1;
    draining = false;
    damagedPackets = 0;
  }

  // Converts the decoded picture to `to` (named `toName` in an error) at `out` with rows `stride`
  // apart.
  bool toRgb(AVPixelFormat to, const char* toName, std::uint8_t* out, int stride) {
    const int w = decoded->width, h = decoded->height;
    // The context is reused while size and format stay the same and replaced when they change in
    // mid-stream. The old one may be freed by this call, so the returned pointer must be stored.
    scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(decoded->format), w, h, to,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
      error = std::string("cannot convert the frame's pixel format to ") + toName;
      return false;
    }
    std::uint8_t* planes[1] = {out};
    const int strides[1] = {stride};
    sws_scale(scaler, decoded->data, decoded->linesize, 0, h, planes, strides);
    return true;
  }

  // Converts `decoded` into `frame`; false (with `error` set) when its size is unusable.
  bool convert(DecodedVideoFrame& frame) {
    const int w = decoded->width, h = decoded->height;
    if (w <= 0 || h <= 0) {
      error = "decoded frame has no size";
      return false;
    }
    bool converted = false;
    switch (pixels) {
      case VideoPixels::bgr:
        // A 640 by 480 picture takes 921600 bytes here, in rows 1920 bytes apart.
        frame.bgr.resize(std::size_t(w) * std::size_t(h) * 3);
        converted = toRgb(AV_PIX_FMT_BGR24, "B, G, R", frame.bgr.data(), w * 3);
        break;
      case VideoPixels::bgra:
        frame.bgra.resize(std::size_t(w) * std::size_t(h) * 4);
        converted = toRgb(AV_PIX_FMT_BGRA, "B, G, R, A", frame.bgra.data(), w * 4);
        break;
    }
    if (!converted) return false;
    // Size and time are written only after a good conversion; on failure they keep the values of
    // an earlier frame.
    frame.width = w;
    frame.height = h;
    // Time counts from the stream's start: timestamp 5400 with start 1800 and a time base of
    // 1/90000 gives 3600/90000 = 0.04 seconds. A missing timestamp or start counts as 0.
    const std::int64_t pts =
        decoded->best_effort_timestamp != AV_NOPTS_VALUE ? decoded->best_effort_timestamp : 0;
    const AVStream* s = format->streams[stream];
    const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    frame.seconds = double(pts - start) * av_q2d(s->time_base);
    return true;
  }
};

VideoFileReader::VideoFileReader() : impl_(std::make_unique<Impl>()) {}
VideoFileReader::~VideoFileReader() = default;

std::string VideoFileReader::open(const std::string& path) {
  quietenFfmpegLog();
  Impl& d = *impl_;
  d.close();
  d.error.clear();
  // Frees whatever was opened so far, which leaves decoder null, so a later next returns false
  // instead of using a half-open file.
  const auto fail = [&](const std::string& why) {
    d.close();
    d.error = path + ": " + why;
    return d.error;
  };
  if (const int rc = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr); rc < 0)
    return fail("cannot open: " + ffmpegErrorText(rc));
  if (const int rc = avformat_find_stream_info(d.format, nullptr); rc < 0)
    return fail("cannot read the streams: " + ffmpegErrorText(rc));
  const AVCodec* codec = nullptr;
  d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d.stream < 0) return fail("no video stream");
  if (!codec) return fail("no decoder for the video stream");
  d.decoder = avcodec_alloc_context3(codec);
  d.packet = av_packet_alloc();
  d.decoded = av_frame_alloc();
  if (!d.decoder || !d.packet || !d.decoded) return fail("out of memory");
  if (const int rc =
          avcodec_parameters_to_context(d.decoder, d.format->streams[d.stream]->codecpar);
      rc < 0)
    return fail("bad stream parameters: " + ffmpegErrorText(rc));
  // One decoding thread: the callers run one reader per thread of their own.
  d.decoder->thread_count = 1;
  if (const int rc = avcodec_open2(d.decoder, codec, nullptr); rc < 0)
    return fail("cannot open the decoder: " + ffmpegErrorText(rc));
  return {};
}

bool VideoFileReader::next(DecodedVideoFrame& frame) {
  Impl& d = *impl_;
  if (!d.decoder) {
    // The reason for a failed open stays readable; this text appears only when there is none.
    if (d.error.empty()) d.error = "no file open";
    return false;
  }
  // A failure reported by an earlier call does not stick to this one: a clean end reads as one.
  d.error.clear();
  for (;;) {
    // Receiving comes before sending because one packet may yield no picture or several, and
    // pictures left over from the last packet must be taken first.
    const int got = avcodec_receive_frame(d.decoder, d.decoded);
    if (got == 0) {
      const bool ok = d.convert(frame);
      av_frame_unref(d.decoded);
      return ok;
    }
    if (got == AVERROR_EOF) return false;
    if (got != AVERROR(EAGAIN)) {
      d.error = "cannot decode: " + ffmpegErrorText(got);
      return false;
    }
    // The decoder wants more input.
    if (d.draining) return false;
    const int read = av_read_frame(d.format, d.packet);
    if (read == AVERROR_EOF) {
      // A null packet tells the decoder that no input follows. Codecs that reorder frames hold
      // some back; further turns of the loop collect them until AVERROR_EOF.
      d.draining = true;
      avcodec_send_packet(d.decoder, nullptr);
      continue;
    }
    if (read < 0) {
      d.error = "cannot read: " + ffmpegErrorText(read);
      return false;
    }
    // Packets of other streams, such as audio, are dropped. Both branches unreference the packet,
    // since each av_read_frame hands over a new reference that would otherwise leak.
    if (d.packet->stream_index == d.stream) {
      // The decoder has just answered EAGAIN, so it can take this packet now; no resend is needed.
      const int sent = avcodec_send_packet(d.decoder, d.packet);
      av_packet_unref(d.packet);
      // A damaged packet loses its frame; the stream goes on.
      if (sent == AVERROR_INVALIDDATA) ++d.damagedPackets;
      if (sent < 0 && sent != AVERROR_INVALIDDATA) {
        d.error = "cannot decode: " + ffmpegErrorText(sent);
        return false;
      }
    } else {
      av_packet_unref(d.packet);
    }
  }
}

std::int64_t VideoFileReader::damagedPackets() const {
  // close and open set the count back to 0, so read it before either.
  return impl_->damagedPackets;
}

void VideoFileReader::setPixels(VideoPixels pixels) {
  // Takes effect at the next conversion, even in the middle of a file.
  impl_->pixels = pixels;
}
VideoPixels VideoFileReader::pixels() const {
  return impl_->pixels;
}

const std::string& VideoFileReader::error() const {
  return impl_->error;
}
int VideoFileReader::width() const {
  return impl_->decoder ? impl_->decoder->width : 0;
}
int VideoFileReader::height() const {
  return impl_->decoder ? impl_->decoder->height : 0;
}

double VideoFileReader::frameRate() const {
  const Impl& d = *impl_;
  if (!d.format || d.stream < 0) return 0;
  // The base rate is what the file was made at; the average is taken over its duration and reads
  // off for short clips.
  const AVStream* s = d.format->streams[d.stream];
  // The average is used when either part of the base rate is zero. A rate of 30000/1001 gives
  // about 29.97.
  const AVRational rate =
      s->r_frame_rate.num && s->r_frame_rate.den ? s->r_frame_rate : s->avg_frame_rate;
  return rate.den ? av_q2d(rate) : 0;
}

void VideoFileReader::close() {
  impl_->close();
}

}  // namespace engine
