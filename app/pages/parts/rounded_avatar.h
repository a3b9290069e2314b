#pragma once

#include <QString>

#include "app/ui/rounded_clip.h"
#include "app/ui/view_kit.h"

class NetwordImg;

/// A light-grey rounded square that clips a network picture (an avatar). With no address it
/// stays an empty grey square.
class RoundedAvatar : public RoundedClip {
 public:
  static constexpr QRgb kLightGrey = 0xFFE3E3E3;

  RoundedAvatar(const app::ViewKit& kit, QSizeF size, double radius,
                QGraphicsItem* parent = nullptr);

  /// Shows the picture at `url`; an empty `url` shows nothing in the square.
  void setUrl(const QString& url);
  /// The picture shown, or null while the square is empty.
  NetwordImg* picture() const { return picture_; }

 private:
  app::ViewKit kit_;
  NetwordImg* picture_ = nullptr;
};
