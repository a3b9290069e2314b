#pragma once

#include <QColor>
#include <QRgb>

// The product's colours. Every picture, clip frame and contact sheet draws from this one table so
// the set reads as one product.
namespace palette {

constexpr QRgb kPurple = 0xFF7100FF;
constexpr QRgb kViolet = 0xFF815CEC;
constexpr QRgb kGrape = 0xFF7D16D4;
constexpr QRgb kPodiumPurple = 0xFF5E05AA;
constexpr QRgb kLavender = 0xFFCEA7FF;

constexpr QRgb kLaneBlue = 0xFF0000FA;
constexpr QRgb kLaneYellow = 0xFFFEA207;
constexpr QRgb kLaneGreen = 0xFF40AB00;

constexpr QRgb kGold = 0xFFFFD400;
constexpr QRgb kSilver = 0xFFC4C4C4;
constexpr QRgb kBronze = 0xFFB58D4E;

constexpr QRgb kBracketPink = 0xFFFF53D3;
constexpr QRgb kBracketYellow = 0xFFFACF04;

// The dark broadcast stage: near-black with a violet cast.
constexpr QRgb kInk = 0xFF06040D;
constexpr QRgb kNight = 0xFF120A26;
constexpr QRgb kDusk = 0xFF22124A;
constexpr QRgb kPanel = 0xFF2C2C2C;

inline QColor color(QRgb rgb, int alpha = 255) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlpha(alpha);
  return c;
}

}  // namespace palette
