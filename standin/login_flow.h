#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace standin {

/// How logins behave; changeable at run time through the admin calls.
struct LoginSettings {
  int confirmAfterPolls = 3;  // 0: only an explicit confirmation
  bool refused = false;       // confirmed accounts may not create competitions
  bool closed = false;        // the login configuration says "allowLogin" "0"
};

/// QR-code login attempts: each gets an id and a QR text; the phone app's confirmation comes
/// after a number of polls or from an admin call. Not thread-safe: the service state guards it.
class LoginFlow {
 public:
  /// Outcome of one poll.
  enum class State { Unknown, Waiting, Confirmed };
  struct Poll {
    State state = State::Unknown;
    bool mayCreateCompetition = false;
    std::string token;
  };

  LoginSettings& settings() { return settings_; }
  const LoginSettings& settings() const { return settings_; }

  /// Starts an attempt; returns its id.
  int start();
  /// The text the attempt's QR code carries, or "" for an unknown id.
  std::string qrText(int id) const;
  /// Counts one poll of attempt `id` and says where it stands.
  Poll poll(int id);
  /// Confirms attempt `id` (-1: the latest); returns the id confirmed, or -1 when there is none.
  int confirm(int id);
  /// Forgets every attempt (ids keep counting up, so old QR codes stay invalid).
  void clear() { attempts_.clear(); }
  /// Attempts as JSON, for the admin state.
  nlohmann::json describe() const;

 private:
  struct Attempt {
    std::string nonce;
    int polls = 0;
    bool confirmed = false;
    std::string token;
  };
  static constexpr size_t kMaxAttempts = 256;

  LoginSettings settings_;
  std::map<int, Attempt> attempts_;
  int nextId_ = 1001;
};

/// A fresh random hexadecimal text of `bytes` bytes.
std::string randomHex(size_t bytes);

}  // namespace standin
