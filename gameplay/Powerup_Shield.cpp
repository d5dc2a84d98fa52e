/*
 * Gives the ball a shield whose duration is read from a table by upgrade level.
 */
#include "gameplay/Powerup_Shield.h"

#include "gameplay/CharacterBall.h"

namespace cc {

void Powerup_Shield::ApplyEffect() {
    const int level = UpgradeLevel(InventoryManager::POWERUP_SHIELD, ShieldDurations.size());
    CharacterBall* ball = Ball();
    // Leaves before a negative level can index the table.
    if (level < 0 || !ball) return;
    ball->EnableShield(ShieldDurations[static_cast<size_t>(level)]);
}

CC_COMPONENT(Powerup_Shield)

}  // namespace cc
