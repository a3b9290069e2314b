#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "fixture_store.h"

namespace standin {

/// The pictures this server hands out under "/images/", made on first request and kept:
/// "default.png", "avatars/<uids>.png", "entries/<uids>.png", "competitions/<id>.png",
/// "tracks/<id>.png", "cards/<id>.png" (the competition's QR card) and "qrcode/<id>.png" (a login
/// attempt's QR code). Safe to call from several threads.
class ImageCatalog {
 public:
  /// `qrTextFor` gives the QR text of a login attempt, or "" for an unknown one.
  ImageCatalog(const FixtureStore& fixtures, std::function<std::string(int)> qrTextFor);

  /// The PNG bytes of `name`, or nothing when no such picture exists.
  std::optional<std::string> png(const std::string& name);

 private:
  std::optional<std::string> make(const std::string& folder, const std::string& stem) const;
  bool knownParticipant(const std::string& uids) const;

  const FixtureStore& fixtures_;
  std::function<std::string(int)> qrTextFor_;
  std::mutex mutex_;                          // guards cache_
  std::map<std::string, std::string> cache_;  // name → PNG bytes
};

/// The text a competition's QR card carries: "comp" and eight more characters, then the id.
std::string competitionCardText(int id);

}  // namespace standin
