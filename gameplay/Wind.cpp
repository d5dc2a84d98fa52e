#include "gameplay/Wind.h"

#include <algorithm>
#include <cmath>

#include "core/Utils.h"
#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"

namespace cc {

Wind* Wind::GetWindFromObject(const GameObject* object) {
    return object ? object->GetComponentInParent<Wind>(true) : nullptr;
}

void Wind::Awake() {
    if (BoxCollider2D* zone = WindCollider.get()) {
        const Vec3 scale = zone->gameObject().localScale();
        WindWidth = std::max(zone->size.x * scale.x, zone->size.y * scale.y);
    }
}

Vec2 Wind::GetWindForce(Vec3 position) const {
    const float d = Vec3::distance(position, gameObject().position());
    const float p = Utils::GetProgressBetween(d, 0, WindWidth);
    // The edge term grows with the fan's horizontal size; a chunk's mirror flips the direction
    // (through up()) but must not turn the edge push into a pull.
    const float sizeX = std::abs(gameObject().lossyScale().x);
    const float strength =
        WindForceRange.x * sizeX + (1 - p) * (WindForceRange.y - WindForceRange.x);
    return gameObject().up() * strength;
}

void Wind::ApplyWind(CharacterBall& ball) const {
    ball.ApplyWind(GetWindForce(ball.gameObject().position()));
}

CC_COMPONENT(Wind)

}  // namespace cc
