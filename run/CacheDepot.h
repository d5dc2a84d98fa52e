#pragma once
// The central store of ready-made scene objects: named lists ("Challenge", "ChallengePad",
// "Particles", "Background", the distance markers) of instances that wait switched off until
// someone takes one. Taking an instance means switching it on; giving it back means switching
// it off. The depot does not track who holds an instance.
//
//   if (auto* depot = CacheDepot::Instance())
//       if (GameObject* strip = depot->GetRandomInstance("Background")) strip->SetActive(true);
//
// The depot survives scene loads; a later duplicate destroys itself when first active.
// Every list has a grouping object named after its key under the depot's own object, and
// every instance is created under it (users may re-parent instances; one destroyed with its
// new parent leaves an empty slot).
#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CacheDepot : public MonoSingleton<CacheDepot> {
  public:
    // One named list. A slot may be empty: reserved and not filled yet, or its object gone.
    struct CachedItems {
        std::vector<Ref<GameObject>> m_items;
        Ref<GameObject> parent;  // grouping object, named after the key, under the depot

        // Live instances, in list order.
        std::vector<GameObject*> Instances() const;
        // Live instances that are switched off, in list order.
        std::vector<GameObject*> FreeInstances() const;
        // The first of those, or null (no list is made).
        GameObject* FirstFreeInstance() const;
    };

    // Where a fresh instance waits until it is used (out of sight below the start).
    static constexpr Vec3 kCachePosition{0, -100, 0};

    // The named lists (run-time state; not authored).
    std::map<std::string, CachedItems> m_cachedItems;

    // Creates a copy of `prefab` under the list `type` (made when missing), named like the
    // template, at world position kCachePosition, switched off if disableOnCreate. idx -1
    // appends; otherwise the copy fills slot idx, which must exist (std::out_of_range
    // otherwise, before anything is made). Returns the copy.
    GameObject& CacheInstance(const std::string& type, const Prefab& prefab, bool disableOnCreate,
                              int idx = -1);
    // The same with the template loaded from the game's resources by path ("LevelChallenges/
    // Saws_03"); the copy keeps the name the engine gives it. A bad path throws DataError.
    GameObject& CacheInstance(const std::string& type, const std::string& filenameDir,
                              bool disableOnCreate, int idx = -1);
    // Gets or creates the list `type` and appends `count` empty slots.
    void CreateItemList(const std::string& type, int count);
    // Switches off every live instance of the list; nothing when there is no such list.
    void DisableAll(const std::string& type);
    // The list of that key, or none.
    CachedItems* GetCachedItemList(const std::string& type);
    const CachedItems* GetCachedItemList(const std::string& type) const;
    // The first live, switched-off instance of the list named exactly `name`, or none.
    GameObject* GetInstanceOfType(const std::string& type, const std::string& name) const;
    // A free instance of the list, each with equal chance; none without one (or without the
    // list). Draws from the world's cosmetic random stream.
    GameObject* GetRandomInstance(const std::string& type);
    // At least one list exists.
    bool IsLoaded() const { return !m_cachedItems.empty(); }

    void Start() override;
    void HashState(StateHasher& h) const override;

  private:
    CachedItems& GetOrCreateList(const std::string& type);
    GameObject& Store(const std::string& type, const Prefab& prefab, int idx, bool rename,
                      bool disableOnCreate);
};

}  // namespace cc
