/*
 * Passes the held time scale and its duration to the game manager; without one nothing is frozen.
 */
#include "gameplay/Powerup_Freeze.h"

#include "run/GameManager.h"

namespace cc {

void Powerup_Freeze::ApplyEffect() {
    if (auto* gm = GameManager::InstanceIn(world())) gm->Freeze(DtScaleLock, Duration);
}

CC_COMPONENT(Powerup_Freeze)

}  // namespace cc
