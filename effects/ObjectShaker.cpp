/*
 * Displaces an object from its rest position by random points scaled with an amplitude and a
 * curve. Update chooses between a shake driven by the ball's distance, a timed shake started by
 * TriggerShake, an endless shake for a negative duration, and rest. The resulting ShakeOffset is
 * added to m_startPosition, which is read on enable and at start, so offsets do not build up from
 * frame to frame.
 */
#include "effects/ObjectShaker.h"

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/CameraShake.h"

namespace cc {

CC_COMPONENT(ObjectShaker)

void ObjectShaker::Fields(FieldList<ObjectShaker>& f) {
    using S = ObjectShaker;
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
        .add("timer", &S::timer)
        .add("m_startPosition", &S::m_startPosition);
}

void ObjectShaker::Awake() {
    // Seeding from the creation id gives the object its own repeatable sequence, so its shaking
    // takes no draws from the world's streams.
    m_random.reseed(gameObject().creationId() * 0x9e3779b97f4a7c15ull ^ 0x5ca1ab1e0bull);
}

void ObjectShaker::OnEnable() {
    m_startPosition = gameObject().localPosition();
}

void ObjectShaker::OnDisable() {
    // Back at rest, so the next enable reads the true rest position (a reused chunk's
    // pictures never creep).
    ShakeOffset = {0, 0, 0};
    gameObject().setLocalPosition(m_startPosition);
}

void ObjectShaker::Start() {
    m_startPosition = gameObject().localPosition();
}

// Copies the tunables, so later edits to duration or amplitude do not alter a timed shake already
// running. Triggering again during a shake restarts it at full length.
void ObjectShaker::TriggerShake() {
    shakeDuration = duration;
    shakeTotalDuration = duration;
    shakeAmount = amplitude;
}

Vec3 ObjectShaker::ShakePoint() {
    const Vec3 r = m_random.insideUnitSphere();
    // An axis component of 0 keeps the object still along that axis.
    return {r.x * shakeAxis.x, r.y * shakeAxis.y, r.z * shakeAxis.z};
}

void ObjectShaker::Update() {
    const float dt = world().time().deltaTime;
    const CharacterBall* ball = CharacterBall::InstanceIn(world());
    const bool near = ball && distance > 0;
    const float d =
        near ? Vec3::distance(gameObject().position(), ball->gameObject().position()) : 0.f;
    if (shakeByDistanceOnly && near) {
        if (d <= distance) {
            // The strength fades linearly with distance: with a reach of 10, a ball 2.5 away gives
            // 0.75 and one at 10 gives 0.
            ShakeOffset = ShakePoint() * (amplitude * ShakeCurve(timer) * (1 - d / distance));
            timer += dt;
        } else {
            ShakeOffset = {0, 0, 0};  // out of reach: back at rest
        }
    } else if (shakeDuration > 0 && dt != 0) {
        float w = 1;
        if (shakeByDistance && near) w = d <= distance ? 1 - d / distance : 0;
        // This falls from 1 towards 0, so the curve is read from its end to its start: 0.5 s left
        // of 2 s reads it at 0.25.
        const float left = shakeTotalDuration > 0 ? shakeDuration / shakeTotalDuration : 0;
        ShakeOffset = ShakePoint() * (shakeAmount * ShakeCurve(left) * w);
        shakeDuration -= dt;
    } else if (duration < 0 && dt != 0) {
        // A negative duration never counts as time left, so the shake goes on without a trigger,
        // and the curve is read at the growing timer.
        ShakeOffset = ShakePoint() * (amplitude * ShakeCurve(timer));
        timer += dt;
    } else if (dt != 0) {
        shakeDuration = 0;
        ShakeOffset = {0, 0, 0};
    }
    // In a frame of zero length the timed, endless and rest cases are all skipped, so a pause
    // holds the last offset.
    gameObject().setLocalPosition(m_startPosition + ShakeOffset);
}

}  // namespace cc
