#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

/// The outcome of an asynchronous camera operation: its value, or the failure it raises to the
/// caller (`value()` rethrows it).
template <class T>
class CamhiveResult {
 public:
  static CamhiveResult of(T value) {
    CamhiveResult r;
    r.value_ = std::move(value);
    return r;
  }
  static CamhiveResult failed(std::exception_ptr error) {
    CamhiveResult r;
    r.error_ = std::move(error);
    return r;
  }

  bool ok() const { return !error_; }
  /// The value; rethrows the failure when the operation failed.
  T& value() {
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }
  const T& value() const {
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }
  std::exception_ptr error() const { return error_; }

 private:
  std::optional<T> value_;
  std::exception_ptr error_;
};

/// An operation that completes without a value.
template <>
class CamhiveResult<void> {
 public:
  static CamhiveResult of() { return {}; }
  static CamhiveResult failed(std::exception_ptr error) {
    CamhiveResult r;
    r.error_ = std::move(error);
    return r;
  }
  bool ok() const { return !error_; }
  /// Rethrows the failure when the operation failed.
  void value() const {
    if (error_) std::rethrow_exception(error_);
  }
  std::exception_ptr error() const { return error_; }

 private:
  std::exception_ptr error_;
};

/// Receives a CamhiveResult on the UI thread, once.
template <class T>
using CamhiveCallback = std::function<void(CamhiveResult<T>)>;
