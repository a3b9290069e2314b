/*
 * Loads the fixture competitions from JSON files and answers lookups by id, code and participant.
 * Each file is parsed, has its image placeholders filled in, and is then turned into a Competition
 * whose cross-references are checked, so later code can rely on its structure. A file that cannot
 * be read or parsed stops the whole load with an exception. Lookups scan linearly and return
 * pointers into the loaded data, which stay usable only as long as that data lives.
 */
#include "fixture_store.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <set>
#include <stdexcept>

namespace standin {
namespace {

using nlohmann::json;

// Play order, which becomes the order of Competition::stages; LiveView::shows counts heats along
// it, so reordering the keys changes which heats appear first.
const char* const kStageKeys[] = {"c", "b", "a", "s", "ss", "sss"};

// Walks arrays and objects recursively and rewrites text values in place; object keys stay as they
// are. The search resumes behind the inserted text, so a base that itself held the placeholder
// could not cause an endless loop.
void resolveImages(json& value, const std::string& imagesBase) {
  static const std::string placeholder = "{images}";
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + imagesBase.size())) {
      text.replace(at, placeholder.size(), imagesBase);
    }
    value = text;
  } else if (value.is_structured()) {
    for (auto& child : value) resolveImages(child, imagesBase);
  }
}

[[noreturn]] void fail(const QString& file, const std::string& what) {
  throw std::runtime_error("fixture " + file.toStdString() + ": " + what);
}

Competition parseCompetition(const QString& file, json root) {
  Competition c;
  try {
    c.detail = root.at("detail");
    c.id = c.detail.at("id").get<int>();
    c.code = c.detail.at("code").get<long long>();
    // The value is dropped on purpose: at and get throw when the track points are absent or not a
    // text, and the image catalog later indexes "type1" without checking.
    c.detail.at("type1").at("track_point").get<std::string>();
    c.participants = root.at("participants").get<std::vector<json>>();
    c.top = root.at("top");
    const json& match = root.at("match");
    c.audition = match.at("audition").get<std::vector<std::string>>();
    for (const char* key : kStageKeys) {
      Stage stage{key, {}};
      for (const json& heat : match.at(key)) {
        Heat places;
        for (const json& slot : heat) {
          places.push_back(
              {slot.at("uids").get<std::string>(), slot.at("contest").get<std::string>()});
        }
        stage.heats.push_back(places);
      }
      c.stages.push_back(stage);
    }
  } catch (const json::exception& e) {
    fail(file, e.what());
  }
  // Ids are compared in their text form, so a participant with the number 17 matches a bracket
  // slot that says "17".
  std::set<std::string> known;
  for (const json& p : c.participants) {
    if (!p.contains("uids") || !p["nickname"].is_string() || !p["avatar"].is_string()) {
      fail(file, "every participant needs uids, nickname and avatar");
    }
    known.insert(uidsText(p["uids"]));
  }
  auto check = [&](const std::string& uids) {
    if (!known.count(uids)) fail(file, "unknown participant " + uids);
  };
  for (const auto& uids : c.audition) check(uids);
  for (const json& entry : c.top) check(entry.at("uids").get<std::string>());
  for (const Stage& stage : c.stages) {
    for (const Heat& heat : stage.heats) {
      for (const StageSlot& slot : heat) {
        check(slot.uids);
        // A slot text must begin with its stage key: "c7" passes in stage "c", while "b2" there is
        // rejected.
        if (slot.contest.rfind(stage.key, 0) != 0)
          fail(file, "slot " + slot.contest + " misplaced");
      }
    }
  }
  return c;
}

}  // namespace

// Unsigned numbers count as integers here too; values that are neither text nor integer fall back
// to their JSON form.
std::string uidsText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return value.dump();
}

const json* Competition::participant(const std::string& uids) const {
  for (const json& p : participants) {
    if (uidsText(p["uids"]) == uids) return &p;
  }
  return nullptr;
}

std::string Competition::trackPath() const {
  const json& type1 = detail.value("type1", json::object());
  return type1.value("track_path", std::string());
}

FixtureStore FixtureStore::load(const QString& dir, const std::string& imagesBase) {
  FixtureStore store;
  const QStringList files = QDir(dir).entryList({"*.json"}, QDir::Files, QDir::Name);
  if (files.isEmpty()) throw std::runtime_error("no fixture files in " + dir.toStdString());
  for (const QString& name : files) {
    const QString path = dir + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(path, "cannot be read");
    // With exceptions switched off, a syntax error gives a discarded value, which the next line
    // reports under the file's path.
    json root = json::parse(file.readAll().toStdString(), nullptr, false);
    if (root.is_discarded()) fail(path, "is not valid JSON");
    // Has to run before parseCompetition, which copies pieces of the tree into the Competition.
    resolveImages(root, imagesBase);
    store.competitions_.push_back(parseCompetition(path, std::move(root)));
  }
  std::sort(store.competitions_.begin(), store.competitions_.end(),
            [](const Competition& a, const Competition& b) { return a.id < b.id; });
  return store;
}

const Competition* FixtureStore::byId(long long id) const {
  for (const Competition& c : competitions_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const Competition* FixtureStore::byCode(long long code) const {
  for (const Competition& c : competitions_) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

}  // namespace standin
