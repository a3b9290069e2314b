/*
 * Encodes B, G, R frames of one fixed size into a video file with FFmpeg. open sets up container,
 * encoder and scaler and writes the header; write converts and encodes one frame; finish flushes
 * the encoder, writes the trailer and frees everything. headerWritten marks a file in progress:
 * write and finish refuse without it, and the destructor and a second open use it to finish a file
 * left open. Failures come back as text, success as an empty string.
 */
#include "engine/media/video_file_writer.h"

#include "engine/media/ffmpeg_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace engine {

struct VideoFileWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t nextPts = 0;
  bool headerWritten = false;
  std::string path;

  // Also runs on a partly built state when open fails, so each step copes with null. The output is
  // closed here only if finish has not done so already.
  void release() {
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
    // The stream belongs to the format context and was freed with it.
    stream = nullptr;
    headerWritten = false;
    nextPts = 0;
  }

  // Sends `frame` (null to flush) and writes every packet the encoder gives back.
  std::string encode(const AVFrame* frame) {
    // After a null frame the encoder accepts no more frames, so finish sends it last.
    if (const int rc = avcodec_send_frame(encoder, frame); rc < 0)
      return path + ": cannot encode: " + ffmpegErrorText(rc);
    for (;;) {
      const int rc = avcodec_receive_packet(encoder, packet);
      // EAGAIN means the encoder wants another frame, EOF that the flush is complete; both are
      // normal ends. A frame may give no packet at first and a later one several.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
      if (rc < 0) return path + ": cannot encode: " + ffmpegErrorText(rc);
      // The muxer may choose its own time base when the header is written. At 25 frames per
      // second, tick 3 becomes 1536 in a stream time base of 1/12800.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's reference and leaves the packet blank for the next turn,
      // so no unref is needed.
      if (const int w = av_interleaved_write_frame(format, packet); w < 0)
        return path + ": cannot write: " + ffmpegErrorText(w);
    }
  }
};

VideoFileWriter::VideoFileWriter() : impl_(std::make_unique<Impl>()) {}

VideoFileWriter::~VideoFileWriter() {
  // An error from this late finish is lost; call finish beforehand to see it.
  if (impl_->headerWritten) finish();
  impl_->release();
}

std::string VideoFileWriter::open(const std::string& path, const VideoWriterOptions& options) {
  quietenFfmpegLog();
  Impl& d = *impl_;
  if (d.headerWritten) finish();
  d.release();
  d.path = path;
  const auto fail = [&](const std::string& why) {
    d.release();
    return path + ": " + why;
  };
  // The 4:2:0 formats chosen below store colour at half the width and height, hence the even
  // sizes.
  if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2)
    return fail("frame size must be even and positive");
  if (options.framesPerSecond <= 0) return fail("frame rate must be positive");
  // The container is guessed from the file name's extension.
  if (const int rc = avformat_alloc_output_context2(&d.format, nullptr, nullptr, path.c_str());
      rc < 0 || !d.format)
    return fail("no container for this file name: " + ffmpegErrorText(rc));

  const bool mjpeg = options.codec == VideoWriterOptions::Codec::mjpeg;
  const AVCodec* codec =
      mjpeg ? avcodec_find_encoder(AV_CODEC_ID_MJPEG) : avcodec_find_encoder_by_name("libx264");
  // Only the libx264 choice falls back, to MPEG-4; the options further down depend on which
  // encoder was found.
  if (!codec && !mjpeg) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return fail("no encoder available");
  const bool x264 = std::string(codec->name) == "libx264";

  d.stream = avformat_new_stream(d.format, nullptr);
  d.encoder = avcodec_alloc_context3(codec);
  d.picture = av_frame_alloc();
  d.packet = av_packet_alloc();
  if (!d.stream || !d.encoder || !d.picture || !d.packet) return fail("out of memory");
  AVCodecContext& e = *d.encoder;
  e.width = options.width;
  e.height = options.height;
  // One tick is one frame, so pts 50 at 25 frames per second is shown at 2 seconds.
  e.time_base = AVRational{1, options.framesPerSecond};
  e.framerate = AVRational{options.framesPerSecond, 1};
  e.pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
  e.color_range = mjpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  // Puts at most about one second between key frames.
  e.gop_size = options.framesPerSecond;
  // One thread: the same frames always give the same file.
  e.thread_count = 1;
  if (x264) {
    av_opt_set(e.priv_data, "preset", "veryfast", 0);
    if (options.quality >= 0) av_opt_set_int(e.priv_data, "crf", options.quality, 0);
  } else if (options.quality >= 0) {
    // Fixed-quantizer mode: global_quality is in lambda units, so quality 5 becomes 5 × 118 = 590.
    e.flags |= AV_CODEC_FLAG_QSCALE;
    e.global_quality = FF_QP2LAMBDA * options.quality;
  } else if (!mjpeg) {
    // Reached only by the MPEG-4 fallback when no quality is given.
    e.bit_rate = 2'000'000;
  }
  // Containers such as MP4 keep the codec headers once, in the file header. The flag must be set
  // before avcodec_open2, which produces them.
  if (d.format->oformat->flags & AVFMT_GLOBALHEADER) e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int rc = avcodec_open2(d.encoder, codec, nullptr); rc < 0)
    return fail(std::string("cannot open the ") + codec->name + " encoder: " + ffmpegErrorText(rc));
  if (const int rc = avcodec_parameters_from_context(d.stream->codecpar, d.encoder); rc < 0)
    return fail("bad stream parameters: " + ffmpegErrorText(rc));
  d.stream->time_base = e.time_base;
  d.stream->avg_frame_rate = e.framerate;

  // av_frame_get_buffer sizes its planes from these three fields, so they come first.
  d.picture->format = e.pix_fmt;
  d.picture->width = e.width;
  d.picture->height = e.height;
  if (const int rc = av_frame_get_buffer(d.picture, 0); rc < 0)
    return fail("out of memory: " + ffmpegErrorText(rc));
  d.scaler = sws_getContext(e.width, e.height, AV_PIX_FMT_BGR24, e.width, e.height, e.pix_fmt,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d.scaler) return fail("cannot convert B, G, R to the encoder's pixel format");

  // Some formats do their own output and must not be given an opened file.
  if (!(d.format->oformat->flags & AVFMT_NOFILE)) {
    if (const int rc = avio_open(&d.format->pb, path.c_str(), AVIO_FLAG_WRITE); rc < 0)
      return fail("cannot create: " + ffmpegErrorText(rc));
  }
  if (const int rc = avformat_write_header(d.format, nullptr); rc < 0)
    return fail("cannot write the header: " + ffmpegErrorText(rc));
  // Set last, so a failed open never leads the destructor to write a trailer.
  d.headerWritten = true;
  return {};
}

std::string VideoFileWriter::write(const std::uint8_t* bgr, std::size_t byteCount) {
  Impl& d = *impl_;
  if (!d.headerWritten) return "no file open";
  // A 1280 by 720 frame must be exactly 2764800 bytes, rows without gaps.
  const std::size_t expected = std::size_t(d.encoder->width) * std::size_t(d.encoder->height) * 3;
  if (!bgr || byteCount != expected)
    return d.path + ": frame of " + std::to_string(byteCount) + " bytes, expected " +
           std::to_string(expected);
  // The encoder may still hold a reference to the previous picture; in that case this gives the
  // frame a new buffer, so scaling does not overwrite pixels waiting to be encoded.
  if (const int rc = av_frame_make_writable(d.picture); rc < 0)
    return d.path + ": out of memory: " + ffmpegErrorText(rc);
  const std::uint8_t* planes[1] = {bgr};
  const int strides[1] = {d.encoder->width * 3};
  sws_scale(d.scaler, planes, strides, 0, d.encoder->height, d.picture->data, d.picture->linesize);
  // The number is used up even if encoding then fails.
  d.picture->pts = d.nextPts++;
  return d.encode(d.picture);
}

std::string VideoFileWriter::finish() {
  Impl& d = *impl_;
  if (!d.headerWritten) return "no file open";
  // The first error is the one returned, but the later steps still run, so the file is closed and
  // the state freed even when the flush fails.
  std::string error = d.encode(nullptr);
  if (const int rc = av_write_trailer(d.format); rc < 0 && error.empty())
    error = d.path + ": cannot finish: " + ffmpegErrorText(rc);
  if (d.format->pb) {
    if (const int rc = avio_closep(&d.format->pb); rc < 0 && error.empty())
      error = d.path + ": cannot close: " + ffmpegErrorText(rc);
  }
  d.release();
  return error;
}

std::string VideoFileWriter::encoderName() const {
  // Empty before open and after finish, because release frees the encoder; ask while the file is
  // open.
  return impl_->encoder && impl_->encoder->codec ? impl_->encoder->codec->name : "";
}

}  // namespace engine
