#pragma once
// An extra life lying in the level. Collected, it stores one more life in the inventory at once
// (REVIVE) and switches itself off.
#include "gameplay/Collectible.h"

namespace cc {

class Collectible_Life : public Collectible {
  public:
    static void Fields(FieldList<Collectible_Life>& f) { AddCollectibleFields(f); }

    void Collect() override;
};

}  // namespace cc
