#pragma once

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fault_table.h"
#include "fixture_store.h"
#include "live_state.h"
#include "login_flow.h"
#include "options.h"

namespace standin {

/// Request parameters by name (a query string or a form body).
using Params = std::multimap<std::string, std::string>;

/// The service side of every endpoint and the state the admin calls change. Every public
/// operation is safe to call from the server's worker threads.
class CompetitionService {
 public:
  /// `origin` is "http://127.0.0.1:PORT", the prefix of every image and download address.
  CompetitionService(const Options& options, FixtureStore fixtures, std::string origin);

  /// The endpoint names served under "/api.php/".
  static const std::vector<std::string>& endpoints();
  static bool isEndpoint(const std::string& name);

  /// Counts one request of `endpoint` and returns the fault that applies to it, if any.
  std::optional<Fault> admit(const std::string& endpoint);
  /// The JSON answer of `endpoint` for the credentials and language in `query` and the
  /// parameters in `form`; with `spoil`, values of the wrong type as `spoilField` picks.
  nlohmann::json answer(const std::string& endpoint, const Params& query, const Params& form,
                        bool spoil = false, const std::string& spoilField = "");

  /// Admin: sets or clears the fault of `endpoint` ("*" for all).
  void setFault(const std::string& endpoint, const Fault& fault);
  /// Admin: confirms login attempt `id` (-1: the latest); the id confirmed, or -1.
  int confirmLogin(int id);
  /// Admin: changes the login behaviour; absent values stay.
  void changeLogin(std::optional<int> confirmAfterPolls, std::optional<bool> refused,
                   std::optional<bool> closed);
  /// Admin: advances live mode by `count` steps; returns the step reached. Live mode switched on
  /// this way is not stepped by the clock, so tests see only their own steps.
  int liveStep(int count);
  /// Admin: switches live mode on (from its opening state, stepped by the clock) or off (the
  /// full fixture).
  void setLive(bool on);
  /// One tick of the live clock: a step when live mode is on and clocked.
  void clockTick();
  /// Admin: changes the announced update.
  void setUpdate(const std::string& version, bool forced);
  /// Admin: back to the start-up state (faults, logins, live mode, update, counters).
  void reset();
  /// Admin: the whole state as JSON.
  nlohmann::json state() const;

  /// The QR text of login attempt `id`, or "".
  std::string loginQrText(int id) const;
  /// The update archive for the announced version.
  std::string updateArchive() const;
  const FixtureStore& fixtures() const { return fixtures_; }
  const std::string& origin() const { return origin_; }

 private:
  nlohmann::json serve(const std::string& endpoint, const Params& form, bool chinese);
  nlohmann::json competitionAnswer(const std::string& endpoint, const Params& form, bool chinese);
  nlohmann::json loginPoll(const Params& form, bool chinese);
  nlohmann::json configAnswer(const Params& form, bool chinese);
  void resetLocked();

  const Options options_;
  const FixtureStore fixtures_;
  const std::string origin_;

  mutable std::mutex mutex_;  // guards everything below
  FaultTable faults_;
  LoginFlow login_;
  LiveState live_;
  bool liveClocked_ = false;
  std::string updateVersion_;
  bool updateForced_ = false;
  std::map<std::string, int> requests_;
};

}  // namespace standin
