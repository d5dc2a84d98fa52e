#pragma once
// The shield power-up: wraps the ball in a bubble that absorbs one hazard, for the time of the
// player's POWERUP_SHIELD upgrade level.
#include <vector>

#include "gameplay/Powerup.h"

namespace cc {

class Powerup_Shield : public Powerup {
  public:
    // --- Fields, in declaration order (after the pickup's own).
    std::vector<float> ShieldDurations = std::vector<float>(5, 0.f);  // seconds per upgrade level

    static void Fields(FieldList<Powerup_Shield>& f) {
        AddCollectibleFields(f);
        f.add("ShieldDurations", &Powerup_Shield::ShieldDurations);
    }

  protected:
    void ApplyEffect() override;
};

}  // namespace cc
