#pragma once

#include <stdexcept>
#include <string>

#include "engine/channel/encodable_value.h"

/// The plug-in answered a call with an error (code, message, details).
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, const std::string& message,
                    engine::channel::EncodableValue details = {})
      : std::runtime_error(code + ": " + message),
        code_(std::move(code)),
        message_(message),
        details_(std::move(details)) {}
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const engine::channel::EncodableValue& details() const { return details_; }

 private:
  std::string code_;
  std::string message_;
  engine::channel::EncodableValue details_;
};

/// No plug-in handles the channel or the method.
class MissingPluginException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The plug-in's reply does not have the shape the operation expects.
class ReplyTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
