#include "gameplay/RotationModifier.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(RotationModifier)

void RotationModifier::Fields(FieldList<RotationModifier>& f) {
    using R = RotationModifier;
    f.add("DtModifier", &R::DtModifier)
        .add("m_rotationSpeed", &R::m_rotationSpeed)
        .add("m_rotationDuration", &R::m_rotationDuration)
        .add("m_useBothRotations", &R::m_useBothRotations)
        .add("m_rotation2Speed", &R::m_rotation2Speed)
        .add("m_rotation2Duration", &R::m_rotation2Duration)
        .add("m_currentSpeed", &R::m_currentSpeed)
        .add("m_timer", &R::m_timer)
        .add("m_body", &R::m_body)
        .add("m_dtAdjust", &R::m_dtAdjust);
}

bool RotationModifier::IsMirrored() const {
    return gameObject().lossyScale().x < 0;
}

void RotationModifier::OnEnable() {
    if (!m_body) m_body = gameObject().GetComponent<Rigidbody2D>();
    // A reused chunk starts its spinners and swings from their authored angles: carrying on
    // from wherever the last use stopped would shift a swing's range at every reuse.
    if (!recorded_) {
        authoredAngles_ = gameObject().localEulerAngles();
        recorded_ = true;
    } else {
        gameObject().setLocalEulerAngles(authoredAngles_);
    }
    CopyChunkOffset(gameObject());
    m_currentSpeed = IsMirrored() ? -m_rotationSpeed : m_rotationSpeed;
    m_timer = m_rotationDuration;
}

void RotationModifier::NextRate(bool mirrored, Vec3& speed, float& timer) const {
    const Vec3 unmirrored = mirrored ? -speed : speed;
    if (unmirrored == m_rotationSpeed) {
        speed = m_rotation2Speed;
        timer = m_rotation2Duration;
    } else {
        speed = m_rotationSpeed;
        timer = m_rotationDuration;
    }
    if (mirrored) speed = -speed;
}

void RotationModifier::Update() {
    const float dt = ScaledDeltaTime();
    const bool mirrored = IsMirrored();
    if (m_useBothRotations) {
        m_timer -= dt;
        if (m_timer <= 0) NextRate(mirrored, m_currentSpeed, m_timer);
    }

    // Angles as drawn: x and y are the object's own, z its world angle about the screen axis,
    // so that a negated rate turns a mirrored object the mirrored way.
    GameObject& o = gameObject();
    const Vec3 step = m_currentSpeed * dt;
    if (Rigidbody2D* body = m_body.get(); body && body->hasBody()) {
        body->MoveRotation(body->rotation() + step.z);
    } else {
        const Vec3 e = o.localEulerAngles();
        const float z = o.rotation() + step.z;
        o.setLocalEulerAngles({e.x + step.x, e.y + step.y, e.z});
        o.setRotation(z);
    }
}

float RotationModifier::TurnAfter(int frames, float frameDt) const {
    const float step = frameDt * world().deltaScale * LocalDtFactor();
    if (!m_useBothRotations || step <= 0) return m_currentSpeed.z * step * std::max(frames, 0);
    // Whole stretches at one rate: the frame whose countdown reaches 0 turns at the next rate.
    const bool mirrored = IsMirrored();
    Vec3 speed = m_currentSpeed;
    float timer = m_timer;
    float turned = 0;
    int left = frames;
    while (left > 0) {
        const int before = static_cast<int>(std::ceil(timer / step)) - 1;  // frames at this rate
        if (before >= left) {
            turned += speed.z * step * left;
            break;
        }
        const int same = std::max(before, 0);
        turned += speed.z * step * same;
        left -= same;
        NextRate(mirrored, speed, timer);
        turned += speed.z * step;  // the switching frame
        --left;
    }
    return turned;
}

}  // namespace cc
