#pragma once

#include <memory>
#include <vector>

#include "app/models/vos/user_title_vo.h"
#include "app/models/vos/user_vo.h"

/// The participant lists DataModel fills and the competition now open. Every list starts empty;
/// a fetch replaces a list by a new vector. One set per application context. UI thread only.
struct CompetitionData {
  using UserList = std::vector<std::shared_ptr<UserVo>>;

  UserList allUserslist, lastAllUserslist;
  UserList topUserslist, lastTopUserslist;
  std::shared_ptr<const UserTitleVo> titleVo;
  UserList finalTopUserslist;
  UserList finalTopUserslistSSS, lastFinalTopUserslistSSS;
  UserList finalTopUserslistSS, lastFinalTopUserslistSS;
  UserList finalTopUserslistS, lastFinalTopUserslistS;
  UserList finalTopUserslistA, lastFinalTopUserslistA;
  UserList finalTopUserslistB, lastFinalTopUserslistB;
  UserList finalTopUserslistC, lastFinalTopUserslistC;
};
