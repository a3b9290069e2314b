#pragma once

#include <QImage>
#include <QStringList>
#include <QVideoFrame>

/// Reads QR codes (and only QR codes) from a picture, trying harder and in every rotation. Works
/// on the picture's grey levels: the luma plane of a YUV video frame is read in place, any other
/// picture is converted to 8-bit grey first. Stateless and thread-safe.
class QrScannerDecoder {
 public:
  /// The texts of the QR codes in `frame`, in the order found; empty when none is found or the
  /// frame cannot be read.
  static QStringList decode(const QVideoFrame& frame);
  /// The texts of the QR codes in `image`, in the order found.
  static QStringList decode(const QImage& image);
};
