/*
 * Sorts a copy of the pilots by progress, then looks each one up in it, so the places come out in
 * lane order.
 */
#include "app/pages/parts/cam/rank_places.h"

#include <algorithm>

#include "app/models/vos/user_vo.h"

namespace {

// Position in the finish order; pilots who did not finish come after every finished one.
std::size_t finishRank(const std::vector<const UserVo*>& finishOrder, const UserVo* user) {
  // With two finishers, each unfinished pilot gets 2; such ties leave the stable sort to keep lane
  // order.
  const auto it = std::find(finishOrder.begin(), finishOrder.end(), user);
  return std::size_t(it - finishOrder.begin());
}

}  // namespace

std::vector<int> rankPlaces(const std::vector<std::shared_ptr<UserVo>>& pilots,
                            const std::vector<const UserVo*>& finishOrder) {
  std::vector<std::shared_ptr<UserVo>> sorted = pilots;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
    const double pa = a ? a->raceTime : 0;
    const double pb = b ? b->raceTime : 0;
    if (pa != pb) return pa > pb;
    if (!a || !b) return false;
    return finishRank(finishOrder, a.get()) < finishRank(finishOrder, b.get());
  });
  const int last = int(pilots.size());
  std::vector<int> places;
  places.reserve(pilots.size());
  for (const auto& pilot : pilots) {
    if (!pilot) {
      places.push_back(last);
      continue;
    }
    // The sorted index is 0-based, hence the + 1 below. Pilots sharing a camIndex all get the
    // place of the first one found.
    const auto it = std::find_if(sorted.begin(), sorted.end(), [&](const auto& s) {
      return s && s->camIndex == pilot->camIndex;
    });
    places.push_back(it == sorted.end() ? last : int(it - sorted.begin()) + 1);
  }
  return places;
}
