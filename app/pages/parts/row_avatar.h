#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>

#include "engine/core/handle.h"

class NetwordImg;
class QPainter;

/// The avatar of a board row, drawn by the row itself into its cached picture so that animating
/// the row only moves that picture. While the avatar loads (or when it cannot be loaded) the
/// row's NetwordImg shows the spinner (or the error picture); once the picture is there the row
/// draws it and hides the NetwordImg. Pictures come through the context's image loader, whose
/// cache and shared fetches the NetwordImg uses too.
class RowAvatar {
 public:
  /// `view` is the row's NetwordImg; `onLoaded` runs when the picture arrived (redraw the row).
  RowAvatar(NetwordImg* view, std::function<void()> onLoaded);
  ~RowAvatar();
  RowAvatar(const RowAvatar&) = delete;
  RowAvatar& operator=(const RowAvatar&) = delete;

  /// Shows the avatar at `url`; an empty URL shows nothing.
  void setUrl(const QString& url);
  const QImage& image() const { return image_; }
  /// Draws the picture covering `box`, clipped to a rounded square of `radius`.
  void paint(QPainter& painter, const QRectF& box, double radius) const;

 private:
  NetwordImg* view_;
  std::function<void()> onLoaded_;
  QString url_;
  QImage image_;
  engine::Handle request_;
};
