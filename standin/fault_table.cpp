/*
 * Holds the injected faults by endpoint and converts them from text and to JSON. parseFaultSpec
 * yields an endpoint and a Fault of the kind that set stores; take then hands a copy to each
 * matching request and uses up its count, and describe reports what is left. Stored entries have a
 * real kind and a non-zero count, because set and take erase the others.
 */
#include "fault_table.h"

#include <array>
#include <utility>
#include "decimal.h"

namespace standin {
namespace {

// The array size must match the number of rows: a spare slot would hold a null name, which
// faultKindFromName cannot compare with a std::string.
constexpr std::array<std::pair<FaultKind, const char*>, 11> kNames{{
    {FaultKind::None, "none"},
    {FaultKind::Latency, "latency"},
    {FaultKind::Http500, "http500"},
    {FaultKind::Hang, "hang"},
    {FaultKind::Malformed, "malformed"},
    {FaultKind::WrongTypes, "wrongtypes"},
    {FaultKind::Code, "code"},
    {FaultKind::Oversize, "oversize"},
    {FaultKind::Trickle, "trickle"},
    {FaultKind::Truncated, "truncated"},
    {FaultKind::RedirectLoop, "redirectloop"},
}};

}  // namespace

std::optional<FaultKind> faultKindFromName(const std::string& name) {
  for (const auto& [kind, text] : kNames) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

std::string faultKindName(FaultKind kind) {
  for (const auto& [k, text] : kNames) {
    if (k == kind) return text;
  }
  return "none";
}

// An endpoint cleared with None falls back to the "*" fault, so None does not exempt it. A count
// of 0 clears too, since take would treat a stored 0 as no limit.
void FaultTable::set(const std::string& endpoint, const Fault& fault) {
  if (fault.kind == FaultKind::None || fault.remaining == 0) {
    faults_.erase(endpoint);
  } else {
    faults_[endpoint] = fault;
  }
}

std::optional<Fault> FaultTable::take(const std::string& endpoint) {
  auto it = faults_.find(endpoint);
  // The "*" entry has one count shared by the endpoints that fall back to it; a request met by its
  // endpoint's own fault leaves that count alone.
  if (it == faults_.end()) it = faults_.find("*");
  if (it == faults_.end()) return std::nullopt;
  Fault fault = it->second;
  // The copy is made first because erase destroys the entry. With remaining 2, the first request
  // gets 2 and leaves 1, the second gets 1 and removes the fault; -1 is not counted down.
  if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
  return fault;
}

nlohmann::json FaultTable::describe() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [endpoint, fault] : faults_) {
    nlohmann::json entry{{"kind", faultKindName(fault.kind)}, {"remaining", fault.remaining}};
    if (fault.kind == FaultKind::Latency || fault.kind == FaultKind::Trickle)
      entry["ms"] = fault.latency.count();
    if (fault.kind == FaultKind::Code) {
      entry["code"] = fault.code;
      entry["msg"] = fault.msg;
    }
    if (fault.kind == FaultKind::WrongTypes && !fault.field.empty()) entry["field"] = fault.field;
    out[endpoint] = entry;
  }
  return out;
}

std::optional<std::pair<std::string, Fault>> parseFaultSpec(const std::string& faultText,
                                                            std::string& error) {
  const size_t first = faultText.find(':');
  if (first == std::string::npos || first == 0) {
    error = "a fault is ENDPOINT:KIND[:VALUE], got '" + faultText + "'";
    return std::nullopt;
  }
  const size_t second = faultText.find(':', first + 1);
  const std::string endpoint = faultText.substr(0, first);
  // In "a:code:503" the colons stand at 1 and 6, so the kind is the 4 characters from 2, "code",
  // and the value is "503".
  const std::string kindName = faultText.substr(
      first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::string value = second == std::string::npos ? "" : faultText.substr(second + 1);
  const auto kind = faultKindFromName(kindName);
  if (!kind) {
    error = "unknown fault kind '" + kindName + "'";
    return std::nullopt;
  }
  Fault fault;
  fault.kind = *kind;
  if (*kind == FaultKind::Latency || (*kind == FaultKind::Trickle && !value.empty())) {
    // A latency fault without a value arrives here as empty text, which parseDecimal refuses. A
    // trickle without one skips this branch and keeps latency 0.
    const auto ms = parseDecimal<int>(value);
    if (!ms || *ms < 0) {
      error = "a latency fault needs its delay in ms, e.g. " + endpoint + ":latency:800";
      return std::nullopt;
    }
    fault.latency = std::chrono::milliseconds(*ms);
  } else if (*kind == FaultKind::Code && !value.empty()) {
    const auto code = parseDecimal<int>(value);
    if (!code || *code == 200) {
      error = "a code fault needs a code other than 200";
      return std::nullopt;
    }
    fault.code = *code;
  } else if (!value.empty()) {
    error = "fault kind '" + kindName + "' takes no value";
    return std::nullopt;
  }
  return std::make_pair(endpoint, fault);
}

}  // namespace standin
