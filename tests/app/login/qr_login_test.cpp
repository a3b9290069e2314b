#include <QFile>

#include "app/pages/parts/login_backdrop.h"
#include "app/pages/user_qrcode_login_page.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/img_toast_factory.h"
#include "app/untils/network_img.h"
#include "app/untils/toast_factory.h"
#include "engine/platform/asset_path.h"
#include "login_fixture.h"

using namespace login_tests;

namespace {

QByteArray qrAnswer(const QString& address, const QString& id) {
  return envelope(QJsonObject{{"qrcode", address}, {"id", id}});
}
QByteArray pollAnswer(const QJsonValue& create, const QJsonValue& token) {
  return envelope(QJsonObject{{"is_create_competition", create}, {"token", token}});
}
const QJsonObject kOpen{{"allowLogin", "1"}};

class QrLoginTest : public LoginFixture {
 protected:
  UserQrcodeLoginPage* page() {
    return dynamic_cast<UserQrcodeLoginPage*>(h.navigator().currentPage());
  }
  /// Starts the application with the given permission configuration.
  void open(const QJsonObject& permission = kOpen) {
    fake->enqueue("/getConfigAll", Fake::answer(configAnswer(permission)));
    h.app->start();
  }
  std::size_t polls() const { return fake->countFor("/queryLoginQrcode"); }
};

}  // namespace

struct PermissionCase {
  const char* name;
  QJsonValue allowLogin;
  bool open;
};

class PermissionTest : public QrLoginTest, public ::testing::WithParamInterface<PermissionCase> {};

// Catches a permission test that accepts "allowLogin" in another form than the text "1" (the
// number 1 counts as refused), or a refusal that still requests a QR code or leaves no card.
TEST_P(PermissionTest, OnlyTheText1OpensTheLogin) {
  QJsonObject config;
  if (!GetParam().allowLogin.isUndefined()) config["allowLogin"] = GetParam().allowLogin;
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/1.png", "7")));
  open(config);
  h.advance(400);
  EXPECT_EQ(fake->countFor("/loginQrcode"), GetParam().open ? 1u : 0u);
  auto* card = topDialog<ToastFactory>();
  if (GetParam().open) {
    EXPECT_EQ(card, nullptr);
    EXPECT_FALSE(page()->showsSpinner());
    return;
  }
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->message(), "请联系凌澜飞屿官方开通权限");
  EXPECT_EQ(card->button().label(), "我知道了");
  h.tap(card->button().mapToScene(card->button().boundingRect().center()));
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  EXPECT_TRUE(page()->showsSpinner());
  EXPECT_EQ(fake->countFor("/loginQrcode"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Login, PermissionTest,
                         ::testing::Values(PermissionCase{"text_1", QJsonValue("1"), true},
                                           PermissionCase{"number_1", QJsonValue(1), false},
                                           PermissionCase{"text_0", QJsonValue("0"), false},
                                           PermissionCase{
                                               "absent", QJsonValue(QJsonValue::Undefined), false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Catches a spinner that leaves before the QR-code address is known (or never leaves), a refused
// QR request that starts polling or is never asked again, and an id not read from its text.
TEST_F(QrLoginTest, SpinnerShowsUntilTheAddressIsKnown) {
  fake->enqueue("/loginQrcode", Fake::answer(envelope(QJsonValue(), 403, "二维码生成失败"), 200,
                                             engine::Millis(0)));
  fake->enqueue("/loginQrcode",
                Fake::answer(qrAnswer("http://qr.test/2.png", "1234"), 200, engine::Millis(2000)));
  open();
  h.advance(10);
  EXPECT_TRUE(page()->showsSpinner());
  EXPECT_EQ(toastText(), "二维码生成失败");
  h.advance(2980);
  EXPECT_EQ(fake->countFor("/loginQrcode"), 1u) << "asked again only after the retry delay";
  h.advance(20);
  EXPECT_EQ(fake->countFor("/loginQrcode"), 2u) << "a refused QR request is asked again";
  h.advance(1970);
  EXPECT_EQ(polls(), 0u) << "a refused QR request must not poll";
  EXPECT_TRUE(page()->showsSpinner());
  EXPECT_FALSE(page()->id().has_value());
  h.advance(40);
  EXPECT_FALSE(page()->showsSpinner());
  EXPECT_EQ(page()->qrcode(), "http://qr.test/2.png");
  ASSERT_NE(page()->qrPicture(), nullptr);
  EXPECT_EQ(page()->qrPicture()->url(), "http://qr.test/2.png");
  EXPECT_EQ(page()->id(), 1234);
  EXPECT_TRUE(page()->isPolling());
}

// Catches a login screen that stays on its spinner for good when the service was not reachable
// as the application started: the permission check is asked again until it gets an answer.
TEST_F(QrLoginTest, ServiceDownAtStartIsAskedAgainUntilItAnswers) {
  fake->enqueue("/getConfigAll", Fake::failure("Connection refused"));
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/3.png", "55")));
  h.app->start();
  h.advance(2000);
  EXPECT_TRUE(page()->showsSpinner());
  EXPECT_EQ(fake->countFor("/loginQrcode"), 0u);
  fake->enqueue("/getConfigAll", Fake::answer(configAnswer(kOpen)));  // the service is up
  h.advance(1500);
  EXPECT_EQ(fake->countFor("/loginQrcode"), 1u);
  EXPECT_FALSE(page()->showsSpinner());
  EXPECT_EQ(page()->id(), 55);
}

// Catches a poll that stops on a confirmation without a token, or that navigates more than once
// or keeps polling after the sign-in.
TEST_F(QrLoginTest, NullTokenKeepsPollingUntilATokenArrives) {
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/3.png", "55")));
  fake->enqueue("/queryLoginQrcode", Fake::answer(envelope(QJsonObject{}, 202, "waiting")));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, QJsonValue::Null)));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, QJsonValue::Null)));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, "tok-55")));
  open();
  h.advance(10);
  h.advance(3000);
  EXPECT_EQ(polls(), 3u);
  EXPECT_EQ(route(), "/userLogin");
  EXPECT_TRUE(page()->isPolling());
  EXPECT_EQ(body("/queryLoginQrcode", 2).queryItemValue("id"), "55");

  h.advance(1000);
  EXPECT_EQ(route(), "/login");
  EXPECT_EQ(h.navigator().depth(), 2u);
  h.advance(5000);
  EXPECT_EQ(polls(), 4u) << "polling must stop after the sign-in";
}

// Catches a refused account that keeps polling, a contact card that can be dismissed without
// bringing a new QR code, or a new QR code that does not restart polling with its own id.
TEST_F(QrLoginTest, RefusedAccountStopsPollingAndClosingBringsANewCode) {
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/a.png", "1")));
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/b.png", "2")));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(0, "tok")));
  open();
  h.advance(1010);
  EXPECT_FALSE(page()->isPolling());
  auto* card = topDialog<ImgToastFactory>();
  ASSERT_NE(card, nullptr);
  h.advance(5000);
  EXPECT_EQ(polls(), 1u);

  h.tap({20, 20});  // the barrier
  h.advance(400);
  ASSERT_EQ(topDialog<ImgToastFactory>(), card);

  h.tap(card->mapToScene(card->closeArea().center()));
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  EXPECT_EQ(page()->qrcode(), "http://qr.test/b.png");
  EXPECT_EQ(page()->id(), 2);
  h.advance(1000);
  EXPECT_TRUE(page()->isPolling());
  EXPECT_EQ(body("/queryLoginQrcode", 1).queryItemValue("id"), "2");
}

// Catches overlapping slow polls acting after the first one ended the attempt: a late refusal
// must not put the contact card over the entry page.
TEST_F(QrLoginTest, LateAnswersAfterTheSignInDoNothing) {
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/c.png", "9")));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, "tok"), 200, engine::Millis(2500)));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(0, "tok"), 200, engine::Millis(2500)));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, "tok"), 200, engine::Millis(2500)));
  open();
  h.advance(10);
  h.advance(3500);  // polls at 1 s, 2 s, 3 s; the first answer arrives at 3.5 s
  EXPECT_EQ(route(), "/login");
  h.advance(2000);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  EXPECT_EQ(h.navigator().depth(), 2u);
}

// Catches an update check that starts before the screen has been open for one second, or never.
TEST_F(QrLoginTest, UpdateCheckStartsOneSecondAfterOpening) {
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/d.png", "3")));
  open();
  auto upgradeChecks = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < fake->countFor("/getConfigAll"); ++i)
      n += body("/getConfigAll", i).queryItemValue("name") == "vantorq_forced_upgrade";
    return n;
  };
  h.advance(999);
  EXPECT_EQ(upgradeChecks(), 0u);
  h.advance(1);
  EXPECT_EQ(upgradeChecks(), 1u);
  h.advance(10000);
  EXPECT_EQ(upgradeChecks(), 1u);
}

// Catches answers that reach a login screen after it was destroyed (a crash or a navigation from
// a dead screen).
TEST_F(QrLoginTest, AnswersAfterTheScreenClosedDoNothing) {
  fake->enqueue("/loginQrcode", Fake::answer(qrAnswer("http://qr.test/e.png", "4")));
  fake->enqueue("/queryLoginQrcode", Fake::answer(pollAnswer(1, "tok"), 200, engine::Millis(500)));
  open();
  h.advance(1100);
  ASSERT_EQ(polls(), 1u);
  h.app.reset();
  h.advance(5000);
  EXPECT_EQ(polls(), 1u);
}

// Catches an ownership notice kept in code apart from "assets/ownership_notice.txt" (two places
// to change), or a screen that draws another text than the setting.
TEST_F(QrLoginTest, OwnershipNoticeComesFromItsAssetThroughTheSetting) {
  QFile file(engine::assetPath("assets/ownership_notice.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll()).trimmed();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(h.context().settings().ownershipNotice, text);

  h.context().settings().ownershipNotice = "Venue copy";
  open();
  const auto backdrops = h.findAll<LoginBackdrop>();
  ASSERT_EQ(backdrops.size(), 1u);
  EXPECT_EQ(backdrops[0]->notice(), "Venue copy");
}
