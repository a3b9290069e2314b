#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& outMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

void logText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::lock_guard lock(outMutex());
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void logLine(std::string_view label, const QString& value) {
  logText(QString::fromUtf8(label.data(), qsizetype(label.size())) + "=======" + value);
}

}  // namespace engine
