/*
 * Tracks QR login attempts from start to confirmation. start creates an attempt, qrText gives the
 * text for its code, and repeated poll calls report waiting until the poll limit or a direct
 * confirm call marks it confirmed and creates its token.
 */
#include "login_flow.h"

#include <random>

namespace standin {

// Each byte becomes two digits, so 8 bytes give 16 characters; 0xa7 becomes "a7".
std::string randomHex(size_t bytes) {
  static const char* digits = "0123456789abcdef";
  std::random_device device;
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned value = device() & 0xff;
    out += digits[value >> 4];
    out += digits[value & 15];
  }
  return out;
}

int LoginFlow::start() {
  // A long-running demo keeps only the newest attempts.
  while (attempts_.size() >= kMaxAttempts) attempts_.erase(attempts_.begin());
  const int id = nextId_++;
  // Ids only rise, so the first map entry, dropped above, is the oldest attempt.
  attempts_[id] = Attempt{randomHex(8), 0, false, ""};
  return id;
}

std::string LoginFlow::qrText(int id) const {
  const auto it = attempts_.find(id);
  if (it == attempts_.end()) return "";
  return "zvlogin:" + std::to_string(id) + ":" + it->second.nonce;
}

LoginFlow::Poll LoginFlow::poll(int id) {
  const auto it = attempts_.find(id);
  if (it == attempts_.end()) return {};
  Attempt& attempt = it->second;
  ++attempt.polls;
  // With a limit of 3, the third poll already answers Confirmed, since confirm updates the same
  // attempt that is read below.
  if (!attempt.confirmed && settings_.confirmAfterPolls > 0 &&
      attempt.polls >= settings_.confirmAfterPolls) {
    confirm(id);
  }
  if (!attempt.confirmed) return Poll{State::Waiting, false, ""};
  // The refusal setting is read at each poll, so changing it also affects attempts already
  // confirmed.
  return Poll{State::Confirmed, !settings_.refused, attempt.token};
}

int LoginFlow::confirm(int id) {
  // Stepping back from the end of an empty map would be undefined.
  if (attempts_.empty()) return -1;
  const auto it = id < 0 ? std::prev(attempts_.end()) : attempts_.find(id);
  if (it == attempts_.end()) return -1;
  // Confirming again keeps the existing token.
  if (!it->second.confirmed) {
    it->second.confirmed = true;
    it->second.token = randomHex(16);
  }
  return it->first;
}

nlohmann::json LoginFlow::describe() const {
  nlohmann::json attempts = nlohmann::json::array();
  for (const auto& [id, a] : attempts_) {
    attempts.push_back({{"id", id}, {"polls", a.polls}, {"confirmed", a.confirmed}});
  }
  return {{"confirm_after", settings_.confirmAfterPolls},
          {"refused", settings_.refused},
          {"closed", settings_.closed},
          {"attempts", attempts}};
}

}  // namespace standin
