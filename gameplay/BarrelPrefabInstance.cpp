#include "gameplay/BarrelPrefabInstance.h"

#include "gameplay/Barrel.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "platform/GameObject.h"

namespace cc {

void BarrelPrefabInstance::Fields(FieldList<BarrelPrefabInstance>& f) {
    AddPrefabInstanceFields(f);
    using B = BarrelPrefabInstance;
    f.add("m_animationCurve", &B::m_animationCurve)
        .add("m_endPositionOffset", &B::m_endPositionOffset)
        .add("m_autoFireDelay", &B::m_autoFireDelay)
        .add("m_barrelStrength", &B::m_barrelStrength)
        .add("StartTime", &B::StartTime)
        .add("PauseAfterFireDuration", &B::PauseAfterFireDuration)
        .add("LockAtAngle", &B::LockAtAngle)
        .add("LockedAngle", &B::LockedAngle)
        .add("m_barrelTarget", &B::m_barrelTarget);
}

void BarrelPrefabInstance::ApplyDefaults() {
    GameObject* copy = instance.get();
    if (!copy) return;
    if (auto* moving = copy->GetComponent<MovingBarrel>()) {
        moving->m_endPositionOffset = m_endPositionOffset;
        moving->m_animationCurve = m_animationCurve;
        moving->m_autoFireDelay = m_autoFireDelay;
        moving->m_shootingForce *= m_barrelStrength;
        moving->PauseAfterFireDuration = PauseAfterFireDuration;
        moving->StartTime = StartTime;
        // The copy woke up before these settings: restart its path with them.
        moving->OnSpawn();
    } else if (auto* pivoting = copy->GetComponent<PivotingBarrel>()) {
        pivoting->m_pivot = m_animationCurve;
        pivoting->m_autoFireDelay = m_autoFireDelay;
        pivoting->m_shootingForce *= m_barrelStrength;
        pivoting->StartTime = StartTime;
        pivoting->OnSpawn();  // restart the swing at the new phase
    } else if (auto* barrel = copy->GetComponent<Barrel>()) {
        barrel->m_autoFireDelay = m_autoFireDelay;
        barrel->m_shootingForce *= m_barrelStrength;
        barrel->m_lockAtAngle = LockAtAngle;
        barrel->m_lockedAngle = LockedAngle;
        barrel->m_barrelTarget = m_barrelTarget;
    }
}

CC_COMPONENT(BarrelPrefabInstance)

}  // namespace cc
