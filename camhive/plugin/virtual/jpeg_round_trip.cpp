/*
 * Runs a picture through a TurboJPEG encoder and decoder that live as long as the object, decoding
 * into a side buffer first.
 */
#include "camhive/plugin/virtual/jpeg_round_trip.h"

#include <turbojpeg.h>

#include <algorithm>

namespace camhive {

JpegRoundTrip::JpegRoundTrip() : encoder_(tjInitCompress()), decoder_(tjInitDecompress()) {}

JpegRoundTrip::~JpegRoundTrip() {
  if (encoder_) tjDestroy(static_cast<tjhandle>(encoder_));
  if (decoder_) tjDestroy(static_cast<tjhandle>(decoder_));
}

bool JpegRoundTrip::apply(cv::Mat& bgra, int quality) {
  if (!encoder_ || !decoder_ || bgra.type() != CV_8UC4 || bgra.empty()) return false;
  // A null pointer with size 0 makes TurboJPEG allocate the output, so each path below has to
  // release it with tjFree.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompress2(static_cast<tjhandle>(encoder_), bgra.data, bgra.cols, int(bgra.step), bgra.rows,
                  TJPF_BGRA, &jpeg, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                  TJFLAG_FASTDCT) != 0) {
    tjFree(jpeg);
    return false;
  }
  // Decoding beside the picture keeps the original intact if the decoder fails halfway.
  decoded_.resize(bgra.total() * 4);
  const int decoded = tjDecompress2(static_cast<tjhandle>(decoder_), jpeg, size, decoded_.data(),
                                    bgra.cols, bgra.cols * 4, bgra.rows, TJPF_BGRA, TJFLAG_FASTDCT);
  tjFree(jpeg);
  if (decoded != 0) return false;
  // Size and type match, so copyTo writes into the existing pixels and does not reallocate.
  cv::Mat(bgra.rows, bgra.cols, CV_8UC4, decoded_.data()).copyTo(bgra);
  return true;
}

}  // namespace camhive
