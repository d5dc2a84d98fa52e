/*
 * Chases a fresh random point each frame at limited speed; the points are centred on the stored
 * start position, so the jitter does not wander off.
 */
#include "effects/ObjectShake.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(ObjectShake)

void ObjectShake::Start() {
    originPosition = gameObject().position();
}

void ObjectShake::Update() {
    if (!isShaking) return;
    const Vec3 target = originPosition + world().effectsRandom().insideUnitSphere();
    const Vec3 at = gameObject().position();
    const Vec3 gap = target - at;
    const float step = shake_speed * world().time().deltaTime;
    const float d = gap.length();
    // Taking the target itself when it lies within the step prevents overshooting and a division
    // by zero.
    gameObject().setPosition(d <= step || d <= 0 ? target : at + gap * (step / d));
}

}  // namespace cc
