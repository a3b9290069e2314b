#pragma once

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

/// What an injected fault does to the answer of an endpoint.
enum class FaultKind {
  None,
  Latency,
  Http500,
  Hang,
  Malformed,
  WrongTypes,
  Code,
  Oversize,      // the answer padded past any sane size
  Trickle,       // the answer one byte every `latency` (default 200 ms)
  Truncated,     // a length announced, half the body sent, the connection closed
  RedirectLoop,  // a redirect to the same address, every time
};

/// One injected fault.
struct Fault {
  FaultKind kind = FaultKind::None;
  std::chrono::milliseconds latency{0};  // Latency
  int code = 500;                        // Code: the answer's "code"
  std::string msg;                       // Code: the answer's "msg" ("" for a stock text)
  int remaining = -1;                    // requests left to affect; -1 for no limit
  std::string field;                     // WrongTypes: "score", "uids", "contest" or "" for all
};

/// The kind named `name` ("latency", "http500", …, "none"), if any.
std::optional<FaultKind> faultKindFromName(const std::string& name);
/// The name of `kind`.
std::string faultKindName(FaultKind kind);

/// Faults by endpoint name; "*" applies to every endpoint without a fault of its own.
/// Not thread-safe: the service state guards it.
class FaultTable {
 public:
  /// Sets (or, for FaultKind::None, clears) the fault of `endpoint`.
  void set(const std::string& endpoint, const Fault& fault);
  /// Removes every fault.
  void clear() { faults_.clear(); }
  /// The fault that applies to one request of `endpoint`, counting it against `remaining`.
  std::optional<Fault> take(const std::string& endpoint);
  /// The table as JSON, for the admin state.
  nlohmann::json describe() const;

 private:
  std::map<std::string, Fault> faults_;
};

/// Reads "endpoint:kind[:value]" (value: ms for latency, the code for code).
/// Returns the endpoint and fault, or sets `error`.
std::optional<std::pair<std::string, Fault>> parseFaultSpec(const std::string& faultText,
                                                            std::string& error);

}  // namespace standin
