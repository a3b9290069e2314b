// The camera page's panel as the operator sees it: the type of its labels and the track map inside
// its panel.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cam/cam_fixture.h"
#include "app/models/data_model.h"
#include "app/models/vos/user_title_vo.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/cam_track_new.h"
#include "app/ui/fonts.h"
#include "engine/testing/fake_http_transport.h"
#include "support/app_harness.h"

namespace {

// Catches a family that falls back to a serif face: every family a screen names (the camera
// panel's "HanYi"/"Hanyi" for TIME:, LAP:, the race clock, the lap target and the pilot names
// among them) comes out in the same sans face as the boards' own.
TEST(CameraPanelFonts, EveryFamilyAScreenNamesIsTheBoardsSansFace) {
  testing_support::WithQtApp qt;
  installFontAliases();
  const QString boards = QFontInfo(appFont("HarmonyOS Sans SC", 27)).family();
  ASSERT_FALSE(boards.contains("Serif", Qt::CaseInsensitive)) << boards.toStdString();
  for (const char* family : {"HarmonyOS Sans SC", "AlibabaPuHuiTi Black", "HanYi", "Hanyi"}) {
    for (int weight : {400, 700, 900}) {
      const QString shown = QFontInfo(appFont(family, 27, weight)).family();
      EXPECT_EQ(shown, boards) << family << " " << weight << " is drawn in " << shown.toStdString();
    }
  }
}

/// Competition 42's record as the stand-in serves it (its track path and points).
std::shared_ptr<const UserTitleVo> competition42() {
  QFile file(QStringLiteral(ZV_SOURCE_DIR) + "/standin/fixtures/competition_42.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject type1 =
      QJsonDocument::fromJson(file.readAll()).object()["detail"].toObject()["type1"].toObject();
  auto t = std::make_shared<UserTitleVo>();
  t->name = QStringLiteral("Zelvora Spring Grand Prix");
  t->trackPath = type1["track_path"].toString();
  for (const QString& p : type1["track_point"].toString().split(','))
    t->trackPoints.push_back(p.toDouble());
  return t;
}

// Catches a map drawn taller than the panel that clips it: the track line and a 56 × 56 avatar
// anywhere on it, and the whole map picture, lie inside the panel.
TEST(CameraPanelTrack, TheTrackAndItsAvatarsLieInsideThePanel) {
  testing_support::AppHarness h;
  CamhivePlatform::setInstance(std::make_shared<cam_testing::FakeCamhive>(h.scheduler));
  h.context().setHttpTransport(std::make_shared<engine::FakeHttpTransport>(h.scheduler));
  DataModel::titleVo() = competition42();
  ASSERT_FALSE(DataModel::titleVo()->trackPath.isEmpty());
  for (int i = 0; i < 3; ++i)
    DataModel::allUserslist().push_back(cam_testing::pilot(QString::number(i)));
  h.navigator().pushNamed("/competitionDetailCameraPage", {-1, QVariantList{0, 1, 2}});
  h.advance(1000);
  auto* page = dynamic_cast<CamPage*>(h.navigator().currentPage());
  ASSERT_NE(page, nullptr);
  CamTrackNew* track = page->track();
  ASSERT_NE(track->parentItem(), nullptr);
  const QRectF panel = track->parentItem()->sceneBoundingRect();
  const QRectF map = track->sceneBoundingRect();
  EXPECT_TRUE(panel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(map))
      << "map " << map.top() << ".." << map.bottom() << " in panel " << panel.top() << ".."
      << panel.bottom();
  ASSERT_FALSE(track->scaledPath().isEmpty());
  for (int i = 0; i <= 100; ++i) {
    const QPointF at = track->scaledPath().pointAtPercent(i / 100.0);
    const QRectF avatar = track->mapRectToScene(QRectF(at - QPointF(28, 28), QSizeF(56, 56)));
    EXPECT_TRUE(panel.contains(avatar))
        << "avatar at " << at.x() << "," << at.y() << " is cut: its top " << avatar.top()
        << ", the panel's " << panel.top();
  }
}

}  // namespace
