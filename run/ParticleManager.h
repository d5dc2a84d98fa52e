#pragma once
// Hands out particle effects from copies made ahead of time in the cache depot under
// "Particles": every listed effect gets exactly cacheCount copies for the whole program, and
// a request when all of them are in use finds nothing.
//
//   if (auto* pm = ParticleManager::Instance()) pm->SpawnParticle(ShootParticle, pos, angle);
//
// A copy is free again when it switches itself off (DisableEffect does that when it ends).
// The manager survives scene loads; a later duplicate destroys itself when first active.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ParticleManager : public MonoSingleton<ParticleManager> {
  public:
    // The cache key of the effect copies.
    static constexpr const char* kCacheKey = "Particles";

    // One effect to prepare.
    struct CacheInfo {
        TemplateRef prefab;  // the effect's template
        int cacheCount = 1;  // copies to prepare

        static void Fields(StructFieldList<CacheInfo>& f) {
            f.add("prefab", &CacheInfo::prefab).add("cacheCount", &CacheInfo::cacheCount);
        }
    };

    std::vector<CacheInfo> Particles;  // the effects to prepare
    float loadingPercentage = 0;       // preparation progress, 0..1 (the loading screen)

    static void Fields(FieldList<ParticleManager>& f) {
        f.add("Particles", &ParticleManager::Particles)
            .add("loadingPercentage", &ParticleManager::loadingPercentage);
    }

    // A free copy of the effect at a world position and rotation (degrees), switched on; none
    // without a template, a depot or a free copy.
    GameObject* SpawnParticle(const Prefab* prefab, Vec3 position, float rotation);
    GameObject* SpawnParticle(const TemplateRef& prefab, Vec3 position, float rotation) {
        return SpawnParticle(prefab.get(), position, rotation);
    }
    // The same, placed under `parent` at local position (0, 0, 0).
    GameObject* SpawnParticle(const Prefab* prefab, GameObject& parent);
    GameObject* SpawnParticle(const TemplateRef& prefab, GameObject& parent) {
        return SpawnParticle(prefab.get(), parent);
    }

    void Start() override;

  private:
    GameObject* FindFree(const Prefab* prefab) const;
    Routine Prepare();
};

}  // namespace cc
