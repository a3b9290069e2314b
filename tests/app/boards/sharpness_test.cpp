// The boards on a venue screen wider than the design canvas: every board drawn at 3840 × 2160 must
// be as sharp as at 1920 × 1080, not a 1920 picture stretched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <functional>

#include "app/pages/bottomBar/main_page_bottom_bar.h"
#include "app/pages/competition_page01.h"
#include "app/pages/competition_page02.h"
#include "app/pages/competition_page03.h"
#include "app/pages/competition_page04.h"
#include "app/pages/main_page.h"
#include "app/pages/parts/all_user_show_line.h"
#include "app/pages/parts/matchParts/big_top_one.h"
#include "app/pages/parts/matchParts/match_bracket.h"
#include "app/pages/parts/matchParts/match_cell.h"
#include "app/pages/parts/top_user_show_line.h"
#include "app/pages/parts/video_channel.h"
#include "boards_fixture.h"

using boards_test::BoardsHarness;

namespace {

/// What the window shows now, at its own pixels.
QImage renderWindow(BoardsHarness& h) {
  QImage image(h.canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  h.canvas->render(&painter, QRectF(image.rect()), h.canvas->viewport()->rect());
  return image;
}

/// Edge sharpness of `rect` of `image`: the brightness steps between neighbouring pixels,
/// weighted by their own size (sum of squares over sum). An edge spread over twice the pixels
/// (a picture stretched to twice its size) scores about half.
double acutance(const QImage& image, const QRect& rect) {
  const QRect r = rect.intersected(image.rect());
  double squares = 0, sum = 0;
  const auto lum = [&](int x, int y) { return qGray(image.pixel(x, y)); };
  for (int y = r.top(); y < r.bottom(); ++y)
    for (int x = r.left(); x < r.right(); ++x) {
      for (int g : {lum(x + 1, y) - lum(x, y), lum(x, y + 1) - lum(x, y)}) {
        squares += double(g) * g;
        sum += std::abs(g);
      }
    }
  return sum > 0 ? squares / sum : 0;
}

void save(const QImage& image, const QString& name) {
  const QString dir = QStringLiteral(ZV_BINARY_DIR) + "/views_shots";
  QDir().mkpath(dir);
  image.save(dir + "/" + name + ".png");
}

}  // namespace

// Catches a board whose texts, buttons or selector are drawn at design size and stretched: on
// each board a part with text is measured at 1920 × 1080 and again after the window grew to
// 3840 × 2160; it must keep at least 80 % of its edge sharpness (a stretched one keeps about half).
TEST(BoardSharpness, EveryBoardIsAsSharpAt3840AsAt1920) {
  struct Case {
    const char* route;
    const char* part;
    /// The part to measure, in scene coordinates.
    std::function<QRectF(BoardsHarness&)> region;
  };
  const auto firstOf = [](BoardsHarness& h, auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    auto all = h.findAll<T>();
    EXPECT_FALSE(all.empty());
    return all.empty() ? nullptr : all.back();
  };
  const std::vector<Case> cases = {
      {"/main", "row texts",
       [&](BoardsHarness& h) {
         // The row's right part: id and both times, no avatar.
         AllUserShowLine* row = h.findAll<MainPage>().back()->board()->rows()[0];
         const QRectF r = row->sceneBoundingRect();
         return r.adjusted(r.width() * 0.35, 0, 0, 0);
       }},
      {"/main", "bottom bar",
       [&](BoardsHarness& h) {
         return firstOf(h, static_cast<MainPageBottomBar*>(nullptr))->sceneBoundingRect();
       }},
      {"/main", "channel selector",
       [&](BoardsHarness& h) {
         return firstOf(h, static_cast<VideoChannel*>(nullptr))->sceneBoundingRect();
       }},
      {"/topPage", "row texts",
       [&](BoardsHarness& h) {
         TopUserShowLine* row = h.findAll<CompetitionPage02>().back()->rows()[0];
         const QRectF r = row->sceneBoundingRect();
         return r.adjusted(r.width() * 0.35, 0, 0, 0);
       }},
      {"/finalMatch", "group letters and cells",
       [&](BoardsHarness& h) {
         const auto cells = h.findAll<CompetitionPage03>().back()->bracket()->cellsOfColumn(2);
         return cells.front()->sceneBoundingRect().united(cells[3]->sceneBoundingRect());
       }},
      {"/top3Page", "winner's name",
       [&](BoardsHarness& h) {
         // The name and id under the avatar (the podium picture behind them has the
         // resolution of its file).
         BigTopOne* card = h.findAll<CompetitionPage04>().back()->bigCards()[0];
         const QRectF r = card->sceneBoundingRect();
         return r.adjusted(r.width() * 0.15, r.height() * 0.83, -r.width() * 0.15, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.part);
    BoardsHarness h{BoardsHarness::routesWithBlank({"/video", "/video02", "/video03"})};
    DataModel::allUserslist().clear();
    for (int i = 0; i < 27; ++i)
      DataModel::allUserslist().push_back(
          boards_test::user("Pilot" + QString::number(i), 75.5 + i, 61.25 + i));
    DataModel::topUserslist() = DataModel::allUserslist();
    DataModel::finalTopUserslistSSS() = {DataModel::allUserslist().begin(),
                                         DataModel::allUserslist().begin() + 3};
    DataModel::finalTopUserslistSS() = {DataModel::allUserslist().begin() + 3,
                                        DataModel::allUserslist().begin() + 7};
    // The boards keep what they show: their fetches never answer.
    for (const char* path : {"/competitionUserAll", "/competitionUserTop", "/competitionGetMatch"})
      h.fake->setDefault(path, engine::FakeHttpTransport::hang());
    h.open(c.route);
    h.advance(3000);
    h.settlePictures();
    const QRectF region = c.region(h);
    ASSERT_FALSE(region.isEmpty());
    const QImage small = renderWindow(h);
    const double at1920 = acutance(small, h.canvas->mapFromScene(region).boundingRect());

    h.canvas->resize(3840, 2160);
    QCoreApplication::processEvents();
    h.advance(100);
    ASSERT_DOUBLE_EQ(h.canvas->scaleFactor(), 2.0);
    const QImage big = renderWindow(h);
    const QRect bigRegion = h.canvas->mapFromScene(region).boundingRect();
    const double at3840 = acutance(big, bigRegion);
    save(big.copy(bigRegion), QString("sharp_%1_%2").arg(c.route + 1, c.part).replace(' ', '_'));
    EXPECT_GT(at1920, 5) << "the part shows something";
    EXPECT_GE(at3840, 0.8 * at1920) << "1920: " << at1920 << ", 3840: " << at3840;
    std::printf("%s %s: %.1f at 1920, %.1f at 3840\n", c.route, c.part, at1920, at3840);
  }
}
