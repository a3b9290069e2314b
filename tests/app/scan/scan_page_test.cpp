#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "app/managers/http_manager.h"
#include "app/managers/router_manager.h"
#include "app/models/data_model.h"
#include "app/pages/scan_page.h"
#include "app/state/service_settings.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/my_consts.h"
#include "app/untils/ok_toast.h"
#include "app/untils/toast_factory.h"
#include "engine/testing/fake_http_transport.h"
#include "fake_qr_scanner.h"
#include "support/app_harness.h"
#include "support/service_answers.h"

using engine::FakeHttpTransport;
using scan_test::FakeQrScanner;
using scan_test::ScannerLog;
using testing_support::AppHarness;

namespace {

using testing_support::envelope;

const QString kUserAll = QStringLiteral("/competitionUserAll");
const QString kGetMatch = QStringLiteral("/competitionGetMatch");
const QString kDetail = QStringLiteral("/competitionDetail");

QJsonObject participant(const QString& nickname) {
  return QJsonObject{{"nickname", nickname},
                     {"avatar", "http://img.test/" + nickname + ".png"},
                     {"uids", "u-" + nickname},
                     {"score1", 10},
                     {"score2", 1}};
}

/// The application with the entry page open and the scan page pushed over it; the scan page's
/// scanner is a FakeQrScanner and "/main" a blank page, so arriving there can be seen.
struct ScanApp {
  ScanApp() {
    h = std::make_unique<AppHarness>(routes());
    fake = std::make_shared<FakeHttpTransport>(h->scheduler);
    h->context().setHttpTransport(fake);
    MyConsts::competitionId() = 7;
    h->navigator().pushNamed("/login");
    h->advance(800);
    openScanPage();
  }
  ~ScanApp() {
    h.reset();
    fake.reset();
  }

  std::vector<engine::RouteEntry> routes() {
    std::vector<engine::RouteEntry> table = RouterManager::routes();
    for (auto& route : table) {
      if (route.name == "/scanPage") {
        route.factory = [this](const QVariantList&) -> std::unique_ptr<engine::Page> {
          return std::make_unique<ScanPage>(h->context(), [this] {
            log = std::make_shared<ScannerLog>();
            auto made = std::make_unique<FakeQrScanner>(log);
            scanner = made.get();
            return made;
          });
        };
      } else if (route.name == "/main") {
        route.factory = [this](const QVariantList&) -> std::unique_ptr<engine::Page> {
          return std::make_unique<engine::Page>(h->scheduler);
        };
      }
    }
    return table;
  }

  void openScanPage() {
    EXPECT_TRUE(h->navigator().pushNamed("/scanPage"));
    h->advance(400);
    page_ = page();
    EXPECT_NE(page_, nullptr);
  }
  ScanPage* page() const { return dynamic_cast<ScanPage*>(h->navigator().currentPage()); }
  QString toast() const {
    auto* t = dynamic_cast<OkToast*>(h->app->toasts().current());
    return t ? t->text() : QString();
  }
  ToastFactory* card() const { return dynamic_cast<ToastFactory*>(h->app->dialogs().topContent()); }
  void answerParticipants(const QJsonArray& list) {
    fake->enqueue(kUserAll, FakeHttpTransport::answer(envelope(QJsonObject{{"list", list}})));
  }
  // The competition id the last request to `path` asked for, or empty.
  QString askedId(const QString& path) const {
    for (auto it = fake->requests().rbegin(); it != fake->requests().rend(); ++it) {
      if (it->url.path().endsWith(path))
        return QUrlQuery(QString::fromUtf8(it->body)).queryItemValue("competition_id");
    }
    return {};
  }
  void detect(const QString& text) {
    scanner->detect({text});
    h->advance(0);
  }
  // A card is read and its dialog has finished opening.
  void detectWrongCard(const QString& text) {
    detect(text);
    h->advance(300);
    EXPECT_NE(card(), nullptr);
  }
  void tapCardButton() {
    ToastFactory* c = card();
    ASSERT_NE(c, nullptr);
    h->tap(c->button().mapToScene(c->button().boundingRect().center()));
    h->advance(400);
  }

  std::unique_ptr<AppHarness> h;
  std::shared_ptr<FakeHttpTransport> fake;
  std::shared_ptr<ScannerLog> log;
  FakeQrScanner* scanner = nullptr;
  ScanPage* page_ = nullptr;
};

class ScanPageTest : public ::testing::Test, public ScanApp {};

}  // namespace

// Catches a wrong reading of card texts: the prefix test, the id taken from the 13th character,
// what each outcome shows, and whether the lock stays set afterwards.
TEST(ScanPageCards, ScannedTextsTable) {
  struct Case {
    const char* name;
    QString text;
    int id;          // competition id fetched, or -1 for none
    QString toast;   // toast shown, or empty
    bool wrongCard;  // the wrong-card dialog opens
  };
  const Case cases[] = {
      {"card of competition 42",
       "comp12345678"
       "42",
       42,
       {},
       false},
      {"card with a long id",
       "compABCDEFGH"
       "123456",
       123456,
       {},
       false},
      {"prefix and 8 characters, no number", "comp12345678", -1, ScanPage::kBadCode, false},
      {"prefix only", "comp", -1, ScanPage::kBadCode, false},
      {"id with letters",
       "comp12345678"
       "4a2",
       -1, ScanPage::kBadCode, false},
      {"id past the integer range",
       "comp12345678"
       "99999999999",
       -1, ScanPage::kBadCode, false},
      {"another card", "https://example.test/x", -1, {}, true},
      {"shorter than the prefix", "com", -1, {}, true},
      {"prefix in capitals",
       "COMP12345678"
       "42",
       -1,
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanApp t;
    t.answerParticipants(QJsonArray{participant("a")});
    t.detect(c.text);
    EXPECT_EQ(t.toast(), c.toast);
    EXPECT_EQ(t.card() != nullptr, c.wrongCard);
    if (c.wrongCard) {
      EXPECT_EQ(t.card()->message(), ScanPage::kWrongCard);
      EXPECT_EQ(t.card()->button().label(), ScanPage::kWrongCardButton);
    }
    EXPECT_TRUE(t.page_->scanLocked());
    if (c.id >= 0) {
      EXPECT_EQ(MyConsts::competitionId(), c.id);
      EXPECT_EQ(t.askedId(kGetMatch), QString::number(c.id));
      EXPECT_EQ(t.askedId(kUserAll), QString::number(c.id));
      EXPECT_EQ(t.h->navigator().currentRoute(), "/main");
    } else {
      EXPECT_EQ(MyConsts::competitionId(), 7);
      EXPECT_EQ(t.fake->requests().size(), 0u);
      EXPECT_EQ(t.h->navigator().currentRoute(), "/scanPage");
    }
    // The scan path never asks for the detail.
    EXPECT_EQ(t.fake->countFor(kDetail), 0u);
  }
}

// Catches a lock that lets a second card through: with a fetch running, after a code without a
// number, and after a competition without participants, later codes are not taken.
TEST_F(ScanPageTest, LockHoldsUntilThePageOpensAgain) {
  answerParticipants(QJsonArray{});
  scanner->detect(
      {"comp12345678"
       "42"});
  scanner->detect(
      {"comp12345678"
       "43"});
  h->advance(0);
  EXPECT_EQ(toast(), ScanPage::kNoParticipants);
  EXPECT_EQ(fake->countFor(kUserAll), 1u);
  detect(
      "comp12345678"
      "44");
  EXPECT_EQ(fake->countFor(kUserAll), 1u);
  EXPECT_EQ(MyConsts::competitionId(), 42);
  EXPECT_EQ(h->navigator().currentRoute(), "/scanPage");

  // Opening the page again starts with the lock released.
  h->tap(page_->backButtonRect().center());
  h->advance(400);
  openScanPage();
  EXPECT_FALSE(page_->scanLocked());
  answerParticipants(QJsonArray{participant("a")});
  detect(
      "comp12345678"
      "44");
  EXPECT_EQ(h->navigator().currentRoute(), "/main");
  EXPECT_EQ(MyConsts::competitionId(), 44);
}

// Catches a wrong-card dialog that leaves the page deaf or opens twice: codes read while it is up
// are ignored, and after "知道了" the next code is read.
TEST_F(ScanPageTest, WrongCardDialogReleasesTheLockWhenClosed) {
  detectWrongCard("not a card");
  detect("also not a card");
  EXPECT_EQ(h->app->dialogs().count(), 1u);
  tapCardButton();
  EXPECT_EQ(h->app->dialogs().count(), 0u);
  EXPECT_FALSE(page_->scanLocked());
  answerParticipants(QJsonArray{participant("a")});
  detect(
      "comp12345678"
      "42");
  EXPECT_EQ(h->navigator().currentRoute(), "/main");
}

// Catches a lock stuck for good when the operator closes the card by tapping beside it instead of
// its button.
TEST_F(ScanPageTest, WrongCardClosedByTheBarrierAlsoReleasesTheLock) {
  detectWrongCard("not a card");
  h->tap(QPointF(60, 1000));
  h->advance(400);
  EXPECT_EQ(h->app->dialogs().count(), 0u);
  EXPECT_FALSE(page_->scanLocked());
}

// Catches the barrier release undoing a newer lock: a card read after the button (while the old
// card is still fading out) keeps its lock when the old card finally goes.
TEST_F(ScanPageTest, OldCardGoingAwayKeepsANewerLock) {
  detectWrongCard("not a card");
  ToastFactory* c = card();
  ASSERT_NE(c, nullptr);
  h->tap(c->button().mapToScene(c->button().boundingRect().center()));
  detect("comp12345678");  // read during the card's closing animation
  EXPECT_EQ(toast(), ScanPage::kBadCode);
  h->advance(400);
  EXPECT_TRUE(h->findAll<ToastFactory>().empty());
  EXPECT_TRUE(page_->scanLocked());
}

// Catches a code without text (or an empty detection) blocking the page or raising a message.
TEST_F(ScanPageTest, CodeWithoutTextIsSkipped) {
  detect("");
  scanner->detect({});
  h->advance(0);
  EXPECT_FALSE(page_->scanLocked());
  EXPECT_EQ(toast(), QString());
  EXPECT_EQ(card(), nullptr);
  answerParticipants(QJsonArray{participant("a")});
  detect(
      "comp12345678"
      "42");
  EXPECT_EQ(h->navigator().currentRoute(), "/main");
}

// Catches a spinner that never goes or shows over an error, an error that is not shown, and a
// broken picture left on screen after an error.
TEST_F(ScanPageTest, SpinnerPictureAndErrorFollowTheScanner) {
  EXPECT_EQ(log->starts, 1);
  EXPECT_TRUE(page_->showsSpinner());
  EXPECT_TRUE(page_->showsPicture());
  scanner->run();
  EXPECT_FALSE(page_->showsSpinner());
  EXPECT_TRUE(page_->showsPicture());
  scanner->fail(QrScanner::Error::noCamera);
  EXPECT_FALSE(page_->showsSpinner());
  EXPECT_FALSE(page_->showsPicture());
  EXPECT_EQ(toast(), "noCamera");
}

// Catches taps going to the wrong place: a tap on the picture switches camera (and shows the
// spinner while it starts), a tap on the back button returns to the entry page and releases the
// camera without switching.
TEST_F(ScanPageTest, TapsSwitchCameraOrGoBack) {
  scanner->run();
  h->tap(QPointF(1200, 700));
  EXPECT_EQ(log->switches, 1);
  EXPECT_TRUE(page_->showsSpinner());
  h->tap(QPointF(960, 40));  // on the title: still the picture
  EXPECT_EQ(log->switches, 2);

  auto released = log;
  h->tap(page_->backButtonRect().center());
  h->advance(400);
  EXPECT_EQ(released->switches, 2);
  EXPECT_TRUE(released->released);
  EXPECT_EQ(h->navigator().currentRoute(), "/login");
  EXPECT_EQ(h->navigator().depth(), 1u);
}

// Catches a fetch answer that arrives after the page was left still navigating or toasting.
TEST_F(ScanPageTest, AnswerAfterLeavingThePageDoesNothing) {
  fake->enqueue(kUserAll, FakeHttpTransport::answer(
                              envelope(QJsonObject{{"list", QJsonArray{participant("a")}}}), 200,
                              engine::Millis(2000)));
  detect(
      "comp12345678"
      "42");
  h->tap(page_->backButtonRect().center());
  h->advance(3000);
  EXPECT_EQ(h->navigator().currentRoute(), "/login");
  EXPECT_EQ(toast(), QString());
}

// Catches the route table missing the scan page or building it with another transition.
TEST(ScanPageRoute, RegisteredWithTheStandardFade) {
  testing_support::ensureQtApp();
  testing_support::ContextHarness harness;
  const auto& routes = RouterManager::routes();
  auto it = std::find_if(routes.begin(), routes.end(),
                         [](const engine::RouteEntry& r) { return r.name == "/scanPage"; });
  ASSERT_NE(it, routes.end());
  ASSERT_TRUE(it->factory);
  EXPECT_EQ(it->transition, engine::Transition::Fade);
  EXPECT_NE(dynamic_cast<ScanPage*>(it->factory({}).get()), nullptr);
}

namespace {

/// Saves `image` under the build tree for a person to look at.
void save(const QImage& image, const QString& name) {
  const QString dir = QStringLiteral(ZV_BINARY_DIR) + "/scan_shots";
  QDir().mkpath(dir);
  image.save(dir + "/" + name + ".png");
}

/// Pixels of `rect` in `image` for which `test` holds.
int countPixels(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& test) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
  return n;
}

bool isWhite(QRgb c) {
  return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
}

bool isBlack(QRgb c) {
  return qRed(c) < 10 && qGreen(c) < 10 && qBlue(c) < 10;
}

bool isSpinnerBlue(QRgb c) {
  const QColor s = QColor::fromRgba(ScanPage::kSpinnerColor);
  return std::abs(qRed(c) - s.red()) < 30 && std::abs(qGreen(c) - s.green()) < 30 &&
         std::abs(qBlue(c) - s.blue()) < 30;
}

}  // namespace

// Catches texts that do not paint, overlap each other or leave the top of the screen, a spinner
// that does not show while the camera starts, and a picture that does not fill the screen.
TEST_F(ScanPageTest, SnapshotWhileScanning) {
  const QImage starting = h->grab();
  save(starting, "scan_starting");
  const QRect centre = QRect(QPoint(960 - 24, 540 - 24), QSize(48, 48));
  EXPECT_GT(countPixels(starting, centre, isSpinnerBlue), 20);

  scanner->run();
  h->advance(50);
  const QImage shot = h->grab();
  save(shot, "scan_scanning");
  EXPECT_EQ(countPixels(shot, centre, isSpinnerBlue), 0);
  // The picture covers the screen to its edges.
  for (QRect edge : {QRect(0, 0, 1920, 8), QRect(0, 1072, 1920, 8), QRect(0, 0, 8, 1080),
                     QRect(1912, 0, 8, 1080)})
    EXPECT_EQ(countPixels(shot, edge, isBlack), 0);

  const QRectF title = page_->titleRect();
  const QRectF hint = page_->hintRect();
  EXPECT_NEAR(title.center().x(), 960, 1);
  EXPECT_NEAR(hint.center().x(), 960, 1);
  EXPECT_GE(hint.top(), title.bottom());
  EXPECT_GT(countPixels(shot, title.toAlignedRect(), isWhite), 50);
  EXPECT_GT(countPixels(shot, hint.toAlignedRect(), isWhite), 100);
}

// Catches an error state that still shows a picture or spinner, or a toast that does not paint.
TEST_F(ScanPageTest, SnapshotWithoutACamera) {
  scanner->fail(QrScanner::Error::noCamera);
  h->advance(300);
  const QImage shot = h->grab();
  save(shot, "scan_no_camera");
  EXPECT_GT(countPixels(shot, QRect(100, 700, 400, 300), isBlack), 400 * 300 - 10);
  EXPECT_EQ(countPixels(shot, QRect(936, 516, 48, 48), isSpinnerBlue), 0);
  EXPECT_GT(countPixels(shot, QRect(860, 500, 200, 80), isWhite), 50);  // the toast's text
}

// Catches a scan page that keeps the camera open and decoding while the boards cover it (and
// holds a USB camera the camera page may need), or that does not open it again on top.
TEST_F(ScanPageTest, CameraReleasedWhileCoveredAndReopenedOnTop) {
  const auto first = log;
  ASSERT_EQ(first->starts, 1);
  ASSERT_TRUE(h->navigator().pushNamed("/main"));
  h->advance(800);
  EXPECT_TRUE(first->released);
  EXPECT_FALSE(page_->showsPicture());
  ASSERT_TRUE(h->navigator().pop());
  h->advance(800);
  ASSERT_NE(log, first);
  EXPECT_EQ(log->starts, 1);
  EXPECT_FALSE(log->released);
  scanner->run();
  EXPECT_TRUE(page_->showsPicture());
}
