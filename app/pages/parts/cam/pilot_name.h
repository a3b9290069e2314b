#pragma once

#include <QString>
#include <memory>

class UserVo;

/// The name a pilot header shows: the nickname, or "-" without a pilot.
QString pilotName(const std::shared_ptr<UserVo>& user);
