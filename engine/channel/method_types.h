#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/channel/encodable_value.h"

namespace engine::channel {

/// One call on a method channel.
struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

/// What the caller of a method receives.
struct MethodReply {
  enum class Kind { Success, Error, NotImplemented, MissingPlugin };
  Kind kind = Kind::Success;
  EncodableValue value;    // Success
  std::string code;        // Error
  std::string message;     // Error (also the reason of MissingPlugin)
  EncodableValue details;  // Error
  bool ok() const { return kind == Kind::Success; }
};

/// The handler's side of one call: exactly one of the three must be called, once.
class MethodResult {
 public:
  virtual ~MethodResult() = default;
  virtual void success(EncodableValue value = {}) = 0;
  virtual void error(const std::string& code, const std::string& message = {},
                     EncodableValue details = {}) = 0;
  virtual void notImplemented() = 0;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;
using ReplyCallback = std::function<void(const MethodReply& reply)>;

}  // namespace engine::channel
