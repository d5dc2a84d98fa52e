#include "gameplay/RotateIntervalModifier.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(RotateIntervalModifier)

namespace {

// Angles as drawn: x and y are the object's own, z its world angle about the screen axis, so
// that a negated step turns a mirrored object the mirrored way.
Vec3 Angles(const GameObject& o) {
    Vec3 e = o.localEulerAngles();
    e.z = o.rotation();
    return e;
}

void SetAngles(GameObject& o, Vec3 a) {
    o.setLocalEulerAngles({a.x, a.y, o.localEulerAngles().z});
    o.setRotation(a.z);
}

}  // namespace

void RotateIntervalModifier::Fields(FieldList<RotateIntervalModifier>& f) {
    using R = RotateIntervalModifier;
    f.add("DtModifier", &R::DtModifier)
        .add("m_rotationAmount", &R::m_rotationAmount)
        .add("m_rotationSpeed", &R::m_rotationSpeed)
        .add("m_rotationInterval", &R::m_rotationInterval)
        .add("m_initialRotation", &R::m_initialRotation)
        .add("m_rotation", &R::m_rotation)
        .add("m_destination", &R::m_destination)
        .add("m_timer", &R::m_timer)
        .add("m_body", &R::m_body)
        .add("m_dtAdjust", &R::m_dtAdjust)
        .add("m_currentRotationSpeed", &R::m_currentRotationSpeed);
}

void RotateIntervalModifier::TakeStartValues() {
    m_rotation = m_destination = Angles(gameObject());
    m_timer = m_rotationInterval;
    const bool mirrored = gameObject().lossyScale().x < 0;
    m_currentRotationSpeed = mirrored ? -m_rotationAmount : m_rotationAmount;
}

// The first enable comes before the first activation: the object starts from
// m_initialRotation as authored ((0, 0, 0) by default), the first activation records those
// angles and every later enable returns to them.
void RotateIntervalModifier::OnEnable() {
    SetAngles(gameObject(), m_initialRotation);
    TakeStartValues();
    CopyChunkOffset(gameObject());
}

void RotateIntervalModifier::Start() {
    if (!m_body) m_body = gameObject().GetComponent<Rigidbody2D>();
    m_initialRotation = Angles(gameObject());
    TakeStartValues();
}

void RotateIntervalModifier::Advance(float dt, float& timer, Vec3& rotation,
                                     Vec3& destination) const {
    timer -= dt;
    if (timer <= 0) {
        destination += m_currentRotationSpeed;
        timer = m_rotationInterval;
    }
    // Straight towards the goal in angle space, at most m_rotationSpeed x dt this frame.
    const Vec3 toGoal = destination - rotation;
    const float remaining = toGoal.length();
    const float stepLength = std::min(m_rotationSpeed * dt, remaining);
    if (remaining > 0) rotation += toGoal * (stepLength / remaining);
    if (stepLength >= remaining) rotation = destination;
}

void RotateIntervalModifier::Update() {
    Advance(ScaledDeltaTime(), m_timer, m_rotation, m_destination);
    if (Rigidbody2D* body = m_body.get(); body && body->hasBody())
        body->MoveRotation(m_rotation.z);
    else
        SetAngles(gameObject(), m_rotation);
}

float RotateIntervalModifier::AngleAfter(int frames, float frameDt) const {
    if (frames <= 0) return gameObject().rotation();
    Run run = StartRun(frameDt);
    while (run.frames < frames) Step(run);
    return run.rotation.z;
}

RotateIntervalModifier::Run RotateIntervalModifier::StartRun(float frameDt) const {
    Run run;
    run.dt = frameDt * world().deltaScale * LocalDtFactor();
    run.timer = m_timer;
    run.rotation = m_rotation;
    run.destination = m_destination;
    return run;
}

}  // namespace cc
