/*
 * Borrows effect copies from the particle manager and hands them back. The two spawn functions
 * differ in placement: one passes a fixed pose, the other a parent to ride on. Returning switches
 * a copy off and, if there is a manager, moves it away from its former holder.
 */
#include "gameplay/EffectSpawn.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/DisableEffect.h"
#include "run/ParticleManager.h"

namespace cc {

GameObject* SpawnEffect(World& world, const TemplateRef& effect, const GameObject& at) {
    if (!effect) return nullptr;
    ParticleManager* pm = ParticleManager::InstanceIn(world);
    return pm ? pm->SpawnParticle(effect, at.position(), at.rotation()) : nullptr;
}

GameObject* SpawnEffectOn(World& world, const TemplateRef& effect, GameObject& parent) {
    if (!effect) return nullptr;
    ParticleManager* pm = ParticleManager::InstanceIn(world);
    return pm ? pm->SpawnParticle(effect, parent) : nullptr;
}

void ReturnEffect(World& world, GameObject& fx) {
    fx.SetActive(false);
    if (ParticleManager* pm = ParticleManager::InstanceIn(world)) fx.SetParent(&pm->gameObject());
}

void ReturnAttachedEffects(World& world, GameObject& holder) {
    // Gathered first, because ReturnEffect() can move a child to another parent, which would shift
    // the indices of a loop over the holder.
    std::vector<GameObject*> copies;
    for (int i = 0; i < holder.childCount(); ++i) {
        GameObject* child = holder.child(i);
        const DisableEffect* end = child->GetComponent<DisableEffect>();
        if (end && end->BelongsToParticleManager) copies.push_back(child);
    }
    for (GameObject* fx : copies) ReturnEffect(world, *fx);
}

}  // namespace cc
