/*
 * Reads the nickname at each call, or gives a dash for null.
 */
#include "app/pages/parts/cam/pilot_name.h"

#include "app/models/vos/user_vo.h"

QString pilotName(const std::shared_ptr<UserVo>& user) {
  return user ? user->nickname : QStringLiteral("-");
}
