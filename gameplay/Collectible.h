#pragma once
// Base of everything the ball picks up on its way: coins, treasure chests, extra lives and the
// power-ups. The ball collects a pickup when it enters the pickup's zone (tagged "Coin" or
// "TreasureChest"); the magnet's zone pulls such pickups towards the ball first (MoveTo).
//
// A pickup is collectable from OnSpawn (run whenever it is enabled, and by the chunk spawner when
// it reuses a chunk) until its Collect. A pull runs on plain frame time and ends only when the
// pickup is collected or switched off.
//
//   if (auto* c = zone.GetComponent<Collectible>()) c->Collect();
#include <cstddef>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "progression/InventoryManager.h"

namespace cc {

class Collectible : public Component {
  public:
    // --- Fields, in declaration order.
    TemplateRef CollectedParticle;  // shown when collected
    bool m_collected = false;       // collected already
    Ref<GameObject> m_target;       // what the pickup is being pulled towards (the ball)
    Vec3 m_startPosition{0, 0, 0};  // where the pull started, in level coordinates
    float m_lerpDuration = 1.5f;    // seconds a pull takes
    float m_lerpTimer = 0;          // elapsed pull time

    static void Fields(FieldList<Collectible>& f) { AddCollectibleFields(f); }
    template <class T>
    static void AddCollectibleFields(FieldList<T>& f) {
        f.template add<TemplateRef>("CollectedParticle", &T::CollectedParticle);
        f.template add<bool>("m_collected", &T::m_collected);
        f.template add<Ref<GameObject>>("m_target", &T::m_target);
        f.template add<Vec3>("m_startPosition", &T::m_startPosition);
        f.template add<float>("m_lerpDuration", &T::m_lerpDuration);
        f.template add<float>("m_lerpTimer", &T::m_lerpTimer);
    }

    // Collects the pickup: nothing when already collected; otherwise marks it collected and
    // shows CollectedParticle just in front of it. Each kind adds its own effect.
    virtual void Collect();
    // Makes the pickup collectable again.
    virtual void OnSpawn();
    // Starts pulling the pickup towards `target` from where it is now.
    void MoveTo(GameObject* target);

    bool IsCollected() const { return m_collected; }
    bool IsBeingPulled() const { return static_cast<bool>(m_target); }

    // The upgrade level that indexes a per-level table of `tableSize` entries: the inventory
    // quantity of `item` (0 without an inventory) clamped to 0 .. tableSize - 1; -1 for an empty
    // table.
    int UpgradeLevel(InventoryManager::INVENTORY item, size_t tableSize) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  protected:
    // The base step of Collect: false when already collected, else marks the pickup collected,
    // ends any pull, shows the effect and returns true.
    bool CollectOnce();
};

}  // namespace cc
