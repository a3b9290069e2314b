// The stand-in competition service: serves the competition service's endpoints with fixture
// competitions on 127.0.0.1, for the demo and the integration tests.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "options.h"
#include "standin_server.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  std::optional<std::string> secret;
  if (const char* value = std::getenv(standin::kSecretVariable)) secret = value;
  const auto parsed = standin::parseOptions(arguments, secret);
  if (!parsed.options) {
    (parsed.error ? std::cerr : std::cout) << parsed.message << (parsed.error ? "\n" : "");
    if (parsed.error) std::cerr << "Try --help.\n";
    return parsed.error ? 2 : 0;
  }
  for (const std::string& faultText : parsed.options->faults) {
    std::string error;
    if (!standin::parseFaultSpec(faultText, error)) {
      std::cerr << error << "\n";
      return 2;
    }
  }

  // SIGINT and SIGTERM go to one waiting thread only; every other thread is created with
  // them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  standin::StandinServer server(*parsed.options);
  int port = 0;
  try {
    port = server.start();
  } catch (const std::exception& e) {
    std::cerr << "competition-standin: " << e.what() << "\n";
    return 1;
  }

  std::atomic<bool> signalled{false};
  std::atomic<bool> finished{false};
  std::thread signalWaiter([&server, &signalled, &finished, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    signalled = true;
    // A signal that lands before the server's accept loop has begun would otherwise be lost,
    // so the stop is repeated until serving has ended.
    while (!finished) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  std::printf("competition-standin listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);
  const bool served = server.serve();
  finished = true;

  // Serving can also end without a signal (a failed listen): wake the waiter so it can be joined.
  if (!signalled) pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  return served ? 0 : 1;
}
