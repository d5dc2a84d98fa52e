/*
 * Keeps the equalizer wall in step with the level and its sections stacked. Awake records the
 * wall's local position at offset zero; each LateUpdate re-derives the position from that record
 * plus the level offset, so no error builds up. It then restacks the sections, in that order
 * because the restack test reads world heights.
 */
#include "run/EqualizerWall.h"

#include <limits>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/Equalizer.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(EqualizerWall)

void EqualizerWall::Fields(FieldList<EqualizerWall>& f) {
    f.add("m_startPosition", &EqualizerWall::m_startPosition)
        .add("m_sectionBase", &EqualizerWall::m_sectionBase);
}

void EqualizerWall::Awake() {
    m_startPosition = gameObject().localPosition();
}

void EqualizerWall::LateUpdate() {
    const GameManager* gm = GameManager::InstanceIn(world());
    const Vec3 at = m_startPosition + (gm ? gm->m_levelOffset : Vec3{});
    if (!(gameObject().localPosition() == at)) gameObject().setLocalPosition(at);
    Restack();
}

void EqualizerWall::Restack() {
    const GameManager* gm = GameManager::InstanceIn(world());
    const FollowBall* follow = FollowBall::InstanceIn(world());
    if (!gm || !follow || gm->m_equalizers.empty()) return;
    float lowest = std::numeric_limits<float>::max();
    for (const Ref<GameObject>& o : gm->m_equalizers)
        if (o) lowest = std::min(lowest, o->position().y);
    if (follow->GetHeighestPoint() >= lowest) return;
    float k = 0;
    for (const Ref<GameObject>& o : gm->m_equalizers) {
        Equalizer* e = o ? o->GetComponent<Equalizer>() : nullptr;
        if (!e) continue;
        // k counts only the sections placed, so an empty reference leaves no gap. With heights of
        // 20 the offsets are 0, 20 and 40.
        o->setLocalPosition(m_sectionBase + Vec3{0, e->m_equalizerHeight * k, 0});
        e->ClearCells();
        k += 1;
    }
}

}  // namespace cc
