/*
 * Damages a well-formed JSON answer in place so that a client meets values of the wrong type. A
 * table pairs an endpoint and a field name with a function that changes the answer's "data" and
 * reports whether it found its target. The entry point runs the matching rows and combines their
 * reports; the configuration endpoint is handled apart, before the table.
 */
#include "wrong_types.h"

#include <functional>
#include <vector>

namespace standin {
namespace {

using nlohmann::json;

struct Spoiling {
  const char* endpoint;
  const char* field;
  std::function<bool(json& data)> apply;
};

// Returns a pointer into `data`, or null when the list is missing, is no array or is too short.
json* element(json& data, const char* list, size_t index) {
  if (!data.contains(list) || !data[list].is_array() || data[list].size() <= index) return nullptr;
  return &data[list][index];
}

// Accepts null, so a lookup that found nothing can be passed straight in and comes back as false.
// A key that is absent is added.
bool setIn(json* target, const char* key, json value) {
  if (!target) return false;
  (*target)[key] = std::move(value);
  return true;
}

// The first element of the first non-empty stage, the one a client reads first.
json* firstStageElement(json& data) {
  for (const char* key : {"sss", "ss", "s", "a", "b", "c"}) {
    if (json* e = element(data, key, 0)) return e;
  }
  return nullptr;
}

const std::vector<Spoiling>& spoilings() {
  static const std::vector<Spoiling> table{
      // The "uids" null comes first, so a client that skips it still meets the bad score.
      {"competitionUserAll", "uids",
       [](json& d) { return setIn(element(d, "list", 0), "uids", nullptr); }},
      {"competitionUserAll", "score",
       [](json& d) { return setIn(element(d, "list", 1), "score1", "abc"); }},
      {"competitionUserTop", "uids",
       [](json& d) { return setIn(element(d, "list", 0), "uids", nullptr); }},
      {"competitionUserTop", "score",
       [](json& d) { return setIn(element(d, "list", 1), "score", "abc"); }},
      {"competitionGetMatch", "uids",
       [](json& d) { return setIn(element(d, "audition", 0), "uids", nullptr); }},
      {"competitionGetMatch", "contest",
       [](json& d) {
         json* e = firstStageElement(d);
         // erase() returns the number of keys removed, so an element that had no "contest" counts
         // as not spoiled.
         return e && e->erase("contest") > 0;
       }},
      {"competitionDetail", "id",
       [](json& d) { return setIn(d.contains("detail") ? &d["detail"] : nullptr, "id", "abc"); }},
      {"competitionDetail", "track_point",
       [](json& d) {
         if (!d.contains("detail") || !d["detail"].contains("type1")) return false;
         // The two commas in a row leave an empty piece where a number is expected.
         d["detail"]["type1"]["track_point"] = "0,,0.5,1";
         return true;
       }},
      {"loginQrcode", "id", [](json& d) { return d.contains("id") && (d["id"] = "abc", true); }},
      {"queryLoginQrcode", "is_create_competition",
       [](json& d) { return setIn(&d, "is_create_competition", "1"); }},
  };
  return table;
}

}  // namespace

bool spoilWithWrongTypes(const std::string& endpoint, json& answer, const std::string& field) {
  if (endpoint == "getConfigAll") {
    // The configuration arrives as an object instead of a JSON text, with "allowLogin" a number.
    if (!answer["data"].is_string()) return false;
    // With exceptions switched off, malformed text gives a discarded value, which is checked next.
    json config = json::parse(answer["data"].get<std::string>(), nullptr, false);
    if (config.is_discarded()) return false;
    if (config.contains("allowLogin")) config["allowLogin"] = 1;
    answer["data"] = config;
    return true;
  }
  if (!answer.contains("data") || !answer["data"].is_object()) return false;
  bool spoiled = false;
  for (const Spoiling& s : spoilings()) {
    if (endpoint == s.endpoint && (field.empty() || field == s.field)) {
      // apply() stands before the ||, so a later row still runs after an earlier one succeeded.
      // With an empty field and a one-element "list", competitionUserAll gets its "uids" null, the
      // score row finds no second element, and the result is still true.
      spoiled = s.apply(answer["data"]) || spoiled;
    }
  }
  return spoiled;
}

}  // namespace standin
