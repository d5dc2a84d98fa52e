/*
 * Turns the running bump or timed shake, plus the offsets added by other sources, into one
 * ShakeOffset per frame. ShakeCamera and BumpCamera only store parameters, which Update then uses
 * up. While a bump lasts, the timed shake neither shows nor loses time, so it carries on
 * afterwards.
 */
#include "run/CameraShake.h"

#include "platform/World.h"

namespace cc {

CC_COMPONENT(CameraShake)

void CameraShake::Fields(FieldList<CameraShake>& f) {
    using S = CameraShake;
    f.add("ShakeCurve", &S::ShakeCurve)
        .add("shakeDuration", &S::shakeDuration)
        .add("shakeTotalDuration", &S::shakeTotalDuration)
        .add("shakeAmount", &S::shakeAmount)
        .add("shakeAxis", &S::shakeAxis)
        .add("bumpAmount", &S::bumpAmount)
        .add("bumpFriction", &S::bumpFriction)
        .add("bumpDir", &S::bumpDir)
        .add("ShakeOffset", &S::ShakeOffset)
        .add("ExternalShakeOffset", &S::ExternalShakeOffset);
}

Vec3 WeightedShakePoint(World& world, Vec3 axis) {
    const Vec3 r = world.effectsRandom().insideUnitSphere();
    return {r.x * axis.x, r.y * axis.y, r.z * axis.z};
}

void CameraShake::ShakeCamera(float duration, float amplitude) {
    shakeDuration = duration;
    shakeTotalDuration = duration;
    shakeAmount = amplitude;
}

void CameraShake::BumpCamera(float amplitude, float friction, Vec3 dir) {
    bumpAmount = amplitude;
    bumpFriction = friction;
    bumpDir = dir;
}

void CameraShake::AddExternalShake(Vec3 offset) {
    ExternalShakeOffset += offset;
}

void CameraShake::Update() {
    const float dt = world().time().deltaTime;
    Vec3 offset{0, 0, 0};
    if (bumpAmount > 0) {
        // A bump wins over a timed shake and decays per frame, not per second.
        offset = bumpDir * bumpAmount;
        bumpAmount *= bumpFriction;
        // Multiplying alone would not bring the bump to 0, so this cutoff ends it: 0.1 at friction
        // 0.5 goes 0.05, 0.025, 0.0125, then 0.00625, which becomes 0.
        if (bumpAmount <= 0.01f) bumpAmount = 0;
    } else if (shakeDuration > 0 && dt != 0) {
        // With 0.125 s left of 0.5 s this is 0.25, and the default linear curve then gives a
        // quarter of shakeAmount.
        const float left = shakeTotalDuration > 0 ? shakeDuration / shakeTotalDuration : 0.f;
        offset = WeightedShakePoint(world(), shakeAxis) * (shakeAmount * ShakeCurve(left));
        shakeDuration -= dt;
    } else if (shakeDuration <= 0) {
        shakeDuration = 0;
    }
    // Paused (frame time 0): no offset, and the shake's time left waits for the game.
    ShakeOffset = offset + ExternalShakeOffset;
    // A contribution counts for one frame, so a source has to add its offset again every frame.
    ExternalShakeOffset = {0, 0, 0};
}

}  // namespace cc
