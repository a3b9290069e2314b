#pragma once

#include <memory>
#include <vector>

class UserVo;

/// The places (1-based) of the camera page's pilots, in lane order: sorted by race progress
/// (`raceTime`), greatest first, an absent pilot counting as 0; equal progress keeps lane order,
/// except that among pilots who finished the one who finished first ranks first.
/// `finishOrder` holds the finished pilots' records in the order they finished. An absent pilot,
/// or one whose `camIndex` is not found, takes the last place (the number of pilots).
std::vector<int> rankPlaces(const std::vector<std::shared_ptr<UserVo>>& pilots,
                            const std::vector<const UserVo*>& finishOrder = {});
