#pragma once

#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/models/vos/aruco_vo.h"
#include "app/models/vos/user_title_vo.h"
#include "app/models/vos/user_vo.h"

/// The competition data the screens show, as class-level members, and the fetches that fill it.
///
/// Every fetch builds its new lists aside and replaces the shared lists only when the whole answer
/// was read: no answer, a "code" other than 200 or an element that cannot be read leaves every
/// list (and every reference copy) as it was and writes the error to the log, so a network blip
/// never blanks a board. An answer with "code" 200 and an empty list does empty it. A replaced list
/// is a new vector; a view that copied the old one keeps a stale but intact list. The last answer
/// to arrive wins. The records are shared between lists and views by pointer.
///
/// After a replacement, a change test against the reference copy ("last…" lists) decides whether
/// the boards must animate new data: for all participants the nickname and both scores count, for
/// the top list the nicknames, for the stage lists only their lengths. The reference copies start
/// empty, so the first filled list of the all-participants and top lists reports no change, while
/// the first non-empty stage list does.
///
/// UI thread only.
class DataModel {
 public:
  using UserList = std::vector<std::shared_ptr<UserVo>>;
  using Groups = std::vector<std::vector<int>>;

  /// How a detail fetch ended.
  enum class DetailResult {
    loaded,   // titleVo, MyConsts::competitionId() and MyConsts::isFpvType() were set
    refused,  // the service answered with another "code"; titleVo is null, "msg" was shown
    failed,   // no answer or an unreadable detail; nothing changed
  };

  // The lists live in the current application context (CompetitionData); each accessor reads and
  // writes them there.

  /// All participants, in the service's order, and the copy as of the last detected change.
  static UserList& allUserslist();
  static UserList& lastAllUserslist();
  /// The top ranking, in the service's order, and the copy as of the last detected change.
  static UserList& topUserslist();
  static UserList& lastTopUserslist();
  /// The competition now open; null before the first detail or after a refused one.
  static std::shared_ptr<const UserTitleVo>& titleVo();
  /// The two fixed pictures of the title carousel.
  static inline const QStringList titleImages = {QStringLiteral("assets/images/ziz标题01.png"),
                                                 QStringLiteral("assets/images/ziz标题02.png")};
  /// The gate table: marker id → gate number, in this order.
  static inline const std::vector<std::shared_ptr<const ArucoVo>> arucoVos = {
      std::make_shared<const ArucoVo>(67, "1"), std::make_shared<const ArucoVo>(21, "2"),
      std::make_shared<const ArucoVo>(20, "3"), std::make_shared<const ArucoVo>(57, "4"),
      std::make_shared<const ArucoVo>(51, "5"), std::make_shared<const ArucoVo>(73, "6"),
      std::make_shared<const ArucoVo>(5, "7"),  std::make_shared<const ArucoVo>(36, "8"),
      std::make_shared<const ArucoVo>(43, "9"), std::make_shared<const ArucoVo>(3, "10")};

  /// First stage ("audition"), in the service's order; `ranking` holds the place.
  static UserList& finalTopUserslist();
  /// Stage lists, each sorted by slot (held in `ranking`), with their reference copies.
  static UserList& finalTopUserslistSSS();
  static UserList& lastFinalTopUserslistSSS();
  static UserList& finalTopUserslistSS();
  static UserList& lastFinalTopUserslistSS();
  static UserList& finalTopUserslistS();
  static UserList& lastFinalTopUserslistS();
  static UserList& finalTopUserslistA();
  static UserList& lastFinalTopUserslistA();
  static UserList& finalTopUserslistB();
  static UserList& lastFinalTopUserslistB();
  static UserList& finalTopUserslistC();
  static UserList& lastFinalTopUserslistC();

  /// Heats of each stage: member numbers naming slots (`ranking`) of the stage's list.
  static inline const Groups topUsersGroups = {{9, 18, 27}, {8, 17, 26}, {7, 16, 25},
                                               {6, 15, 24}, {5, 14, 23}, {4, 13, 22},
                                               {3, 12, 21}, {2, 11, 20}, {1, 10, 19}};
  static inline const Groups topUsersGroupsC = {{9, 3, 15},  {8, 2, 14},  {7, 1, 13},
                                                {6, 18, 12}, {5, 17, 11}, {4, 16, 10}};
  static inline const Groups topUsersGroupsB = {{3, 7, 11}, {2, 6, 10}, {1, 5, 9}, {4, 8, 12}};
  static inline const Groups topUsersGroupsA = {{3, 6}, {2, 7}, {1, 8}, {4, 5}};
  static inline const Groups topUsersGroupsS = {{1, 3}, {2, 4}};
  static inline const Groups topUsersGroupsSS = {{1, 2}, {3, 4}};
  static inline const Groups topUsersGroupsSSS = {{1, 2, 3}};
  /// Letters of the first stage's groups; letter k names group k of topUsersGroups.
  static inline const QStringList ziMuList = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};

  /// Fetches the detail of the competition with `code`: a two-character decimal code is sent as
  /// the competition's "id", anything else as its "code". `onDone` (may be empty) gets the outcome.
  static void getCompetitionDetail(int code, std::function<void(DetailResult)> onDone = {});
  /// Fetches all participants. `onResult(true)` when the answer carried a non-empty list (even
  /// when no element of it makes a record); otherwise `onResult(false)`. `onChanged()` once when
  /// the new list differs from the reference copy.
  static void getCompetitionUserAll(int competitionId, std::function<void(bool)> onResult,
                                    std::function<void()> onChanged);
  /// Opens competition `competitionId` for the boards: starts the match fetch without waiting
  /// and fetches all participants; `onResult(true)` once participants arrived (the boards may
  /// open), `onResult(false)` otherwise. What the entry and scan pages do after they have the id.
  static void openCompetition(int competitionId, std::function<void(bool)> onResult);
  /// Fetches the top ranking; fires UpdateTopUsersDataEvent when it changed. `onDone` (may be
  /// empty) runs when the fetch has ended, whatever the outcome.
  static void getCompetitionUserTop(int competitionId, std::function<void()> onDone = {});
  /// Fetches the first stage and every stage list; fires one UpdateMatchUsersDataEvent per stage
  /// list whose length changed. `onDone` (may be empty) runs when the fetch has ended.
  static void getCompetitionGetMatch(int competitionId, std::function<void()> onDone = {});
  /// getCompetitionGetMatch telling `onDone` whether the service answered with standings that
  /// were read (false for a failed request, a refused answer or one that could not be read).
  static void fetchMatchAnswered(int competitionId, std::function<void(bool answered)> onDone);

  /// A stage record: `ranking` given, the shared fields from `element`, no scores. Throws
  /// FormatError when a required field cannot be read.
  static std::shared_ptr<UserVo> getUserVoForTimeNull(int ranking, const QJsonObject& element);
  /// The gate whose marker id is `id`, or null.
  static std::shared_ptr<const ArucoVo> getArucoVoById(int id);

  /// The list a group code names: -1 all participants, 0 first stage, 1 C, 2 B, 3 A, 4 S, 5 SS,
  /// 6 SSS; null for any other code.
  static const UserList* listForGroupCode(int groupCode);
  /// The group table a group code 0…6 names; null for any other code.
  static const Groups* groupsForGroupCode(int groupCode);

 private:
  static void _updateAllUsers();
  static void _updateTopUsers();
  static void _updateTopUsersA();
  static void _updateTopUsersB();
  static void _updateTopUsersC();
  static void _updateTopUsersS();
  static void _updateTopUsersSS();
  static void _updateTopUsersSSS();
};
