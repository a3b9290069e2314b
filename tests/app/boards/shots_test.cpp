// Pictures of the all-participants board and the top board at 1920 × 1080 with every row
// filled, saved under <build>/views_shots/ for a person to look at; the checks read the pixels
// that show the background fitted to the canvas and the avatars clipped to their rounded squares.
#include <gtest/gtest.h>

#include <QDir>

#include "app/pages/competition_page01.h"
#include "app/pages/competition_page02.h"
#include "app/pages/main_page.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/ui/asset_image.h"
#include "app/untils/network_img.h"
#include "boards_fixture.h"

using boards_test::BoardsHarness;

// Named, not anonymous: the test files of a folder are compiled in batches.
namespace board_shots {

void save(const QImage& image, const QString& name) {
  const QString dir = QStringLiteral(ZV_BINARY_DIR) + "/views_shots";
  QDir().mkpath(dir);
  image.save(dir + "/" + name + ".png");
}

bool near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

/// Share of the canvas's leftmost pixel column (left bare by every board) that shows the
/// background picture's own left column, fitted to the canvas width from the top.
double backgroundShare(const QImage& shot, const QString& asset) {
  const QImage& bg = assetImage(asset);
  if (bg.isNull()) return 0;
  const double scale = double(bg.width()) / shot.width();
  int same = 0;
  for (int y = 0; y < shot.height(); ++y) {
    const int by = std::min(bg.height() - 1, int(y * scale));
    same += near(shot.pixel(1, y), bg.pixel(int(1 * scale), by)) ? 1 : 0;
  }
  return double(same) / shot.height();
}

/// The board at `route`, its 27 participants' avatars (red pictures) loaded, saved as `name`.
QImage boardShot(BoardsHarness& h, const QString& route, const QString& name) {
  for (int i = 0; i < 27; ++i)
    DataModel::allUserslist().push_back(
        boards_test::user("Pilot" + QString::number(i), 75.5 + i, 61.25 + i));
  DataModel::topUserslist() = DataModel::allUserslist();
  // The boards keep what they show: their fetches never answer.
  for (const char* path : {"/competitionUserAll", "/competitionUserTop"})
    h.fake->setDefault(path, engine::FakeHttpTransport::hang());
  h.open(route);
  h.advance(3000);
  h.settlePictures();
  h.advance(100);
  const QImage shot = h.grab();
  save(shot, name);
  return shot;
}

// Catches a board whose background is missing, stretched or moved, and a row avatar drawn
// square (unclipped) or not at all: the avatars are red pictures, red at their square's centre
// and not in its rounded corner.
TEST(BoardShots, AllParticipantsBoard) {
  BoardsHarness h{BoardsHarness::routesWithBlank({"/video", "/video02", "/video03"})};
  const QImage shot = boardShot(h, "/main", "board_all");
  EXPECT_GT(backgroundShare(shot, CompetitionPage01::kBackground), 0.9);
  AllUserShowLine* row = h.findAll<MainPage>().back()->board()->rows()[0];
  const QRectF square = row->avatar()->parentItem()->sceneBoundingRect();
  EXPECT_TRUE(near(shot.pixel(square.center().toPoint()), qRgb(255, 0, 0)));
  EXPECT_FALSE(near(shot.pixel((square.topLeft() + QPointF(1, 1)).toPoint()), qRgb(255, 0, 0)));
}

TEST(BoardShots, TopBoard) {
  BoardsHarness h{BoardsHarness::routesWithBlank({"/video", "/video02", "/video03"})};
  const QImage shot = boardShot(h, "/topPage", "board_top");
  EXPECT_GT(backgroundShare(shot, CompetitionPage02::kBackground), 0.9);
}

}  // namespace board_shots
