/*
 * Looks up entries of map values and turns a value into text for reading. toString() visits the
 * value with a Printer that appends to one string, and the Printer visits the items of lists and
 * maps with itself, so recursion goes as deep as the nesting.
 */
#include "engine/channel/encodable_value.h"

namespace engine::channel {

const EncodableValue* EncodableValue::find(const std::string& key) const {
  const auto* map = get<EncodableMap>();
  if (!map) return nullptr;
  const auto it = map->find(key);
  // The pointer refers into this value's own map, so it is valid only while that entry exists. A
  // key holding null yields a non-null pointer.
  return it == map->end() ? nullptr : &it->second;
}

namespace {

void appendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    // Only quotes and backslashes are escaped; a newline goes out unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

struct Printer {
  std::string& out;
  void operator()(std::monostate) const { out += "null"; }
  void operator()(bool b) const { out += b ? "true" : "false"; }
  void operator()(std::int64_t i) const { out += std::to_string(i); }
  void operator()(double d) const { out += std::to_string(d); }
  void operator()(const std::string& s) const { appendQuoted(out, s); }
  // Frames are ~1 MB; a log line shows only their size.
  void operator()(const Bytes& b) const { out += "<" + std::to_string(b.size()) + " bytes>"; }
  void operator()(const EncodableList& list) const {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ", ";
      std::visit(*this, static_cast<const EncodableValue::variant&>(list[i]));
    }
    out += ']';
  }
  void operator()(const EncodableMap& map) const {
    out += '{';
    bool first = true;
    // The map iterates in key order, so equal maps print alike.
    for (const auto& [key, value] : map) {
      if (!first) out += ", ";
      first = false;
      appendQuoted(out, key);
      out += ": ";
      std::visit(*this, static_cast<const EncodableValue::variant&>(value));
    }
    out += '}';
  }
};

}  // namespace

std::string EncodableValue::toString() const {
  std::string out;
  std::visit(Printer{out}, static_cast<const variant&>(*this));
  return out;
}

}  // namespace engine::channel
