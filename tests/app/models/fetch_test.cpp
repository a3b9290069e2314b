#include <gtest/gtest.h>

#include <QUrlQuery>

#include "app/untils/my_consts.h"
#include "service_fixture.h"

using testing_support::participant;
using testing_support::ServiceFixture;

namespace {

QJsonObject scored(const QString& nick, double s1, double s2 = 0) {
  return participant(nick, {{"score1", s1}, {"score2", s2}});
}
QJsonObject topEntry(const QString& nick, int ranking, double score) {
  return participant(nick, {{"ranking", ranking}, {"score", score}});
}

class FetchTest : public ServiceFixture {
 protected:
  struct AllResult {
    std::vector<bool> results;
    int changed = 0;
  };
  // One all-participants fetch answered with `list`.
  AllResult fetchAll(const QJsonArray& list) {
    answerNext("/competitionUserAll", QJsonObject{{"list", list}});
    return fetchAllScripted();
  }
  // One all-participants fetch answered by whatever is scripted.
  AllResult fetchAllScripted() {
    AllResult r;
    DataModel::getCompetitionUserAll(
        42, [&r](bool ok) { r.results.push_back(ok); }, [&r] { ++r.changed; });
    settle();
    return r;
  }
  // One top fetch answered with `list`; returns the UpdateTopUsersDataEvent count it caused.
  int fetchTop(const QJsonArray& list) {
    answerNext("/competitionUserTop", QJsonObject{{"list", list}});
    return fetchTopScripted();
  }
  int fetchTopScripted() {
    auto events = countEvents<UpdateTopUsersDataEvent>();
    bool done = false;
    DataModel::getCompetitionUserTop(42, [&done] { done = true; });
    settle();
    EXPECT_TRUE(done);
    return *events;
  }
  static QStringList nicknames(const DataModel::UserList& list) {
    QStringList out;
    for (const auto& u : list) out << u->nickname;
    return out;
  }
};

const QJsonArray kThree{scored("a", 10, 1), scored("b", 9, 2), scored("c", 8, 3)};

}  // namespace

// Catches a change test that reports the first fetch, misses a change of nickname or either score
// at any position, reports a change of another field, reports more than once, or skips the copy.
TEST_F(FetchTest, AllParticipantsChangeTest) {
  QJsonArray avatarChanged = kThree;
  avatarChanged[1] = participant("b", {{"score1", 9}, {"score2", 2}, {"avatar", "http://x/y.png"}});
  struct Case {
    const char* name;
    QJsonArray second;
    int changed;
  };
  const Case cases[] = {
      {"same", kThree, 0},
      {"score2 of last", QJsonArray{scored("a", 10, 1), scored("b", 9, 2), scored("c", 8, 4)}, 1},
      {"score1 as text",
       QJsonArray{scored("a", 10, 1), participant("b", {{"score1", "9"}, {"score2", 2}}),
                  scored("c", 8, 3)},
       0},
      {"score1 of first", QJsonArray{scored("a", 11, 1), scored("b", 9, 2), scored("c", 8, 3)}, 1},
      {"two swapped", QJsonArray{scored("b", 9, 2), scored("a", 10, 1), scored("c", 8, 3)}, 1},
      {"one more",
       QJsonArray{scored("a", 10, 1), scored("b", 9, 2), scored("c", 8, 3), scored("d", 1)}, 1},
      {"avatar only", avatarChanged, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context().data() = CompetitionData{};  // each case starts from empty lists
    const AllResult first = fetchAll(kThree);
    EXPECT_EQ(first.results, std::vector<bool>{true});
    EXPECT_EQ(first.changed, 0);
    EXPECT_EQ(DataModel::lastAllUserslist(), DataModel::allUserslist());
    const AllResult second = fetchAll(c.second);
    EXPECT_EQ(second.results, std::vector<bool>{true});
    EXPECT_EQ(second.changed, c.changed);
    EXPECT_EQ(DataModel::allUserslist().size(), size_t(c.second.size()));
    // After a reported change the reference is the new list; otherwise it is the old one.
    EXPECT_EQ(DataModel::lastAllUserslist() == DataModel::allUserslist(), c.changed == 1);
    EXPECT_EQ(fetchAll(c.second).changed, 0);
  }
}

// Catches records made out of the service's order, scores not stored, a ranking invented for the
// all-participants list, and the request sent with the wrong competition id.
TEST_F(FetchTest, AllParticipantsRecords) {
  fetchAll(QJsonArray{participant("z", {{"score1", 1.5}, {"score2", "2.25"}}), scored("y", 3)});
  ASSERT_EQ(nicknames(DataModel::allUserslist()), (QStringList{"z", "y"}));
  const auto& z = *DataModel::allUserslist()[0];
  EXPECT_EQ(z.score1, 1.5);
  EXPECT_EQ(z.score2, 2.25);
  EXPECT_EQ(z.ranking, std::nullopt);
  EXPECT_EQ(
      QUrlQuery(QString::fromLatin1(fake->requests().at(0).body)).queryItemValue("competition_id"),
      "42");
}

// Catches a failed or malformed answer that blanks the board or leaves a half-built list: every
// failure keeps both lists as they were (the same records), reports false, and logs why; the
// next good answer with the old data reports no change.
TEST_F(FetchTest, AllParticipantsFailureKeepsTheList) {
  QJsonArray badScore = kThree;
  badScore[1] = participant("b", {{"score1", "abc"}, {"score2", 2}});
  QJsonArray badFlight = kThree;
  badFlight[2] = participant(
      "c", {{"score1", 8}, {"score2", 3}, {"userFlight", QJsonObject{{"flightTime", "x"}}}});
  QJsonArray noNick = kThree;
  noNick[2] = QJsonObject{{"uids", "u"}, {"avatar", "a"}, {"score1", 1}, {"score2", 1}};
  struct Case {
    const char* name;
    Fake::Reply reply;
    const char* logged;
  };
  const Case cases[] = {
      {"no answer", Fake::failure("Connection refused"), "no answer"},
      {"refused", Fake::answer(envelope(QJsonValue::Null, 500, "down")), "code 500"},
      {"malformed json", Fake::answer("{\"code\":200,"), "FormatException"},
      {"score abc", Fake::answer(envelope(QJsonObject{{"list", badScore}})), "Invalid double"},
      {"flight count", Fake::answer(envelope(QJsonObject{{"list", badFlight}})), "Invalid integer"},
      {"no nickname", Fake::answer(envelope(QJsonObject{{"list", noNick}})), "nickname"},
      {"list missing", Fake::answer(envelope(QJsonObject{})), "list"},
      {"data not object", Fake::answer(envelope("x")), "data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context().data() = CompetitionData{};  // each case starts from empty lists
    fetchAll(kThree);
    const DataModel::UserList before = DataModel::allUserslist();
    HttpManager::retryCount() = 21;  // past the repeat limit: the failure stays a single request
    fake->enqueue("/competitionUserAll", c.reply);
    testing::internal::CaptureStdout();
    const AllResult r = fetchAllScripted();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.results, std::vector<bool>{false});
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(DataModel::allUserslist(), before);
    EXPECT_EQ(DataModel::lastAllUserslist(), before);
    EXPECT_NE(out.find(c.logged), std::string::npos) << out;
    const AllResult again = fetchAll(kThree);
    EXPECT_EQ(again.changed, 0);
    EXPECT_EQ(again.results, std::vector<bool>{true});
  }
}

// Catches an empty answer that keeps stale participants, or one reported as success; and a listed
// answer whose every element is skipped ("uids" null) that is reported as a failure instead of an
// emptied list whose change is announced.
TEST_F(FetchTest, AllParticipantsEmptyAnswerEmptiesTheList) {
  fetchAll(kThree);
  const AllResult empty = fetchAll(QJsonArray{});
  EXPECT_EQ(empty.results, std::vector<bool>{false});
  EXPECT_EQ(empty.changed, 0);
  EXPECT_TRUE(DataModel::allUserslist().empty());
  EXPECT_EQ(DataModel::lastAllUserslist().size(), 3u);
  // The reference copy survives an empty answer: the same three again are no change.
  EXPECT_EQ(fetchAll(kThree).changed, 0);
  const AllResult onlySkipped =
      fetchAll(QJsonArray{participant("q", {{"uids", QJsonValue::Null}})});
  EXPECT_EQ(onlySkipped.results, std::vector<bool>{true});
  EXPECT_EQ(onlySkipped.changed, 1);
  EXPECT_TRUE(DataModel::allUserslist().empty());
  EXPECT_TRUE(DataModel::lastAllUserslist().empty());
}

// Catches a top change test that reacts to scores, misses a nickname change, a gained or lost
// participant, or fires on the first fetch or more than once.
TEST_F(FetchTest, TopListChangeTest) {
  const QJsonArray base{topEntry("a", 1, 99), topEntry("b", 2, 80)};
  struct Case {
    const char* name;
    QJsonArray second;
    int events;
  };
  const Case cases[] = {
      {"same", base, 0},
      {"score only", QJsonArray{topEntry("a", 1, 100), topEntry("b", 2, 10)}, 0},
      {"gained one", QJsonArray{topEntry("a", 1, 99), topEntry("b", 2, 80), topEntry("c", 3, 1)},
       1},
      {"lost one", QJsonArray{topEntry("a", 1, 99)}, 1},
      {"swapped", QJsonArray{topEntry("b", 1, 99), topEntry("a", 2, 80)}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context().data() = CompetitionData{};  // each case starts from empty lists
    EXPECT_EQ(fetchTop(base), 0);
    EXPECT_EQ(fetchTop(c.second), c.events);
    EXPECT_EQ(DataModel::topUserslist().size(), size_t(c.second.size()));
    EXPECT_EQ(fetchTop(c.second), 0);
  }
  const auto& first = *DataModel::topUserslist()[0];
  EXPECT_EQ(first.ranking, 1);
  EXPECT_EQ(first.score1, 99);
  EXPECT_EQ(first.score2, std::nullopt);
}

// Catches a failed top fetch that blanks the top board, and an empty answer that keeps it.
TEST_F(FetchTest, TopListFailureKeepsEmptyAnswerEmpties) {
  const QJsonArray base{topEntry("a", 1, 99), topEntry("b", 2, 80)};
  fetchTop(base);
  const DataModel::UserList before = DataModel::topUserslist();
  const Fake::Reply failures[] = {
      Fake::failure("refused"), Fake::answer(envelope(QJsonValue::Null, 401, "bad app")),
      Fake::answer(
          envelope(QJsonObject{{"list", QJsonArray{participant("x", {{"score", "abc"}})}}}))};
  for (const auto& reply : failures) {
    HttpManager::retryCount() = 21;
    fake->enqueue("/competitionUserTop", reply);
    EXPECT_EQ(fetchTopScripted(), 0);
    EXPECT_EQ(DataModel::topUserslist(), before);
  }
  EXPECT_EQ(fetchTop(QJsonArray{}), 0);
  EXPECT_TRUE(DataModel::topUserslist().empty());
  EXPECT_EQ(DataModel::lastTopUserslist(), before);
}

namespace {

class DetailTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    MyConsts::competitionId() = 1;
    MyConsts::isFpvType() = false;
  }
  std::optional<DataModel::DetailResult> fetch(int code) {
    std::optional<DataModel::DetailResult> result;
    DataModel::getCompetitionDetail(code, [&result](DataModel::DetailResult r) { result = r; });
    settle();
    return result;
  }
  static QJsonObject detail(const QJsonObject& extra = {}) {
    QJsonObject d{{"id", 42},
                  {"name", "Spring GP"},
                  {"competition_time_text", "2024-05-01"},
                  {"competition_address", "Arena"},
                  {"type", QJsonObject{{"image", "http://img.test/c.png"}}},
                  {"type1", QJsonObject{{"track_point", "0,0.5,1"}, {"track_path", "M0 0"}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
    return d;
  }
  void answerDetail(const QJsonObject& d) {
    answerNext("/competitionDetail", QJsonObject{{"detail", d}});
  }
};

}  // namespace

// Catches the two-character rule applied to the number instead of its text (-5 is two
// characters, 100 is three).
TEST_F(DetailTest, IdOrCodeByDecimalLength) {
  const std::pair<int, const char*> cases[] = {
      {42, "id"},  {-5, "id"},    {10, "id"},       {99, "id"},    {-9, "id"},
      {7, "code"}, {100, "code"}, {123456, "code"}, {-10, "code"}, {0, "code"}};
  for (const auto& [number, key] : cases) {
    DataModel::getCompetitionDetail(number);
    const QUrlQuery form(QString::fromLatin1(fake->requests().back().body));
    EXPECT_EQ(form.queryItems().size(), 1) << number;
    EXPECT_EQ(form.queryItemValue(key), QString::number(number)) << number;
  }
}

// Catches detail fields not stored, "fpv_type" misread, and the id not taken from the answer.
TEST_F(DetailTest, LoadedDetailSetsSharedState) {
  const std::pair<QJsonObject, bool> cases[] = {{{{"fpv_type", 1}}, true},
                                                {{}, false},
                                                {{{"fpv_type", 0}}, false},
                                                {{{"fpv_type", 2}}, false}};
  for (const auto& [extra, fpv] : cases) {
    MyConsts::isFpvType() = !fpv;
    answerDetail(detail(extra));
    EXPECT_EQ(fetch(123456), DataModel::DetailResult::loaded);
    EXPECT_EQ(MyConsts::isFpvType(), fpv);
  }
  EXPECT_EQ(MyConsts::competitionId(), 42);
  ASSERT_TRUE(DataModel::titleVo());
  EXPECT_EQ(DataModel::titleVo()->name, "Spring GP");
  EXPECT_EQ(DataModel::titleVo()->image, "http://img.test/c.png");
  EXPECT_EQ(DataModel::titleVo()->trackPoints, (std::vector<double>{0, 0.5, 1}));
}

// Catches a malformed detail that stores part of itself: the earlier record, id and type stay.
TEST_F(DetailTest, MalformedDetailChangesNothing) {
  answerDetail(detail({{"fpv_type", 1}}));
  fetch(42);
  const auto before = DataModel::titleVo();
  const QJsonObject bad[] = {
      detail({{"id", 43}, {"type1", QJsonObject{{"track_point", "0,,1"}}}}),
      detail({{"id", "43"}, {"fpv_type", 0}}),
      detail({{"id", 43.5}}),
      detail({{"id", 43}, {"fpv_type", "0"}}),
  };
  for (const auto& d : bad) {
    answerDetail(d);
    testing::internal::CaptureStdout();
    EXPECT_EQ(fetch(43), DataModel::DetailResult::failed);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("getCompetitionDetail error"), std::string::npos) << out;
    EXPECT_EQ(DataModel::titleVo(), before);
    EXPECT_EQ(MyConsts::competitionId(), 42);
    EXPECT_TRUE(MyConsts::isFpvType());
  }
}

// Catches the refused and silent cases mixed up: a refusal drops the record and shows "msg"; no
// answer changes nothing and shows nothing.
TEST_F(DetailTest, RefusedAndNoAnswer) {
  answerDetail(detail());
  fetch(42);
  fake->enqueue("/competitionDetail", Fake::answer(envelope(QJsonValue::Null, 404, "比赛不存在")));
  testing::internal::CaptureStdout();
  EXPECT_EQ(fetch(77777), DataModel::DetailResult::refused);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(DataModel::titleVo(), nullptr);
  EXPECT_NE(out.find("toast=======比赛不存在"), std::string::npos) << out;
  EXPECT_EQ(MyConsts::competitionId(), 42);

  answerDetail(detail());
  fetch(42);
  const auto held = DataModel::titleVo();
  HttpManager::retryCount() = 21;
  fake->enqueue("/competitionDetail", Fake::failure("Connection refused"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(fetch(43), DataModel::DetailResult::failed);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(DataModel::titleVo(), held);
  EXPECT_EQ(out.find("toast="), std::string::npos) << out;
}
