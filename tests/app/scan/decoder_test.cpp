#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "app/untils/qr_scanner_decoder.h"
#include "qr_pictures.h"
#include "support/qt_app.h"

using namespace scan_test;

namespace {

const QByteArray kCard = "comp-2024-0001-42";
const QSize kFrame(640, 480);

struct PictureCase {
  const char* name;
  QImage picture;
};

}  // namespace

// Catches a decoder that only reads pictures taken square-on and sharp: a camera sees a card
// blurred, tilted or upside down, and each of these must still give its text.
TEST(QrScannerDecoder, ReadsCleanBlurredAndRotatedCodes) {
  testing_support::ensureQtApp();
  const QImage code = qrPicture(kCard, 6);
  ASSERT_FALSE(code.isNull());
  const QPointF at(180, 80);
  const PictureCase cases[] = {
      {"clean", onCanvas(code, kFrame, at)},
      {"blurred", blurred(onCanvas(code, kFrame, at), 2)},
      {"quarter turn", onCanvas(code, kFrame, at, 90)},
      {"upside down", onCanvas(code, kFrame, at, 180)},
      {"tilted 25 degrees", onCanvas(code, kFrame, at, 25)},
      {"tilted and blurred", blurred(onCanvas(code, kFrame, at, -35), 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QrScannerDecoder::decode(c.picture), QStringList{QString::fromLatin1(kCard)})
        << c.name;
  }
}

// Catches a decoder that invents codes from noise, or reads other symbologies: only QR codes
// count, so a Data Matrix or a barcode carrying a card text is ignored.
TEST(QrScannerDecoder, FindsNothingButQrCodes) {
  testing_support::ensureQtApp();
  QImage blank(kFrame, QImage::Format_Grayscale8);
  blank.fill(200);
  EXPECT_TRUE(QrScannerDecoder::decode(blank).isEmpty());
  EXPECT_TRUE(QrScannerDecoder::decode(QImage()).isEmpty());

  for (auto format : {ZXing::BarcodeFormat::DataMatrix, ZXing::BarcodeFormat::Code128}) {
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(10);
    const auto matrix = ZXing::ToMatrix<uint8_t>(writer.encode(std::string(kCard), 300, 300));
    QImage symbol(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
      for (int x = 0; x < matrix.width(); ++x) symbol.scanLine(y)[x] = matrix.get(x, y);
    EXPECT_TRUE(QrScannerDecoder::decode(onCanvas(symbol, kFrame, {150, 80})).isEmpty())
        << int(format);
  }
}

// Catches a text lost or garbled on the way out of the decoder: UTF-8 content and several codes
// in one picture all come back.
TEST(QrScannerDecoder, ReturnsEveryCodeWithItsText) {
  testing_support::ensureQtApp();
  const QByteArray second = QStringLiteral("comp比赛-0007-7").toUtf8();
  QImage canvas(900, 480, QImage::Format_Grayscale8);
  canvas.fill(255);
  {
    QPainter p(&canvas);
    p.drawImage(QPointF(20, 60), qrPicture(kCard, 6));
    p.drawImage(QPointF(480, 60), qrPicture(second, 6));
  }
  QStringList texts = QrScannerDecoder::decode(canvas);
  texts.sort();
  QStringList expected{QString::fromLatin1(kCard), QString::fromUtf8(second)};
  expected.sort();
  EXPECT_EQ(texts, expected);
}

// Catches reading the wrong bytes of a camera frame as grey: a luma offset or step wrong for a
// layout (UYVY starts on chroma, YUYV steps by two, NV12 carries chroma after the luma rows)
// turns the code into noise.
TEST(QrScannerDecoder, ReadsEveryFrameLayout) {
  testing_support::ensureQtApp();
  const QImage picture = onCanvas(qrPicture(kCard, 6), kFrame, {180, 80}, 10);
  using F = QVideoFrameFormat;
  const struct {
    const char* name;
    F::PixelFormat format;
  } cases[] = {
      {"Y8", F::Format_Y8},           {"NV12", F::Format_NV12}, {"NV21", F::Format_NV21},
      {"YUV420P", F::Format_YUV420P}, {"YUYV", F::Format_YUYV}, {"UYVY", F::Format_UYVY},
      {"BGRA", F::Format_BGRA8888},
  };
  for (const auto& c : cases) {
    const QVideoFrame frame = frameOf(picture, c.format);
    ASSERT_TRUE(frame.isValid()) << c.name;
    EXPECT_EQ(QrScannerDecoder::decode(frame), QStringList{QString::fromLatin1(kCard)}) << c.name;
  }
  EXPECT_TRUE(QrScannerDecoder::decode(QVideoFrame()).isEmpty());
}
