#include <gtest/gtest.h>

#include "service_fixture.h"

using testing_support::participant;
using testing_support::ServiceFixture;

namespace {

QJsonObject inStage(const QString& nick, const QString& contest) {
  return participant(nick, {{"contest", contest}});
}
QJsonObject auditioned(const QString& nick, int ranking) {
  return participant(nick, {{"ranking", ranking}, {"score1", 5}});
}

class MatchTest : public ServiceFixture {
 protected:
  // One match fetch answered with `data`; returns the UpdateMatchUsersDataEvent count.
  int fetch(const QJsonObject& data) {
    answerNext("/competitionGetMatch", data);
    return fetchScripted();
  }
  int fetchScripted() {
    auto events = countEvents<UpdateMatchUsersDataEvent>();
    bool done = false;
    DataModel::getCompetitionGetMatch(42, [&done] { done = true; });
    settle();
    EXPECT_TRUE(done);
    return *events;
  }
  // The holder of member number `n` in `list` (the views' lookup by slot), or null.
  static std::shared_ptr<UserVo> holder(const DataModel::UserList& list, int n) {
    for (const auto& u : list)
      if (u->ranking == n) return u;
    return nullptr;
  }
  static QStringList nicknames(const DataModel::UserList& list) {
    QStringList out;
    for (const auto& u : list) out << u->nickname;
    return out;
  }
  static std::vector<const DataModel::UserList*> allLists() {
    return {&DataModel::finalTopUserslist(),   &DataModel::finalTopUserslistSSS(),
            &DataModel::finalTopUserslistSS(), &DataModel::finalTopUserslistS(),
            &DataModel::finalTopUserslistA(),  &DataModel::finalTopUserslistB(),
            &DataModel::finalTopUserslistC()};
  }
};

}  // namespace

// Catches stage lists left unsorted, slots cut with the wrong number of letters, and scores kept
// on stage records; a group of the S table then names the right holders.
TEST_F(MatchTest, StagesSortedBySlot) {
  fetch({{"s", QJsonArray{inStage("d", "s4"), inStage("a", "s1"), inStage("c", "s3"),
                          inStage("b", "s2")}},
         {"sss", QJsonArray{inStage("w", "sss2"), inStage("v", "sss1")}},
         {"ss", QJsonArray{inStage("x", "ss3"), inStage("y", "ss12")}},
         {"c", QJsonArray{inStage("c7", "c7"), inStage("c10", "C10")}}});
  EXPECT_EQ(nicknames(DataModel::finalTopUserslistS()), (QStringList{"a", "b", "c", "d"}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DataModel::finalTopUserslistS()[size_t(i)]->ranking, i + 1);
  const auto& group = DataModel::topUsersGroupsS[0];
  EXPECT_EQ(holder(DataModel::finalTopUserslistS(), group[0])->nickname, "a");
  EXPECT_EQ(holder(DataModel::finalTopUserslistS(), group[1])->nickname, "c");
  EXPECT_EQ(nicknames(DataModel::finalTopUserslistSSS()), (QStringList{"v", "w"}));
  EXPECT_EQ(DataModel::finalTopUserslistSS()[1]->ranking, 12);
  EXPECT_EQ(DataModel::finalTopUserslistC()[1]->ranking, 10);
  for (const auto& u : DataModel::finalTopUserslistS()) EXPECT_FALSE(u->score1 || u->score2);
}

// Catches a member number resolved to the wrong holder, or to someone when nobody holds it.
TEST_F(MatchTest, GroupMembersWithoutHolder) {
  QJsonArray a;
  for (int slot : {5, 3, 1, 4, 2})
    a.append(inStage(QString("p%1").arg(slot), QString("a%1").arg(slot)));
  fetch({{"a", a}});
  const auto& groups = DataModel::topUsersGroupsA;
  EXPECT_EQ(holder(DataModel::finalTopUserslistA(), groups[3][0])->nickname, "p4");
  EXPECT_EQ(holder(DataModel::finalTopUserslistA(), groups[3][1])->nickname, "p5");
  EXPECT_EQ(holder(DataModel::finalTopUserslistA(), groups[0][0])->nickname, "p3");
  EXPECT_EQ(holder(DataModel::finalTopUserslistA(), groups[0][1]), nullptr);
}

// Catches the first stage sorted or keyed wrongly, and skipped elements made into records.
TEST_F(MatchTest, FirstStageKeepsServiceOrder) {
  fetch({{"audition", QJsonArray{auditioned("x", 3), auditioned("y", 1),
                                 participant("skip", {{"ranking", 2}, {"uids", QJsonValue::Null}}),
                                 auditioned("z", 27)}}});
  EXPECT_EQ(nicknames(DataModel::finalTopUserslist()), (QStringList{"x", "y", "z"}));
  EXPECT_EQ(DataModel::finalTopUserslist()[2]->ranking, 27);
  EXPECT_EQ(DataModel::finalTopUserslist()[0]->score1, std::nullopt);
}

// Catches the length-only change test done wrongly: first non-empty stages fire one event each,
// a moved participant with the same count fires nothing, a grown stage fires once.
TEST_F(MatchTest, EventsPerStageWhoseLengthChanged) {
  const QJsonObject first{{"a", QJsonArray{inStage("p", "a1"), inStage("q", "a2")}},
                          {"b", QJsonArray{inStage("r", "b1")}},
                          {"s", QJsonArray{}}};
  EXPECT_EQ(fetch(first), 2);
  EXPECT_EQ(DataModel::lastFinalTopUserslistA(), DataModel::finalTopUserslistA());
  EXPECT_EQ(fetch(first), 0);

  const QJsonObject fourS{{"s", QJsonArray{inStage("a", "s1"), inStage("b", "s2"),
                                           inStage("c", "s3"), inStage("d", "s4")}}};
  // "a" and "b" emptied (2 events), "s" filled (1 event).
  EXPECT_EQ(fetch(fourS), 3);
  const QJsonObject moved{{"s", QJsonArray{inStage("a", "s3"), inStage("b", "s2"),
                                           inStage("c", "s1"), inStage("d", "s4")}}};
  EXPECT_EQ(fetch(moved), 0);
  EXPECT_EQ(nicknames(DataModel::finalTopUserslistS()), (QStringList{"c", "b", "a", "d"}));
  // The reference copy stays at the list as of the last length change.
  EXPECT_EQ(nicknames(DataModel::lastFinalTopUserslistS()), (QStringList{"a", "b", "c", "d"}));

  QJsonObject grown = moved;
  QJsonArray s = grown["s"].toArray();
  s.append(inStage("e", "s5"));
  grown["s"] = s;
  EXPECT_EQ(fetch(grown), 1);
}

// Catches a failed or malformed match answer that rebuilds some lists: a missing "contest", a
// "contest" without a number, a first-stage element without integer "ranking", no answer or a
// refusal leave all seven lists as they were and fire nothing.
TEST_F(MatchTest, FailureKeepsEveryList) {
  const QJsonObject good{{"audition", QJsonArray{auditioned("x", 1)}},
                         {"sss", QJsonArray{inStage("v", "sss1")}},
                         {"b", QJsonArray{inStage("r", "b1")}},
                         {"c", QJsonArray{inStage("k", "c1")}}};
  fetch(good);
  std::vector<DataModel::UserList> before;
  for (const auto* list : allLists()) before.push_back(*list);

  QJsonObject noContest = good;
  noContest["b"] = QJsonArray{inStage("r", "b1"), participant("m")};
  QJsonObject wordContest = good;
  wordContest["c"] = QJsonArray{inStage("k", "c1"), inStage("m", "cx")};
  QJsonObject lettersOnly = good;
  lettersOnly["sss"] = QJsonArray{inStage("v", "sss")};
  QJsonObject badRanking = good;
  badRanking["audition"] = QJsonArray{participant("x", {{"ranking", "1"}})};
  QJsonObject badNick = good;
  badNick["c"] = QJsonArray{QJsonObject{{"uids", 1}, {"contest", "c2"}, {"avatar", "a"}}};
  const std::pair<const char*, Fake::Reply> cases[] = {
      {"missing contest", Fake::answer(envelope(noContest))},
      {"contest without number", Fake::answer(envelope(wordContest))},
      {"stage letters only", Fake::answer(envelope(lettersOnly))},
      {"ranking as text", Fake::answer(envelope(badRanking))},
      {"no nickname", Fake::answer(envelope(badNick))},
      {"no answer", Fake::failure("Connection refused")},
      {"refused", Fake::answer(envelope(QJsonValue::Null, 500, "busy"))},
      {"stage not a list", Fake::answer(envelope(QJsonObject{{"a", "x"}}))},
  };
  for (const auto& [name, reply] : cases) {
    SCOPED_TRACE(name);
    HttpManager::retryCount() = 21;
    fake->enqueue("/competitionGetMatch", reply);
    EXPECT_EQ(fetchScripted(), 0);
    const auto lists = allLists();
    for (size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(*lists[i], before[i]) << i;
  }
}
