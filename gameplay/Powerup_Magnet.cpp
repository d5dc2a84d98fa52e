/*
 * Opens the ball's magnet with the values stored for the upgrade level.
 */
#include "gameplay/Powerup_Magnet.h"

#include "gameplay/CharacterBall.h"

namespace cc {

void Powerup_Magnet::ApplyEffect() {
    const int level = UpgradeLevel(InventoryManager::POWERUP_MAGNET, MagnetValues.size());
    CharacterBall* ball = Ball();
    // The pickup is still used up here: Collect switches it off after this returns.
    if (level < 0 || !ball) return;
    const MagnetValue& v = MagnetValues[static_cast<size_t>(level)];
    ball->EnableMagnet(v.radius, v.duration);
}

CC_COMPONENT(Powerup_Magnet)

}  // namespace cc
