#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::integration {

/// One answer of a plain HTTP/1.1 exchange; `status` is 0 when no answer arrived (see `error`).
struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string error;

  /// The value of header `name` (lower case), or "" when absent.
  std::string header(const std::string& name) const;
};

/// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes `text` for a form body or a query value ('+' becomes "%2B", space "%20").
std::string formEncode(const std::string& text);
/// Joins `fields` as "a=1&b=2" with every name and value percent-encoded.
std::string formBody(const FormFields& fields);

/// Sends one request to 127.0.0.1:`port` and reads the whole answer (the connection is closed
/// after it). Gives up with status 0 when nothing complete arrives within `timeout`.
HttpReply loopbackRequest(int port, const std::string& method, const std::string& target,
                          const std::string& body, const std::string& contentType,
                          std::chrono::milliseconds timeout);

}  // namespace zv::integration
