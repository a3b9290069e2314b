#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/state/app_context.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/testing/manual_scheduler.h"

/// Stops the run with `what` when `condition` is false: a broken promise of the parsers is a
/// finding like a crash.
#define FUZZ_CHECK(condition, what)                                           \
  do {                                                                        \
    if (!(condition)) {                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s)\n", what, #condition); \
      std::abort();                                                           \
    }                                                                         \
  } while (false)

/// One fuzz input's run through the application's own service client and data model: a fresh
/// application context (empty lists, default settings, virtual time) whose transport answers
/// scripted requests with given bytes, as the network would deliver them.
class AnswerRun {
 public:
  AnswerRun();
  ~AnswerRun();
  AnswerRun(const AnswerRun&) = delete;
  AnswerRun& operator=(const AnswerRun&) = delete;

  /// The next request whose path ends with `path` gets `body` with HTTP status 200.
  void answerNext(const QString& path, const QByteArray& body);
  /// Runs everything due now: answers, then the events and callbacks they cause.
  void settle() { scheduler_.runPending(); }
  app::AppContext& context() { return context_; }

  /// The input's bytes as the transport would hand them over.
  static QByteArray bytes(const std::uint8_t* data, std::size_t size);
  /// A code-200 service answer whose "data" is `data` as a JSON text (how getConfigAll sends a
  /// configuration).
  static QByteArray textAnswer(const QByteArray& data);

  /// Once per process: the log stays quiet (the fuzzer's output is the record).
  static void quietLog();

 private:
  engine::ManualScheduler scheduler_;
  app::AppContext context_;
  std::shared_ptr<engine::FakeHttpTransport> fake_;
};
