#include "app/untils/qr_scanner_decoder.h"

#include <ZXing/ReadBarcode.h>

#include <optional>

namespace {

ZXing::DecodeHints qrHints() {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  return hints;
}

QStringList read(const ZXing::ImageView& view) {
  static const ZXing::DecodeHints hints = qrHints();
  QStringList texts;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (result.isValid()) texts << QString::fromStdString(result.text());
  }
  return texts;
}

// Where the luma samples of a mapped YUV frame lie: the byte offset of the first sample in a row
// and the step between samples. Empty for formats without a readable luma plane.
struct LumaLayout {
  int offset;
  int step;
};

std::optional<LumaLayout> lumaLayout(QVideoFrameFormat::PixelFormat format) {
  using F = QVideoFrameFormat;
  switch (format) {
    case F::Format_Y8:
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YUV422P:
    case F::Format_YV12:
    case F::Format_IMC1:
    case F::Format_IMC2:
    case F::Format_IMC3:
    case F::Format_IMC4:
      return LumaLayout{0, 1};
    case F::Format_YUYV:
      return LumaLayout{0, 2};
    case F::Format_UYVY:
      return LumaLayout{1, 2};
    // 16-bit little-endian luma: the high byte carries the grey level.
    case F::Format_Y16:
    case F::Format_P010:
    case F::Format_P016:
      return LumaLayout{1, 2};
    default:
      return std::nullopt;
  }
}

}  // namespace

QStringList QrScannerDecoder::decode(const QVideoFrame& source) {
  if (!source.isValid()) return {};
  const auto layout = lumaLayout(source.pixelFormat());
  if (layout) {
    QVideoFrame frame = source;  // a shallow copy: mapping does not touch the caller's handle
    if (frame.map(QVideoFrame::ReadOnly)) {
      const ZXing::ImageView view(frame.bits(0) + layout->offset, frame.width(), frame.height(),
                                  ZXing::ImageFormat::Lum, frame.bytesPerLine(0), layout->step);
      QStringList texts = read(view);
      frame.unmap();
      return texts;
    }
  }
  // Other formats (and frames that live in video memory) go through Qt's own conversion.
  return decode(source.toImage());
}

QStringList QrScannerDecoder::decode(const QImage& image) {
  if (image.isNull()) return {};
  const QImage grey = image.format() == QImage::Format_Grayscale8
                          ? image
                          : image.convertToFormat(QImage::Format_Grayscale8);
  return read(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                               ZXing::ImageFormat::Lum, int(grey.bytesPerLine())));
}
