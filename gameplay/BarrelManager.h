#pragma once
// The registry of live barrels, used to find the next barrel above a given one.
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Barrel;

class BarrelManager : public MonoSingleton<BarrelManager> {
  public:
    std::vector<Ref<Barrel>> ActiveBarrels;

    static void Fields(FieldList<BarrelManager>& f);

    // Removes b if listed, then appends it: no duplicates.
    void Add(Barrel* b);
    void Remove(Barrel* b);
    // The nearest (3D distance) existing registered barrel, other than `other`, whose y is
    // strictly above other's; on equal distances the later one in the list wins. None when
    // there is no candidate.
    Barrel* GetClosestNextBarrel(const Barrel* other) const;

    // Drops the first entry whose barrel no longer exists (at most one per frame).
    void Update() override;
};

}  // namespace cc
