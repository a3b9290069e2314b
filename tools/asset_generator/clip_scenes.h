#pragma once

#include <memory>

#include "asset_generator/clip_maker.h"

/// The long brand reveal: the gate mark sweeps in, the wordmark slides out beside it.
std::unique_ptr<ClipScene> makeLogoReveal(const QSizeF& size);
/// The short sting before a participant view: bars flash past and the lockup lands.
std::unique_ptr<ClipScene> makeLogoSting(const QSizeF& size);
/// Slanted purple bars wipe over the screen, carry the lockup, and wipe off again.
std::unique_ptr<ClipScene> makeSlashWipe(const QSizeF& size);
/// Lane-coloured speed streaks fill the screen and part around the lockup.
std::unique_ptr<ClipScene> makeLaneStreaks(const QSizeF& size);
/// A flight through a tunnel of racing gates that ends on the lockup.
std::unique_ptr<ClipScene> makeGateTunnel(const QSizeF& size);
