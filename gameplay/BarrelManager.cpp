/*
 * Keeps the live barrels in the order they last registered and finds the nearest one above a given
 * barrel. Adding a listed barrel again moves it to the end, which matters because the search
 * settles ties by list order. References to destroyed barrels may stay in the list for some
 * frames, so the search skips them until the frame update has erased them.
 */
#include "gameplay/BarrelManager.h"

#include <algorithm>

#include "gameplay/Barrel.h"
#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(BarrelManager)

void BarrelManager::Fields(FieldList<BarrelManager>& f) {
    f.add("ActiveBarrels", &BarrelManager::ActiveBarrels);
}

void BarrelManager::Add(Barrel* b) {
    if (!b) return;
    Remove(b);
    ActiveBarrels.emplace_back(b);
}

void BarrelManager::Remove(Barrel* b) {
    // Matches only entries whose barrel still exists; dead ones are left for Update.
    std::erase_if(ActiveBarrels, [b](const Ref<Barrel>& r) { return r.raw() == b && r.get(); });
}

Barrel* BarrelManager::GetClosestNextBarrel(const Barrel* other) const {
    if (!other) return nullptr;
    const Vec3 from = other->gameObject().position();
    Barrel* best = nullptr;
    float bestDistance = 0;
    for (const Ref<Barrel>& r : ActiveBarrels) {
        Barrel* b = r.get();
        if (!b || b == other) continue;
        const Vec3 p = b->gameObject().position();
        if (!(p.y > from.y)) continue;
        const float d = Vec3::distance(from, p);
        if (!best || d <= bestDistance) {  // later entries win ties
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

void BarrelManager::Update() {
    auto gone = std::find_if(ActiveBarrels.begin(), ActiveBarrels.end(),
                             [](const Ref<Barrel>& r) { return !r; });
    if (gone != ActiveBarrels.end()) ActiveBarrels.erase(gone);
}

}  // namespace cc
