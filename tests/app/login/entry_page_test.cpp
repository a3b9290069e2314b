#include <QApplication>
#include <QKeyEvent>

#include "app/pages/login_page.h"
#include "app/untils/big_purple_btn.h"
#include "app/untils/toast_factory.h"
#include "login_fixture.h"

using namespace login_tests;

namespace {

QJsonObject detailData(int id, int fpvType = 0) {
  QJsonObject detail{{"id", id},
                     {"name", "Spring Cup"},
                     {"fpv_type", fpvType},
                     {"type1", QJsonObject{{"track_point", "0.1,0.2"}}}};
  return QJsonObject{{"detail", detail}};
}
QJsonObject usersData(int count) {
  QJsonArray list;
  for (int i = 0; i < count; ++i) {
    const QString nick = QStringLiteral("pilot%1").arg(i);
    list.append(QJsonObject{{"nickname", nick},
                            {"avatar", "http://img.test/" + nick + ".png"},
                            {"uids", "u" + nick},
                            {"score1", 10.5},
                            {"score2", 0}});
  }
  return QJsonObject{{"list", list}};
}

class EntryPageTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // The window is active, as on the operator's screen, so the field can hold keyboard focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&h.scene(), &activate);
    h.navigator().pushNamed("/login");
    h.advance(800);
  }
  LoginPage* page() { return dynamic_cast<LoginPage*>(h.navigator().currentPage()); }
  void type(const QString& text) { QTest::keyClicks(h.canvas.get(), text); }
  void enter() { QTest::keyClick(h.canvas.get(), Qt::Key_Return); }
};

}  // namespace

struct TypedCase {
  const char* name;
  const char* text;
  const char* toast;      // expected toast, or "" when the detail is fetched
  const char* paramName;  // detail parameter sent
  const char* paramValue;
};

class TypedCodeTest : public EntryPageTest, public ::testing::WithParamInterface<TypedCase> {};

// Catches wrong input handling: an empty field or a non-number reaching the service, or a code
// sent under the wrong parameter (two characters are the competition's own "id").
TEST_P(TypedCodeTest, EnterChecksTheCodeAndPicksTheParameter) {
  const TypedCase& c = GetParam();
  type(QString::fromUtf8(c.text));
  ASSERT_EQ(page()->loginControl()->text(), QString::fromUtf8(c.text))
      << "typing reaches the field";
  enter();
  h.advance(10);
  if (*c.toast) {
    EXPECT_EQ(toastText(), QString::fromUtf8(c.toast));
    EXPECT_EQ(fake->countFor("/competitionDetail"), 0u);
    return;
  }
  ASSERT_EQ(fake->countFor("/competitionDetail"), 1u);
  const QUrlQuery sent = body("/competitionDetail");
  EXPECT_EQ(sent.queryItems().size(), 1);
  EXPECT_EQ(sent.queryItemValue(c.paramName), c.paramValue);
}

INSTANTIATE_TEST_SUITE_P(Entry, TypedCodeTest,
                         ::testing::Values(TypedCase{"empty", "", "请输入GP ID", "", ""},
                                           TypedCase{"letters", "12a4", "比赛编码格式不正确", "",
                                                     ""},
                                           TypedCase{"two_digits", "42", "", "id", "42"},
                                           TypedCase{"six_digits", "123456", "", "code", "123456"},
                                           TypedCase{"one_digit", "7", "", "code", "7"},
                                           TypedCase{"negative_one_digit", "-5", "", "id", "-5"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Catches the entry steps running on the key's release or its auto-repeat as well as its press:
// every code would be fetched twice and a refusal toast shown twice.
TEST_F(EntryPageTest, OneEnterPressRunsTheStepsOnce) {
  QTest::keyPress(h.canvas.get(), Qt::Key_Return);
  OkToast* first = dynamic_cast<OkToast*>(h.app->toasts().current());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "请输入GP ID");
  QTest::keyRelease(h.canvas.get(), Qt::Key_Return);
  EXPECT_EQ(h.app->toasts().current(), first) << "the release showed the toast again";

  type("42");
  QTest::keyPress(h.canvas.get(), Qt::Key_Return);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", /*autorep=*/true);
  QApplication::sendEvent(h.canvas.get(), &repeat);
  QTest::keyRelease(h.canvas.get(), Qt::Key_Return);
  h.advance(10);
  EXPECT_EQ(fake->countFor("/competitionDetail"), 1u);
}

// Catches a broken chain from the typed code to the boards: the detail's id must drive the match
// and participant fetches, and participants must open "/main".
TEST_F(EntryPageTest, TypedCodeFetchesTheCompetitionAndOpensTheBoards) {
  fake->enqueue("/competitionDetail", Fake::answer(envelope(detailData(42, 1))));
  fake->enqueue("/competitionUserAll", Fake::answer(envelope(usersData(3))));
  type("42");
  enter();
  h.advance(10);
  EXPECT_EQ(MyConsts::competitionId(), 42);
  EXPECT_TRUE(MyConsts::isFpvType());
  ASSERT_EQ(fake->countFor("/competitionGetMatch"), 1u);
  EXPECT_EQ(body("/competitionGetMatch").queryItemValue("competition_id"), "42");
  EXPECT_EQ(body("/competitionUserAll").queryItemValue("competition_id"), "42");
  h.advance(10);
  EXPECT_EQ(route(), "/main");
  EXPECT_EQ(DataModel::allUserslist().size(), 3u);
}

// Catches a refused detail that stops the steps (they go on with the competition open before) and
// an empty competition that still opens the boards.
TEST_F(EntryPageTest, RefusedDetailGoesOnWithThePreviousCompetition) {
  MyConsts::competitionId() = 7;
  fake->enqueue("/competitionDetail", Fake::answer(envelope(QJsonValue(), 404, "比赛不存在")));
  fake->enqueue("/competitionUserAll", Fake::answer(envelope(usersData(0))));
  type("99");
  enter();
  h.advance(5);
  EXPECT_EQ(DataModel::titleVo(), nullptr);
  EXPECT_EQ(body("/competitionUserAll").queryItemValue("competition_id"), "7");
  EXPECT_EQ(body("/competitionGetMatch").queryItemValue("competition_id"), "7");
  h.advance(5);
  EXPECT_EQ(toastText(), "目前还没有人加入比赛，请稍后再试");
  EXPECT_EQ(route(), "/login");
}

// Catches steps that go on after a detail fetch that got no answer or unreadable detail data.
TEST_F(EntryPageTest, FailedDetailEndsTheSteps) {
  fake->enqueue("/competitionDetail", Fake::failure("connection refused"));
  type("55");
  enter();
  h.advance(10);  // the client's own repeat takes the default answer
  fake->enqueue("/competitionDetail",
                Fake::answer(envelope(QJsonObject{{"detail", QJsonObject{{"id", 5}}}})));
  enter();
  h.advance(10);
  EXPECT_EQ(fake->countFor("/competitionUserAll"), 0u);
  EXPECT_EQ(fake->countFor("/competitionGetMatch"), 0u);
  EXPECT_EQ(route(), "/login");
}

// Catches a scan button that is not where it is drawn or opens the wrong screen; the field keeps
// its text for the way back.
TEST_F(EntryPageTest, ScanButtonOpensTheScanPage) {
  type("12");
  const QRectF button = page()->scanButtonRect();
  EXPECT_EQ(button, QRectF(80, 80, 80, 80));
  h.tap(button.center());
  EXPECT_EQ(route(), "/scanPage");
  h.advance(500);
  h.navigator().pop();
  h.advance(500);
  ASSERT_EQ(route(), "/login");
  EXPECT_EQ(page()->loginControl()->text(), "12");
  type("3");
  EXPECT_EQ(page()->loginControl()->text(), "123") << "back on the page, typing reaches the field";
}

// Catches a field that never gets the keyboard when the page opened while the window was not
// active (the operator would have to click into it first).
TEST_F(LoginFixture, FieldTakesTheKeyboardWhenTheWindowActivates) {
  h.navigator().pushNamed("/login");
  h.advance(800);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&h.scene(), &activate);
  QTest::keyClicks(h.canvas.get(), "42");
  auto* page = dynamic_cast<LoginPage*>(h.navigator().currentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->loginControl()->text(), "42");
}

// Catches keys reaching the entry page under an open dialog (with the forced-update dialog open,
// "42" and Enter fetched the competition and opened the boards), Esc closing a dialog that may not
// be dismissed, and the code field left without the keyboard once the dialog closed by a tap on
// its button (typing then went nowhere until the field was clicked).
TEST_F(EntryPageTest, KeysGoToTheDialogAndFocusReturnsWhenItCloses) {
  MyConsts::showDialog(new ToastFactory(h.scheduler, "请稍候", "知道了", {}), false);
  h.advance(400);
  type("42");
  enter();
  QTest::keyClick(h.canvas.get(), Qt::Key_Escape);
  h.advance(1000);
  EXPECT_EQ(page()->loginControl()->text(), "");
  EXPECT_EQ(fake->countFor("/competitionDetail"), 0u);
  EXPECT_EQ(h.app->dialogs().count(), 1u) << "Esc does not close a dialog that is not dismissible";

  auto* card = dynamic_cast<ToastFactory*>(h.app->dialogs().topContent());
  ASSERT_NE(card, nullptr);
  h.tap(card->button().mapToScene(card->button().boundingRect().center()));
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  type("42");
  EXPECT_EQ(page()->loginControl()->text(), "42");

  // A dismissible dialog closes on Esc, and the field has the keyboard again.
  MyConsts::showDialog(new ToastFactory(h.scheduler, "请稍候", "知道了", {}));
  h.advance(400);
  type("7");
  QTest::keyClick(h.canvas.get(), Qt::Key_Escape);
  h.advance(400);
  EXPECT_EQ(h.app->dialogs().count(), 0u);
  type("1");
  EXPECT_EQ(page()->loginControl()->text(), "421");
}
