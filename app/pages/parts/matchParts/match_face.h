#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QImage>
#include <memory>

#include "app/ui/face_picture.h"
#include "app/ui/view_kit.h"
#include "engine/core/handle.h"

class Spinner;
class UserVo;
namespace engine {
class ImageLoader;
}

/// One face of a match cell's turning box. The face paints itself in one go into a picture in
/// device pixels (FacePicture): a turning box then draws that picture under its perspective
/// transform instead of texts and clipped avatars, and the picture is painted again only when
/// what the face shows changes.
///
/// The informative face shows a participant's texts and avatar ("-" and an empty grey square
/// when nobody is shown); the empty face keeps the shapes and leaves both out. The avatar comes
/// through the kit's image loader, with a small spinner while it loads and the error
/// picture when it cannot be loaded.
class MatchFace : public QGraphicsItem {
 public:
  enum class Avatar { None, Loading, Loaded, Failed };
  static constexpr QRgb kLavender = 0xFFCEA7FF;
  static constexpr QRgb kLightGrey = 0xFFE3E3E3;
  static inline const QString kNobody = QStringLiteral("-");

  MatchFace(const app::ViewKit& kit, QSizeF size, bool informative,
            QGraphicsItem* parent = nullptr);
  ~MatchFace() override;

  /// Shows `user` (null: nobody) on the informative face; the empty face ignores it.
  void setUser(std::shared_ptr<const UserVo> user);
  const std::shared_ptr<const UserVo>& user() const { return user_; }
  bool informative() const { return informative_; }
  /// The nickname and ID texts the face shows; empty on the empty face.
  QString nicknameText() const;
  QString idText() const;
  Avatar avatar() const { return avatar_; }
  /// The face's picture as last drawn.
  const FacePicture& picture() const { return picture_; }

  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

  /// `text` in one line inside `box`, cut with an ellipsis when it does not fit.
  static void drawElided(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                         QColor color, Qt::Alignment align);
  /// A rectangle with only its top corners (or only its right corners) rounded.
  static QPainterPath topRounded(const QRectF& r, double radius);
  static QPainterPath rightRounded(const QRectF& r, double radius);

 protected:
  /// Paints everything the face shows, in face coordinates.
  virtual void paintFace(QPainter& p) = 0;
  /// Where the grey avatar square lies (the spinner is centred on it).
  virtual QRectF avatarSquare() const = 0;
  /// The grey square with corner `radius` and, on the informative face, the avatar in it.
  void paintAvatar(QPainter& p, const QRectF& square, double radius) const;
  /// What the face shows changed: its picture is painted again at the next frame.
  void changed();

 private:
  void loadAvatar();
  void showAvatar(Avatar state, const QImage& image);

  QSizeF size_;
  bool informative_;
  std::shared_ptr<const UserVo> user_;
  Avatar avatar_ = Avatar::None;
  QImage image_;
  Spinner* spinner_ = nullptr;
  app::ViewKit kit_;
  engine::Handle request_;
  FacePicture picture_;
};
