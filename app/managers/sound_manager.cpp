/*
 * Keeps one loaded player per sound name. preload holds a new player in loading_ and moves it to
 * players_ when its load reports success; runChain preloads one effect at a time and continues
 * from that callback; play uses only players already stored.
 */
#include "app/managers/sound_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/media/qt_audio_player.h"
#include "engine/media/silent_audio_player.h"
#include "engine/platform/asset_path.h"

// Progress of one preloadInOrder run, kept alive by the callback of the load in flight. The state
// is shared with the returned handle, which is how a cancel reaches runChain.
struct SoundManager::Chain {
  std::vector<Effect> effects;
  std::size_t next = 0;
  std::function<void(bool)> done;
  std::shared_ptr<engine::CancelState> state = std::make_shared<engine::CancelState>();
};

const std::vector<SoundManager::Effect>& SoundManager::effects() {
  static const std::vector<Effect> table = {
      {"FristMarker", "assets/sounds/FristMarkerSound.mp3"},
      {"Marker", "assets/sounds/MarkerSound.mp3"},
      {"CompleteSound", "assets/sounds/CompleteSound.mp3"},
      {"Start", "assets/sounds/start.mp3"},
      {"BtnClick", "assets/sounds/btn.mp3"},
      {"Finish", "assets/sounds/finish.mp3"},
  };
  return table;
}

SoundManager::SoundManager(engine::Scheduler& scheduler, PlayerFactory factory)
    : scheduler_(&scheduler), factory_(std::move(factory)) {}

SoundManager::~SoundManager() {
  chain_.cancel();
}

void SoundManager::setPlayerFactory(PlayerFactory factory) {
  factory_ = std::move(factory);
}

std::unique_ptr<engine::AudioPlayer> SoundManager::makePlayer() {
  // A factory that was set wins. Otherwise the audio output is checked anew for every player,
  // while the log line is written once.
  if (factory_) return factory_();
  if (engine::hasAudioOutput()) return std::make_unique<engine::QtAudioPlayer>(*scheduler_);
  if (!silentLogged_) {
    silentLogged_ = true;
    engine::logLine("sounds", QStringLiteral("no audio output device: sound effects are silent"));
  }
  return std::make_unique<engine::SilentAudioPlayer>(*scheduler_);
}

void SoundManager::preload(const QString& name, const QString& asset,
                           std::function<void(bool)> done) {
  std::unique_ptr<engine::AudioPlayer> owned = makePlayer();
  engine::AudioPlayer* player = owned.get();
  loading_.push_back(std::move(owned));
  // The player lives in loading_ until it reports; destroying the manager destroys it, and a
  // destroyed player reports nothing.
  player->load(engine::assetPath(asset),
               [this, player, name, asset, done = std::move(done)](bool ok, const QString& error) {
                 auto it = std::find_if(loading_.begin(), loading_.end(),
                                        [player](const auto& p) { return p.get() == player; });
                 if (it == loading_.end()) return;
                 // Taken out before the erase, which would otherwise destroy the player that is
                 // about to be stored.
                 std::unique_ptr<engine::AudioPlayer> loaded = std::move(*it);
                 loading_.erase(it);
                 // Only a successful load touches the slot, so a failed reload leaves the earlier
                 // player in place.
                 if (ok) {
                   auto& slot = players_[name];
                   if (slot) slot->release();
                   slot = std::move(loaded);
                 } else {
                   engine::logLine("sound preload failed", asset + " " + error);
                 }
                 if (done) done(ok);
               });
}

engine::Handle SoundManager::preloadInOrder(std::vector<Effect> effects,
                                            std::function<void(bool)> done) {
  auto chain = std::make_shared<Chain>();
  chain->effects = std::move(effects);
  chain->done = std::move(done);
  runChain(chain);
  return engine::Handle(chain->state);
}

void SoundManager::runChain(const std::shared_ptr<Chain>& chain) {
  if (chain->state->cancelled) return;
  // An empty list reports success at once, before preloadInOrder returns its handle.
  if (chain->next >= chain->effects.size()) {
    if (chain->done) chain->done(true);
    return;
  }
  // The position moves on before the load starts, so the callback's runChain takes the following
  // effect: with six effects it goes from 0 to 6, and the seventh call reports success.
  const Effect& effect = chain->effects[chain->next++];
  preload(effect.name, effect.asset, [this, chain](bool ok) {
    // A cancel during the load ends the chain without calling done, though a sound that loaded is
    // already stored by then.
    if (chain->state->cancelled) return;
    if (!ok) {
      // The effects after a failed one stay unloaded; playing them does nothing.
      if (chain->done) chain->done(false);
      return;
    }
    runChain(chain);
  });
}

void SoundManager::preloadAll() {
  chain_.cancel();
  chain_ = preloadInOrder(effects());
}

void SoundManager::play(const QString& name) {
  auto it = players_.find(name);
  if (it == players_.end() || !it->second || it->second->released()) {
    engine::logLine("sound not loaded", name);
    return;
  }
  engine::logLine("sound", name);
  it->second->play();
}

void SoundManager::dispose() {
  for (auto& [name, player] : players_)
    if (player) player->release();
}

// The manager keeps ownership: a later successful preload under the same name destroys the player
// returned here.
engine::AudioPlayer* SoundManager::player(const QString& name) const {
  auto it = players_.find(name);
  return it == players_.end() ? nullptr : it->second.get();
}
