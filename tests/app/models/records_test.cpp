#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <set>

#include "app/json/format_error.h"
#include "app/json/json_fields.h"
#include "app/models/data_model.h"
#include "app/models/user_list_parser.h"
#include "app/state/service_settings.h"
#include "service_fixture.h"

using testing_support::participant;

namespace {
std::shared_ptr<UserVo> allUsersRecord(const QJsonObject& o) {
  auto list = UserListParser::allUsers(QJsonArray{o});
  return list.empty() ? nullptr : list[0];
}
}  // namespace

// Catches a wrong or reordered gate table and unknown markers that yield a gate.
TEST(ArucoTable, LooksUpMarkersInOrder) {
  const std::pair<int, const char*> table[] = {{67, "1"}, {21, "2"}, {20, "3"}, {57, "4"},
                                               {51, "5"}, {73, "6"}, {5, "7"},  {36, "8"},
                                               {43, "9"}, {3, "10"}};
  ASSERT_EQ(DataModel::arucoVos.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(DataModel::arucoVos[i]->id, table[i].first);
    EXPECT_EQ(DataModel::arucoVos[i]->gate, table[i].second);
    EXPECT_EQ(DataModel::getArucoVoById(table[i].first), DataModel::arucoVos[i]);
  }
  for (int unknown : {0, 99, -1, 4}) EXPECT_EQ(DataModel::getArucoVoById(unknown), nullptr);
}

/// A fresh application context: records read the service settings from it.
class UserRecord : public ::testing::Test {
 protected:
  testing_support::ContextHarness harness;
  // A record as the service's lists make it: with the settings' default picture.
  std::shared_ptr<UserVo> fromJson(const QJsonObject& json) {
    return UserVo::fromJson(json, harness.context.settings().defaultPictureUrl());
  }
};
using TitleRecord = UserRecord;

// Catches participants without "uids" turned into records, and "uids" stored other than as text.
TEST_F(UserRecord, UidsDecideWhetherARecordIsMade) {
  QJsonObject noUids = participant("a");
  noUids.remove("uids");
  const QJsonArray list{
      participant("a", {{"uids", QJsonValue::Null}, {"score1", 1}, {"score2", 2}}), noUids,
      participant("b", {{"uids", 123456}, {"score1", 1}, {"score2", 2}})};
  const auto users = UserListParser::allUsers(list);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]->nickname, "b");
  EXPECT_EQ(users[0]->uids, "123456");
}

// Catches scores read differently from text and from number, and texts that are no number
// accepted (a score "abc", null, absent or empty must stop the fetch with "Invalid double").
TEST_F(UserRecord, ScoresReadFromTextOrNumber) {
  const std::pair<QJsonValue, double> same[] = {{QJsonValue(95.5), 95.5},
                                                {QJsonValue("95.5"), 95.5},
                                                {QJsonValue(" 7 "), 7},
                                                {QJsonValue(0), 0},
                                                {QJsonValue("-3e2"), -300}};
  for (const auto& [v, expected] : same) {
    auto vo = allUsersRecord(participant("p", {{"score1", v}, {"score2", v}}));
    ASSERT_TRUE(vo);
    EXPECT_EQ(vo->score1, expected);
    EXPECT_EQ(vo->score2, expected);
  }
  for (const QJsonValue& bad : {QJsonValue("abc"), QJsonValue(QJsonValue::Null), QJsonValue(""),
                                QJsonValue(true), QJsonValue("nan")}) {
    try {
      allUsersRecord(participant("p", {{"score1", 1}, {"score2", bad}}));
      ADD_FAILURE() << "accepted " << JsonFields::textOf(bad).toStdString();
    } catch (const FormatError& e) {
      EXPECT_TRUE(e.text().startsWith("Invalid double")) << e.what();
    }
  }
  QJsonObject missing = participant("p", {{"score1", 1}});
  EXPECT_THROW(allUsersRecord(missing), FormatError);
}

// Catches the picture rule mixed up: no current entry → the default picture setting; an entry
// without picture → empty text.
TEST_F(UserRecord, PictureOfTheCurrentEntry) {
  harness.context.settings().defaultPicture = "http://img.test/default.png";
  const std::pair<QJsonObject, QString> cases[] = {
      {{}, "http://img.test/default.png"},
      {{{"entryCompetitionCurrent", QJsonValue::Null}}, "http://img.test/default.png"},
      {{{"entryCompetitionCurrent", QJsonObject{}}}, ""},
      {{{"entryCompetitionCurrent", QJsonObject{{"pic", QJsonValue::Null}}}}, ""},
      {{{"entryCompetitionCurrent", QJsonObject{{"pic", "http://img.test/e.png"}}}},
       "http://img.test/e.png"}};
  for (const auto& [extra, expected] : cases)
    EXPECT_EQ(fromJson(participant("p", extra))->pic, expected);
}

// Catches a default picture that stays on the default host when the service moves.
TEST_F(UserRecord, DefaultPictureFollowsTheService) {
  auto& settings = harness.context.settings();
  EXPECT_EQ(fromJson(participant("p"))->pic, "http://127.0.0.1:18642/images/default.png");
  settings.baseUrl = "https://gp.example.org:8443/svc/api.php";
  EXPECT_EQ(fromJson(participant("p"))->pic, "https://gp.example.org:8443/images/default.png");
}

// Catches flight counts not parsed from their text form, defaults other than 0, and bad counts
// accepted.
TEST_F(UserRecord, FlightCounts) {
  auto none = fromJson(participant("p"));
  EXPECT_EQ(none->flightTime, 0);
  EXPECT_EQ(none->flightCount, 0);
  EXPECT_EQ(none->blowCount, 0);
  auto some = fromJson(participant(
      "p", {{"userFlight",
             QJsonObject{{"flightTime", "360"}, {"flightCount", 12}, {"blowCount", "0"}}}}));
  EXPECT_EQ(some->flightTime, 360);
  EXPECT_EQ(some->flightCount, 12);
  EXPECT_EQ(some->blowCount, 0);
  for (const QJsonValue& bad :
       {QJsonValue("1.5"), QJsonValue(2.5), QJsonValue("x"), QJsonValue(QJsonValue::Null)}) {
    EXPECT_THROW(
        fromJson(participant(
            "p", {{"userFlight",
                   QJsonObject{{"flightTime", bad}, {"flightCount", 1}, {"blowCount", 1}}}})),
        FormatError);
  }
}

// Catches contests shifted or dropped, "is_jin" misread, and records made without the required
// nickname or avatar text.
TEST_F(UserRecord, SharedFields) {
  auto vo = fromJson(participant(
      "陈飞 Pilot",
      {{"contest1", "c7"}, {"contest3", "ss3"}, {"contest6", QJsonValue::Null}, {"is_jin", true}}));
  EXPECT_EQ(vo->nickname, "陈飞 Pilot");
  EXPECT_EQ(vo->headerUrl, "http://img.test/陈飞 Pilot.png");
  EXPECT_EQ(vo->contests[0], "c7");
  EXPECT_EQ(vo->contests[1], std::nullopt);
  EXPECT_EQ(vo->contests[2], "ss3");
  EXPECT_EQ(vo->contests[5], std::nullopt);
  EXPECT_EQ(vo->isJin, true);
  EXPECT_EQ(fromJson(participant("p"))->isJin, std::nullopt);
  EXPECT_FALSE(vo->ranking || vo->score1 || vo->score2);
  EXPECT_EQ(vo->lapNum, 0);
  EXPECT_EQ(vo->raceTime, 0);

  for (const char* key : {"nickname", "avatar"}) {
    QJsonObject o = participant("p");
    o.remove(key);
    EXPECT_THROW(fromJson(o), FormatError) << key;
    o[key] = 5;
    EXPECT_THROW(fromJson(o), FormatError) << key;
  }
}

// Catches track points misparsed, absent text fields not defaulted, and malformed point texts
// accepted.
TEST_F(TitleRecord, DetailFields) {
  const QJsonObject detail{{"name", "Night Cup"},
                           {"competition_address", "Hall 3"},
                           {"type1", QJsonObject{{"track_point", "0,0.154,0.286, 1"},
                                                 {"track_path", "M0 0 L10 10"},
                                                 {"track_image", "http://img.test/track.png"}}}};
  auto vo = UserTitleVo::fromJson(detail);
  EXPECT_EQ(vo->name, "Night Cup");
  EXPECT_EQ(vo->competitionTimeText, "");
  EXPECT_EQ(vo->competitionAddress, "Hall 3");
  EXPECT_EQ(vo->image, "");
  EXPECT_EQ(vo->trackPath, "M0 0 L10 10");
  EXPECT_EQ(vo->trackImage, "http://img.test/track.png");
  EXPECT_EQ(vo->trackPoints, (std::vector<double>{0, 0.154, 0.286, 1}));

  for (const QJsonValue& bad : {QJsonValue("0,,1"), QJsonValue("0,1,"), QJsonValue("a"),
                                QJsonValue(""), QJsonValue(0.5), QJsonValue(QJsonValue::Null)}) {
    QJsonObject d = detail;
    d["type1"] = QJsonObject{{"track_point", bad}};
    EXPECT_THROW(UserTitleVo::fromJson(d), FormatError) << JsonFields::textOf(bad).toStdString();
  }
  EXPECT_THROW(UserTitleVo::fromJson(QJsonObject{{"name", "x"}}), FormatError);
}

// Catches a typo in the group tables: each stage's member numbers must name every slot exactly
// once, in heats of the stage's size.
TEST(GroupTables, EveryStageSlotInExactlyOneHeat) {
  struct Case {
    const DataModel::Groups* groups;
    int places, heatSize;
  };
  const Case cases[] = {{&DataModel::topUsersGroups, 27, 3},  {&DataModel::topUsersGroupsC, 18, 3},
                        {&DataModel::topUsersGroupsB, 12, 3}, {&DataModel::topUsersGroupsA, 8, 2},
                        {&DataModel::topUsersGroupsS, 4, 2},  {&DataModel::topUsersGroupsSS, 4, 2},
                        {&DataModel::topUsersGroupsSSS, 3, 3}};
  for (const auto& c : cases) {
    std::multiset<int> seen;
    for (const auto& heat : *c.groups) {
      EXPECT_EQ(int(heat.size()), c.heatSize);
      seen.insert(heat.begin(), heat.end());
    }
    EXPECT_EQ(int(seen.size()), c.places);
    for (int n = 1; n <= c.places; ++n) EXPECT_EQ(seen.count(n), 1u) << n;
  }
  EXPECT_EQ(DataModel::topUsersGroups.front(), (std::vector<int>{9, 18, 27}));
  EXPECT_EQ(DataModel::topUsersGroupsA.front(), (std::vector<int>{3, 6}));
  EXPECT_EQ(DataModel::ziMuList, (QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
}

// Catches a group code that names the wrong list or table.
TEST(GroupTables, GroupCodesNameTheirLists) {
  testing_support::ContextHarness harness;
  const std::tuple<int, const DataModel::UserList*, const DataModel::Groups*> cases[] = {
      {-1, &DataModel::allUserslist(), nullptr},
      {0, &DataModel::finalTopUserslist(), &DataModel::topUsersGroups},
      {1, &DataModel::finalTopUserslistC(), &DataModel::topUsersGroupsC},
      {2, &DataModel::finalTopUserslistB(), &DataModel::topUsersGroupsB},
      {3, &DataModel::finalTopUserslistA(), &DataModel::topUsersGroupsA},
      {4, &DataModel::finalTopUserslistS(), &DataModel::topUsersGroupsS},
      {5, &DataModel::finalTopUserslistSS(), &DataModel::topUsersGroupsSS},
      {6, &DataModel::finalTopUserslistSSS(), &DataModel::topUsersGroupsSSS},
      {7, nullptr, nullptr},
      {-2, nullptr, nullptr}};
  for (const auto& [code, list, groups] : cases) {
    EXPECT_EQ(DataModel::listForGroupCode(code), list) << code;
    EXPECT_EQ(DataModel::groupsForGroupCode(code), groups) << code;
  }
}
