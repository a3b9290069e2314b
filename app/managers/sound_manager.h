#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scheduler.h"
#include "engine/media/audio_player.h"

/// The sound effects: one preloaded player per named effect, so an effect starts without a
/// loading delay. The one instance belongs to the application context (MyConsts::sounds()) and
/// lives as long as it: no screen releases the players, so a screen closed by the navigator's
/// history limit takes no sound with it. UI thread only.
class SoundManager {
 public:
  using PlayerFactory = std::function<std::unique_ptr<engine::AudioPlayer>()>;
  struct Effect {
    QString name;
    QString asset;
  };
  /// The six effects in the order the main page preloads them.
  static const std::vector<Effect>& effects();

  /// A manager with no players. They come from `factory`; by default they play through Qt
  /// Multimedia, or silently when the machine has no audio output (said once in the log).
  explicit SoundManager(engine::Scheduler& scheduler, PlayerFactory factory = {});
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  /// Replaces where new players come from (tests, or a machine whose output changed).
  void setPlayerFactory(PlayerFactory factory);

  /// Loads `asset` (relative to the application root) into a new player and, once loaded, stores
  /// it under `name`, replacing (and releasing) any player stored there. `done` (may be empty)
  /// gets whether it loaded; a failed load stores nothing.
  void preload(const QString& name, const QString& asset, std::function<void(bool ok)> done = {});
  /// Loads `effects` one after another, each once the previous one loaded; stops at the first
  /// failure, leaving the rest unloaded. `done` (may be empty) gets whether all loaded. Cancel
  /// the handle to stop the chain after the load in flight.
  engine::Handle preloadInOrder(std::vector<Effect> effects,
                                std::function<void(bool allLoaded)> done = {});
  /// Loads the six effects in their order (preloadInOrder). The chain belongs to the manager, not
  /// to the screen that asked: a chain still running stops after its load in flight, and the new
  /// one loads them all again.
  void preloadAll();
  /// Rewinds the player stored under `name` and starts it without waiting; nothing when none is
  /// stored or it was released. Each call writes one log line saying whether it played.
  void play(const QString& name);
  /// Releases every stored player; they stay in the map (and stay silent) until the next
  /// preload replaces them.
  void dispose();

  /// The player stored under `name`, or null.
  engine::AudioPlayer* player(const QString& name) const;
  std::size_t size() const { return players_.size(); }

 private:
  struct Chain;
  std::unique_ptr<engine::AudioPlayer> makePlayer();
  void runChain(const std::shared_ptr<Chain>& chain);

  engine::Scheduler* scheduler_;
  PlayerFactory factory_;
  std::map<QString, std::unique_ptr<engine::AudioPlayer>> players_;
  // Players still loading; each leaves this list when its load reports.
  std::vector<std::unique_ptr<engine::AudioPlayer>> loading_;
  engine::Handle chain_;
  bool silentLogged_ = false;
};
