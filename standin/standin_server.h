#pragma once

#include <httplib.h>

#include <memory>
#include <thread>

#include "competition_service.h"
#include "image_catalog.h"
#include "options.h"
#include "stop_signal.h"

namespace standin {

/// The HTTP side: binds 127.0.0.1, routes the service endpoints, pictures, the update download
/// and the admin calls, applies injected faults and runs the live clock.
class StandinServer {
 public:
  explicit StandinServer(Options options);
  ~StandinServer();

  /// Binds the port and loads the fixtures; returns the bound port. Throws std::runtime_error
  /// when the port is taken or a fixture is broken.
  int start();
  /// Serves until `stop`; returns false if serving failed.
  bool serve();
  /// Stops serving and wakes every held request; safe from any thread.
  void stop();

 private:
  void routeService();
  void routeFiles();
  void routeAdmin();
  void handleService(const httplib::Request& req, httplib::Response& res);
  /// Answers `body` the hostile way `fault` names (oversize, trickle, truncated, redirect loop).
  void sendHostile(const Fault& fault, std::string body, const httplib::Request& req,
                   httplib::Response& res);
  void runLiveClock();

  Options options_;
  httplib::Server http_;
  StopSignal stopSignal_;
  std::unique_ptr<CompetitionService> service_;
  std::unique_ptr<ImageCatalog> images_;
  std::thread liveClock_;
};

/// Splits "a=1&b=x%2By" into parameters, decoding percent escapes and '+' as a space.
Params parseFormText(const std::string& text);

}  // namespace standin
