#include "gameplay/Powerup.h"

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

void Powerup::Collect() {
    if (!CollectOnce()) return;
    ApplyEffect();
    world().Destroy(gameObject());
}

CharacterBall* Powerup::Ball() const {
    return CharacterBall::InstanceIn(world());
}

CC_COMPONENT(Powerup)

}  // namespace cc
