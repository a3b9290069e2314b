#pragma once

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace standin {

/// One place of a bracket stage: the participant and the stage's slot text ("c7", "ss3").
struct StageSlot {
  std::string uids;
  std::string contest;
};

/// One heat of a stage: the slots that race together, in the order the service lists them.
using Heat = std::vector<StageSlot>;

/// One bracket stage in the order it is played.
struct Stage {
  std::string key;  // "c", "b", "a", "s", "ss", "sss"
  std::vector<Heat> heats;
};

/// One fixture competition as loaded (image addresses already point at this server).
struct Competition {
  int id = 0;
  long long code = 0;
  nlohmann::json detail;                     // the "detail" object the service answers
  std::vector<nlohmann::json> participants;  // participant objects in the service's order
  nlohmann::json top;                        // [{uids, ranking, score}] in ranking order
  std::vector<std::string> audition;         // uids by first-stage ranking (index 0 = ranking 1)
  std::vector<Stage> stages;                 // c, b, a, s, ss, sss

  /// The participant whose text form of "uids" is `uids`, or nullptr.
  const nlohmann::json* participant(const std::string& uids) const;
  /// The SVG path of the track ("" when the competition has none).
  std::string trackPath() const;
};

/// The text form of a "uids" value (a text stays as it is, a number becomes its digits).
std::string uidsText(const nlohmann::json& value);

/// The fixture competitions, immutable once loaded.
class FixtureStore {
 public:
  /// Loads every "*.json" of `dir` (a Qt resource folder such as ":/fixtures"), replacing
  /// "{images}" in every text by `imagesBase`. Throws std::runtime_error with a clear message
  /// when a file is missing, unreadable or inconsistent.
  static FixtureStore load(const QString& dir, const std::string& imagesBase);

  /// The competition with id `id`, or nullptr.
  const Competition* byId(long long id) const;
  /// The competition with code `code`, or nullptr.
  const Competition* byCode(long long code) const;
  /// All competitions, by ascending id.
  const std::vector<Competition>& competitions() const { return competitions_; }

 private:
  std::vector<Competition> competitions_;
};

}  // namespace standin
