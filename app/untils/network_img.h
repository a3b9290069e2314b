#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <QString>
#include <memory>

#include "app/ui/view_kit.h"
#include "engine/core/handle.h"

class Spinner;
namespace engine {
class ImageLoader;
}

/// A picture from the network in a box: a small light-grey spinner while it loads, the picture
/// once it arrived, the error picture when it could not be loaded. Pictures come through the
/// kit's image loader (memory and disk cache), so boards that rebuild every few seconds show
/// cached pictures at once.
class NetwordImg : public QGraphicsObject {
  Q_OBJECT
 public:
  enum class State { Loading, Loaded, Failed };
  /// How the picture fills the box: cropped to cover it, or whole inside it.
  enum class Fit { Cover, Contain };
  static inline const QString errorPicture = QStringLiteral("assets/images/error_icon_img.png");

  /// A box of `size` design units showing the picture at `url`. Loading starts once the item is
  /// in a scene (at once when `parent` already is).
  NetwordImg(const app::ViewKit& kit, QString url, QSizeF size, QGraphicsItem* parent = nullptr);
  ~NetwordImg() override;

  /// Shows another picture (nothing happens when `url` is the current one).
  void setUrl(const QString& url);
  const QString& url() const { return url_; }
  void setFit(Fit fit);
  void setSize(QSizeF size);
  State state() const { return state_; }
  const QImage& image() const { return image_; }
  bool spinnerShown() const;
  /// The loader the picture comes through.
  const std::shared_ptr<engine::ImageLoader>& loader() const { return loader_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

 private:
  void start();
  void show(State state, const QImage& image);
  void placeSpinner();

  QString url_;
  QSizeF size_;
  Fit fit_ = Fit::Cover;
  State state_ = State::Loading;
  QImage image_;
  Spinner* spinner_ = nullptr;
  std::shared_ptr<engine::ImageLoader> loader_;
  engine::Handle request_;
  bool started_ = false;
};
