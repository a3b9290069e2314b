#pragma once

#include <QVariantList>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/navigation/page.h"

namespace app {
class AppContext;
}  // namespace app

class FittedBackground;
class BigUserRect;
class TapArea;
class UserVo;

/// The detail page ("/CompetitionDetailPage") of one group, or of a set picked on the
/// all-participants board: one large card per member, side by side. It fetches the match data
/// every 5 s (a tap on the background or the cards restarts the period) and leads back to the
/// boards through "/video03" with its back button.
class CompetitionDetailPage : public engine::Page {
  Q_OBJECT
 public:
  using Participants = std::vector<std::shared_ptr<UserVo>>;
  static constexpr engine::Millis kRefreshPeriod{5000};
  static constexpr double kRowWidth = 1330;
  static constexpr double kRowHeight = 760;
  static inline const QString kBackground = QStringLiteral("assets/images/bg4.png");
  static inline const QString kBackPicture = QStringLiteral("assets/images/btn_返回.png");

  CompetitionDetailPage(app::AppContext& context, int groupCode, std::vector<int> members);
  ~CompetitionDetailPage() override;
  /// The page of the route arguments [group code, member list]; a missing or unreadable code is
  /// taken as -1 and a missing list as empty.
  static std::unique_ptr<CompetitionDetailPage> fromArguments(app::AppContext& context,
                                                              const QVariantList& arguments);

  /// The participants of `members` under `groupCode`, one entry per member (null: an empty
  /// card). Code -1: positions in the all-participants list, each in its own place. Codes 0 … 6:
  /// the first record of the stage list with that ranking; members that match nobody leave their
  /// empty cards at the end. Any other code: empty cards.
  static Participants buildParticipants(int groupCode, const std::vector<int>& members);

  int groupCode() const { return groupCode_; }
  const std::vector<int>& members() const { return members_; }
  const Participants& participants() const { return participants_; }
  const std::vector<BigUserRect*>& cards() const { return cards_; }
  bool refreshing() const { return timerData_.active(); }
  /// Where the row of cards lies, and the back button.
  QRectF rowRect() const;
  QRectF backButtonRect() const;

  /// One tick of the refresh timer: the cards fade out, the data are fetched, the cards take
  /// their new participants.
  void onTimerTick();
  /// A tap on the background or the cards: the cards fade out and in, the 5 s period restarts.
  void onTap();
  /// The back button: the refresh stops and the way leads back to the boards.
  void onBack();

 protected:
  void onOpen() override;
  void onClose() override;
  void onLayout(QSizeF viewSize) override;

 private:
  void startTimer();
  void rebuild();
  void placeCards();

  int groupCode_;
  std::vector<int> members_;
  Participants participants_;
  FittedBackground* background_;
  TapArea* backgroundTap_;
  TapArea* rowTap_;
  TapArea* backButton_;
  QGraphicsItem* swiper_;
  QGraphicsObject* videoChannel_;
  std::vector<BigUserRect*> cards_;
  engine::Handle timerData_;
};
