/*
 * Forwards the sound name unchanged to the shared sound manager.
 */
#include "app/pages/parts/cam/cam_sound.h"

#include "app/managers/sound_manager.h"
#include "app/untils/my_consts.h"

void playCamSound(const QString& name) {
  MyConsts::sounds().play(name);
}
