/*
 * Passes the upgrade level's row of a table to the ball's boost.
 */
#include "gameplay/Powerup_Boost.h"

#include "gameplay/CharacterBall.h"

namespace cc {

void Powerup_Boost::ApplyBoost() {
    const int level = UpgradeLevel(InventoryManager::POWERUP_BOOST, BoostValues.size());
    CharacterBall* ball = Ball();
    // Checked before the cast, which would turn -1 into a huge index.
    if (level < 0 || !ball) return;
    const BoostValue& v = BoostValues[static_cast<size_t>(level)];
    ball->Boost(v.speed, v.duration);
}

CC_COMPONENT(Powerup_Boost)

}  // namespace cc
