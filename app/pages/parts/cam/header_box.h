#pragma once

#include <memory>

#include "app/ui/rounded_clip.h"
#include "app/ui/view_kit.h"

class NetwordImg;
class UserVo;

/// A pilot's avatar box: light grey, corner radius 6, clipping; the pilot's avatar fills it, and
/// without a pilot it stays empty.
class HeaderBox : public RoundedClip {
 public:
  static constexpr QRgb kColor = 0xFFE3E3E3;
  static constexpr double kRadius = 6;

  HeaderBox(const app::ViewKit& kit, QSizeF size, std::shared_ptr<UserVo> user,
            QGraphicsItem* parent = nullptr);

  /// The avatar picture; nullptr without a pilot.
  NetwordImg* avatar() const { return avatar_; }

 private:
  NetwordImg* avatar_ = nullptr;
};
