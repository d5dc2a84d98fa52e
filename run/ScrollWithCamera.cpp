/*
 * Places the object between its recorded start and the camera rig after each frame's updates. The
 * start is stored without the level offset and gets the current offset back in LateUpdate(), so
 * both ends of the blend are in world coordinates.
 */
#include "run/ScrollWithCamera.h"

#include "platform/GameObject.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(ScrollWithCamera)

namespace {
Vec3 levelOffset(const World& w) {
    const GameManager* gm = GameManager::InstanceIn(w);
    // Without a game manager the offset is zero, and level and world coordinates coincide.
    return gm ? gm->m_levelOffset : Vec3{0, 0, 0};
}
}  // namespace

void ScrollWithCamera::Fields(FieldList<ScrollWithCamera>& f) {
    using S = ScrollWithCamera;
    f.add("m_startPosition", &S::m_startPosition)
        .add("ScrollFactor", &S::ScrollFactor)
        .add("ResetsWhenEnabled", &S::ResetsWhenEnabled)
        .add("m_savedPos", &S::m_savedPos);
}

void ScrollWithCamera::Record() {
    m_startPosition = gameObject().position() - levelOffset(world());
    m_savedPos = true;
}

void ScrollWithCamera::OnEnable() {
    if (ResetsWhenEnabled && m_savedPos)
        gameObject().setPosition(m_startPosition);
    else
        Record();
}

void ScrollWithCamera::Start() {
    Record();
}

void ScrollWithCamera::LateUpdate() {
    const FollowBall* rig = FollowBall::InstanceIn(world());
    if (!rig) return;
    // With a start y of 20, an offset of -100 and the rig at -60, s.y is -80 and a factor of 0.1
    // gives -78. Depth keeps its recorded value.
    const Vec3 s = m_startPosition + levelOffset(world());
    const Vec3 r = rig->gameObject().position();
    gameObject().setPosition(
        {s.x + (r.x - s.x) * ScrollFactor, s.y + (r.y - s.y) * ScrollFactor, m_startPosition.z});
}

}  // namespace cc
