/*
 * Computes one source's random offset each frame and adds it to the CameraShake of the same world.
 * Update measures the ball's distance and picks a step: the proximity step needs no trigger and
 * follows timer, while the timed step uses up the time set by TriggerShake. Without a ball, or
 * with distance at 0 or below, a proximity source takes the timed step too.
 */
#include "run/CameraShaker.h"

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/CameraShake.h"

namespace cc {

CC_COMPONENT(CameraShaker)

void CameraShaker::Fields(FieldList<CameraShaker>& f) {
    using S = CameraShaker;
    f.add("ShakeCurve", &S::ShakeCurve)
        .add("shakeDuration", &S::shakeDuration)
        .add("shakeTotalDuration", &S::shakeTotalDuration)
        .add("shakeAmount", &S::shakeAmount)
        .add("shakeAxis", &S::shakeAxis)
        .add("ShakeOffset", &S::ShakeOffset)
        .add("duration", &S::duration)
        .add("amplitude", &S::amplitude)
        .add("shakeByDistanceOnly", &S::shakeByDistanceOnly)
        .add("shakeByDistance", &S::shakeByDistance)
        .add("distance", &S::distance)
        .add("timer", &S::timer);
}

void CameraShaker::TriggerShake() {
    shakeDuration = duration;
    shakeTotalDuration = duration;
    shakeAmount = amplitude;
}

void CameraShaker::Update() {
    const float dt = world().time().deltaTime;
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    // True when a distance can be measured, not when the ball is near: the steps compare d with
    // distance themselves. It also keeps distance from being a zero divisor.
    const bool inRange = ball && distance > 0;
    const float d =
        inRange ? Vec3::distance(gameObject().position(), ball->gameObject().position()) : 0.f;
    if (shakeByDistanceOnly && inRange)
        ProximityStep(dt, d);
    else
        TimedStep(dt, inRange, d);
}

void CameraShaker::ProximityStep(float dt, float d) {
    // Returning here leaves timer as it is, so the curve continues from the same point when the
    // ball comes back.
    if (d > distance) {
        ShakeOffset = {0, 0, 0};
        return;
    }
    const float weight = 1 - d / distance;
    ShakeOffset = WeightedShakePoint(world(), shakeAxis) * (amplitude * ShakeCurve(timer) * weight);
    timer += dt;
    if (auto* shake = CameraShake::InstanceIn(world())) shake->AddExternalShake(ShakeOffset);
}

void CameraShaker::TimedStep(float dt, bool inRange, float d) {
    if (shakeDuration <= 0 || dt == 0) {
        // A pause holds a running shake; it carries on when the game does.
        if (shakeDuration <= 0) shakeDuration = 0;
        ShakeOffset = {0, 0, 0};
        return;
    }
    float weight = 1;
    if (shakeByDistance && inRange) weight = d > distance ? 0.f : 1 - d / distance;
    const float left = shakeTotalDuration > 0 ? shakeDuration / shakeTotalDuration : 0.f;
    const float strength = shakeAmount * ShakeCurve(left);
    ShakeOffset = WeightedShakePoint(world(), shakeAxis) * (strength * weight);
    // Time runs down at weight 0 too, so a shake triggered while the ball is far away can end
    // without being seen.
    shakeDuration -= dt;
    if (weight != 0 && strength != 0)
        if (auto* shake = CameraShake::InstanceIn(world())) shake->AddExternalShake(ShakeOffset);
}

}  // namespace cc
