#include "gameplay/BarrelPrefabInstance.h"

#include <memory>
#include <typeindex>

#include "gameplay/Barrel.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"

namespace cc {

namespace {

// The shooting force that `prefab` gives the barrel component `placed` of its copy `copy`: the
// authored value, else the type's default. A copy from the pool may still carry an earlier
// placement's strength; the current value stands only when the template cannot tell.
float TemplateForce(const Prefab* prefab, const GameObject& copy, const Barrel& placed) {
    if (!prefab || prefab->roots().empty()) return placed.m_shootingForce;
    const Prefab::Node& root = prefab->nodes()[static_cast<size_t>(prefab->roots().front())];
    const auto& comps = copy.components();
    for (size_t k = 0; k < comps.size() && k < root.components.size(); ++k) {
        if (comps[k].get() != &placed) continue;
        const Prefab::ComponentSpec& spec = root.components[k];
        if (spec.type->type != std::type_index(typeid(placed))) break;
        const FieldInfo* force = spec.type->field("m_shootingForce");
        for (const Prefab::Field& f : spec.fields)
            if (f.info == force && f.value->is_number()) return f.value->get<float>();
        const std::unique_ptr<Component> fresh = spec.type->create();
        return static_cast<const Barrel&>(*fresh).m_shootingForce;
    }
    return placed.m_shootingForce;
}

}  // namespace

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
    // The strength applies once per placement, to the template's force.
    auto strengthen = [&](Barrel& barrel) {
        barrel.m_shootingForce = TemplateForce(prefab.get(), *copy, barrel) * m_barrelStrength;
    };
    if (auto* moving = copy->GetComponent<MovingBarrel>()) {
        moving->m_endPositionOffset = m_endPositionOffset;
        moving->m_animationCurve = m_animationCurve;
        moving->m_autoFireDelay = m_autoFireDelay;
        strengthen(*moving);
        moving->PauseAfterFireDuration = PauseAfterFireDuration;
        moving->StartTime = StartTime;
        // The copy woke up before these settings: restart its path with them.
        moving->OnSpawn();
    } else if (auto* pivoting = copy->GetComponent<PivotingBarrel>()) {
        pivoting->m_pivot = m_animationCurve;
        pivoting->m_autoFireDelay = m_autoFireDelay;
        strengthen(*pivoting);
        pivoting->StartTime = StartTime;
        pivoting->OnSpawn();  // restart the swing at the new phase
    } else if (auto* barrel = copy->GetComponent<Barrel>()) {
        barrel->m_autoFireDelay = m_autoFireDelay;
        strengthen(*barrel);
        barrel->m_lockAtAngle = LockAtAngle;
        barrel->m_lockedAngle = LockedAngle;
        barrel->m_barrelTarget = m_barrelTarget;
    }
}

CC_COMPONENT(BarrelPrefabInstance)

}  // namespace cc
