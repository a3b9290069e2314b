#pragma once

#include <QString>
#include <stdexcept>

/// A service answer that cannot be read as the data it should hold. `what()` is the log text,
/// beginning with the error's label (for example "Invalid double").
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString text() const { return QString::fromStdString(what()); }
};
