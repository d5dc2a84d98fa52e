/*
 * Shifts an object by a fraction of the camera rig's motion between frames. Enabling and starting
 * record where the rig is, and each LateUpdate moves by the difference from that record and then
 * renews it.
 */
#include "run/BackgroundScroll.h"

#include "platform/GameObject.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(BackgroundScroll)

void BackgroundScroll::Fields(FieldList<BackgroundScroll>& f) {
    f.add("m_lastPosition", &BackgroundScroll::m_lastPosition)
        .add("ScrollFactor", &BackgroundScroll::ScrollFactor);
}

void BackgroundScroll::Remember() {
    const GameManager* gm = GameManager::InstanceIn(world());
    const FollowBall* rig = FollowBall::InstanceIn(world());
    if (gm && rig)
        m_lastPosition = rig->gameObject().position() - gm->m_levelOffset;
    else
        m_lastPosition = gameObject().position();
}

// Recorded afresh here, so that rig motion from a disabled spell does not arrive as one jump.
void BackgroundScroll::OnEnable() {
    Remember();
}

void BackgroundScroll::Start() {
    Remember();
}

void BackgroundScroll::LateUpdate() {
    const FollowBall* rig = FollowBall::InstanceIn(world());
    if (!rig) return;
    const GameManager* gm = GameManager::InstanceIn(world());
    const Vec3 p = rig->gameObject().position() - (gm ? gm->m_levelOffset : Vec3{0, 0, 0});
    // With ScrollFactor 0.1, a rig that climbs 5 units carries the object up 0.5.
    gameObject().translate((p - m_lastPosition) * ScrollFactor);
    m_lastPosition = p;
}

}  // namespace cc
