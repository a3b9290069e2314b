#pragma once

#include <memory>

class HttpManager;

/// The service client's per-application state: its one instance and the guards HttpManager
/// shares between all requests. UI thread only.
struct HttpClientState {
  HttpClientState();
  ~HttpClientState();
  HttpClientState(const HttpClientState&) = delete;
  HttpClientState& operator=(const HttpClientState&) = delete;

  /// Made on first use by HttpManager::getInstance.
  std::unique_ptr<HttpManager> instance;
  /// Ends the instance (before the rest of the context goes).
  void resetInstance();
  /// Guards against creating the client twice in quick succession.
  bool isInitLocked = false;
  /// Consecutive failed requests, shared by all requests.
  int retryCount = 0;
};
