/*
 * Fetches a competition's details and user lists and keeps them in the CompetitionData of the
 * current application context. The fetches here post a request, read the reply through
 * ServiceAnswer, parse it into local values and store these only once parsing succeeded. The lists
 * of all users and of top users each have a "last" copy, compared with the fresh list to decide
 * whether to announce a change. The remaining operations look up lists, groups and markers by
 * number.
 */
#include "app/models/data_model.h"

#include <QJsonArray>

#include "app/json/format_error.h"
#include "app/json/json_fields.h"
#include "app/managers/event_manager.h"
#include "app/managers/http_manager.h"
#include "app/managers/http_ports.h"
#include "app/managers/service_answer.h"
#include "app/models/user_list_parser.h"
#include "app/state/app_context.h"
#include "app/untils/my_consts.h"
#include "engine/core/log.h"

namespace {

// The first position where `same` says two records differ, or the lengths differ.
bool differs(const DataModel::UserList& now, const DataModel::UserList& before,
             const std::function<bool(const UserVo&, const UserVo&)>& same) {
  // The length test comes first, so the loop may index both lists with i. Records are compared by
  // position: the same users in another order count as a change.
  if (now.size() != before.size()) return true;
  for (size_t i = 0; i < now.size(); ++i)
    if (!same(*now[i], *before[i])) return true;
  return false;
}

// Codes are told apart by the length of their text: 42 is sent as id=42, while 7 and 123 are sent
// as code=7 and code=123.
HttpParams detailParams(int code) {
  // A two-character code (10…99, or -9…-1) is the competition's own id.
  const QString key =
      QString::number(code).size() == 2 ? QStringLiteral("id") : QStringLiteral("code");
  return {{key, qint64(code)}};
}

}  // namespace

namespace {
// Looked up on every call, so the accessors below follow the current application context; a
// reference kept by a caller stays with the context it came from.
CompetitionData& shared() {
  return app::AppContext::current().data();
}
}  // namespace

DataModel::UserList& DataModel::allUserslist() {
  return shared().allUserslist;
}
DataModel::UserList& DataModel::lastAllUserslist() {
  return shared().lastAllUserslist;
}
DataModel::UserList& DataModel::topUserslist() {
  return shared().topUserslist;
}
DataModel::UserList& DataModel::lastTopUserslist() {
  return shared().lastTopUserslist;
}
DataModel::UserList& DataModel::finalTopUserslist() {
  return shared().finalTopUserslist;
}
DataModel::UserList& DataModel::finalTopUserslistSSS() {
  return shared().finalTopUserslistSSS;
}
DataModel::UserList& DataModel::lastFinalTopUserslistSSS() {
  return shared().lastFinalTopUserslistSSS;
}
DataModel::UserList& DataModel::finalTopUserslistSS() {
  return shared().finalTopUserslistSS;
}
DataModel::UserList& DataModel::lastFinalTopUserslistSS() {
  return shared().lastFinalTopUserslistSS;
}
DataModel::UserList& DataModel::finalTopUserslistS() {
  return shared().finalTopUserslistS;
}
DataModel::UserList& DataModel::lastFinalTopUserslistS() {
  return shared().lastFinalTopUserslistS;
}
DataModel::UserList& DataModel::finalTopUserslistA() {
  return shared().finalTopUserslistA;
}
DataModel::UserList& DataModel::lastFinalTopUserslistA() {
  return shared().lastFinalTopUserslistA;
}
DataModel::UserList& DataModel::finalTopUserslistB() {
  return shared().finalTopUserslistB;
}
DataModel::UserList& DataModel::lastFinalTopUserslistB() {
  return shared().lastFinalTopUserslistB;
}
DataModel::UserList& DataModel::finalTopUserslistC() {
  return shared().finalTopUserslistC;
}
DataModel::UserList& DataModel::lastFinalTopUserslistC() {
  return shared().lastFinalTopUserslistC;
}
std::shared_ptr<const UserTitleVo>& DataModel::titleVo() {
  return shared().titleVo;
}

// A failed request or a malformed answer leaves the stored title, id and type as they were; a
// refusal clears only the title and shows the service's message, if it sent one.
void DataModel::getCompetitionDetail(int code, std::function<void(DetailResult)> onDone) {
  auto done = [onDone = std::move(onDone)](DetailResult r) {
    if (onDone) onDone(r);
  };
  HttpManager::getInstance().post(
      HttpPorts::competitionDetail(), detailParams(code), [done](const HttpAnswer& answer) {
        const ServiceAnswer reply("getCompetitionDetail", answer);
        if (reply.noAnswer()) return done(DetailResult::failed);
        if (!reply.succeeded()) {
          titleVo() = nullptr;
          if (!reply.message().isEmpty()) MyConsts::showOkToast(reply.message());
          return done(DetailResult::refused);
        }
        try {
          const QJsonObject detail =
              JsonFields::objectOrEmpty(reply.data(), QStringLiteral("detail"));
          // All three values are read before any is stored, so a FormatError from one cannot leave
          // a new title beside an old id.
          auto title = UserTitleVo::fromJson(detail);
          const int id = JsonFields::requiredInt(detail, QStringLiteral("id"));
          const int fpvType =
              JsonFields::optionalInt(detail, QStringLiteral("fpv_type")).value_or(0);
          titleVo() = std::move(title);
          MyConsts::competitionId() = id;
          MyConsts::isFpvType() = fpvType == 1;
          engine::logLine("getCompetitionDetail",
                          QStringLiteral("id %1 fpv_type %2").arg(id).arg(fpvType));
          done(DetailResult::loaded);
        } catch (const FormatError& e) {
          engine::logLine("getCompetitionDetail error", e.text());
          done(DetailResult::failed);
        }
      });
}

// Replaces the list of all users and reports whether the service listed anything. onChanged runs
// only when an earlier list exists and the fresh one differs from it in a nickname, a score or its
// length; a first list is just recorded.
void DataModel::getCompetitionUserAll(int competitionId, std::function<void(bool)> onResult,
                                      std::function<void()> onChanged) {
  auto result = [onResult = std::move(onResult)](bool ok) {
    if (onResult) onResult(ok);
  };
  HttpManager::getInstance().post(
      HttpPorts::competitionUserAll(), {{QStringLiteral("competition_id"), qint64(competitionId)}},
      [result, onChanged = std::move(onChanged)](const HttpAnswer& answer) {
        const ServiceAnswer reply("getCompetitionUserAll", answer);
        if (!reply.succeeded()) return result(false);
        UserList fresh;
        bool listed = false;
        try {
          const QJsonArray list = reply.list(QStringLiteral("list"));
          listed = !list.isEmpty();
          fresh = UserListParser::allUsers(list);
        } catch (const FormatError& e) {
          engine::logLine("getCompetitionUserAll error", e.text());
          return result(false);
        }
        // Stored before the emptiness test: an empty answer clears the current list and reports
        // failure, but leaves the last list as it was.
        allUserslist() = std::move(fresh);
        engine::logLine("getCompetitionUserAll", QString::number(allUserslist().size()));
        // An empty answer is a failure; a listed one is taken even when no element made a record
        // (all lacked "uids"), so the change test runs on the empty list.
        if (!listed) return result(false);
        if (lastAllUserslist().empty()) {
          _updateAllUsers();
        } else if (differs(allUserslist(), lastAllUserslist(),
                           [](const UserVo& a, const UserVo& b) {
                             return a.nickname == b.nickname && a.score1 == b.score1 &&
                                    a.score2 == b.score2;
                           })) {
          // Runs before the last list is replaced, so the callback can still compare the fresh
          // list with the previous one.
          if (onChanged) onChanged();
          _updateAllUsers();
        }
        result(true);
      });
}

// onResult reports on the user list alone; getCompetitionGetMatch is given no callback. The empty
// onChanged means a changed list is not announced from here.
void DataModel::openCompetition(int competitionId, std::function<void(bool)> onResult) {
  engine::logLine("competitionId", QString::number(competitionId));
  getCompetitionGetMatch(competitionId);
  getCompetitionUserAll(competitionId, std::move(onResult), [] {});
}

// onDone runs after success and failure alike and carries no result, so the caller learns that the
// attempt ended, not whether it worked.
void DataModel::getCompetitionUserTop(int competitionId, std::function<void()> onDone) {
  auto done = [onDone = std::move(onDone)] {
    if (onDone) onDone();
  };
  HttpManager::getInstance().post(
      HttpPorts::competitionUserTop(), {{QStringLiteral("competition_id"), qint64(competitionId)}},
      [done](const HttpAnswer& answer) {
        const ServiceAnswer reply("getCompetitionUserTop", answer);
        if (!reply.succeeded()) return done();
        UserList fresh;
        try {
          fresh = UserListParser::topUsers(reply.list(QStringLiteral("list")));
        } catch (const FormatError& e) {
          engine::logLine("getCompetitionUserTop error", e.text());
          return done();
        }
        topUserslist() = std::move(fresh);
        engine::logLine("getCompetitionUserTop", QString::number(topUserslist().size()));
        // Unlike the list of all users, an empty top list leaves the last list alone, and the next
        // non-empty answer is compared with that.
        if (topUserslist().empty()) return done();
        if (lastTopUserslist().empty()) {
          _updateTopUsers();
        } else if (differs(
                       topUserslist(), lastTopUserslist(),
                       [](const UserVo& a, const UserVo& b) { return a.nickname == b.nickname; })) {
          // Fired when nicknames differ at some position or the length changed; a new score alone
          // fires nothing. By now topUserslist is the fresh list and lastTopUserslist still the
          // previous one.
          EventManager::eventBus().fire(UpdateTopUsersDataEvent{});
          _updateTopUsers();
        }
        done();
      });
}

// The ranking comes from the caller and replaces whatever fromJson set.
std::shared_ptr<UserVo> DataModel::getUserVoForTimeNull(int ranking, const QJsonObject& element) {
  auto vo = UserVo::fromJson(element, app::AppContext::current().settings().defaultPictureUrl());
  vo->ranking = ranking;
  return vo;
}

std::shared_ptr<const ArucoVo> DataModel::getArucoVoById(int id) {
  // Asked for every marker of every camera frame: standard output only, not the day's log file.
  engine::logFrequent("getArucoVoById " + QString::number(id));
  // A linear search: if two entries share an id, the earlier one wins.
  for (const auto& vo : arucoVos)
    if (vo->id == id) return vo;
  return nullptr;
}

// Code -1 selects all users, 0 finalTopUserslist, and 1 to 6 the lists C, B, A, S, SS and SSS;
// other codes give null. The pointer leads to the shared list itself, so later changes to that
// list show through it.
const DataModel::UserList* DataModel::listForGroupCode(int groupCode) {
  switch (groupCode) {
    case -1:
      return &allUserslist();
    case 0:
      return &finalTopUserslist();
    case 1:
      return &finalTopUserslistC();
    case 2:
      return &finalTopUserslistB();
    case 3:
      return &finalTopUserslistA();
    case 4:
      return &finalTopUserslistS();
    case 5:
      return &finalTopUserslistSS();
    case 6:
      return &finalTopUserslistSSS();
    default:
      return nullptr;
  }
}

// Takes the codes of listForGroupCode except -1: the list of all users has no groups here, so that
// code gives null like an unknown one.
const DataModel::Groups* DataModel::groupsForGroupCode(int groupCode) {
  switch (groupCode) {
    case 0:
      return &topUsersGroups;
    case 1:
      return &topUsersGroupsC;
    case 2:
      return &topUsersGroupsB;
    case 3:
      return &topUsersGroupsA;
    case 4:
      return &topUsersGroupsS;
    case 5:
      return &topUsersGroupsSS;
    case 6:
      return &topUsersGroupsSSS;
    default:
      return nullptr;
  }
}

// Makes the current list the one the next answer is compared with. It belongs after the change
// test and the announcement, since it overwrites the previous list.
void DataModel::_updateAllUsers() {
  lastAllUserslist() = allUserslist();
}
void DataModel::_updateTopUsers() {
  lastTopUserslist() = topUserslist();
}
