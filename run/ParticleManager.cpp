/*
 * Has a fixed number of copies of each effect made in the cache depot and lends them out. Start
 * launches Prepare, which waits for the depot to exist; both SpawnParticle forms then look for a
 * free copy through FindFree and return null when there is none.
 */
#include "run/ParticleManager.h"

#include "run/CacheDepot.h"

namespace cc {

CC_COMPONENT(ParticleManager)

void ParticleManager::Start() {
    MonoSingleton::Start();
    if (KeepAliveOrDestroyDuplicate()) StartCoroutine(Prepare());
}

Routine ParticleManager::Prepare() {
    co_await Wait::Frame();
    while (!CacheDepot::InstanceIn(world())) co_await Wait::Frame();

    // Each entry is worth an equal share of the progress: with 4 entries a share is 0.25, and a
    // cacheCount of 5 adds 0.05 per copy.
    const float step = Particles.empty() ? 0.f : 1.f / static_cast<float>(Particles.size());
    for (size_t i = 0; i < Particles.size(); ++i) {
        const CacheInfo& info = Particles[i];
        CacheDepot* depot = CacheDepot::InstanceIn(world());
        if (depot && info.prefab) {
            for (int c = 0; c < info.cacheCount; ++c) {
                depot->CacheInstance(kCacheKey, *info.prefab, true, -1);
                loadingPercentage += step / static_cast<float>(info.cacheCount);
            }
        }
        co_await Wait::Frame();
    }
    // Set outright, because entries without a template add nothing and rounded steps may not sum
    // to exactly 1.
    loadingPercentage = 1;
    if (CacheDepot* depot = CacheDepot::InstanceIn(world())) depot->DisableAll(kCacheKey);
}

GameObject* ParticleManager::FindFree(const Prefab* prefab) const {
    if (!prefab) return nullptr;
    const CacheDepot* depot = CacheDepot::InstanceIn(world());
    return depot ? depot->GetInstanceOfType(kCacheKey, prefab->name()) : nullptr;
}

GameObject* ParticleManager::SpawnParticle(const Prefab* prefab, Vec3 position, float rotation) {
    GameObject* fx = FindFree(prefab);
    if (!fx) return nullptr;
    fx->setPosition(position);
    fx->setRotation(rotation);
    // Switched on last, so the effect becomes active already in place.
    fx->SetActive(true);
    return fx;
}

GameObject* ParticleManager::SpawnParticle(const Prefab* prefab, GameObject& parent) {
    GameObject* fx = FindFree(prefab);
    if (!fx) return nullptr;
    fx->SetParent(&parent);
    fx->setLocalPosition({0, 0, 0});
    fx->SetActive(true);
    return fx;
}

}  // namespace cc
