#pragma once
// The magnet power-up: opens the ball's magnet zone, with the reach and for the time of the
// player's POWERUP_MAGNET upgrade level. The zone pulls coins and chests in (MagnetTrigger).
#include <vector>

#include "gameplay/Powerup.h"

namespace cc {

class Powerup_Magnet : public Powerup {
  public:
    // One upgrade level.
    struct MagnetValue {
        float radius = 0;    // reach of the magnet zone
        float duration = 0;  // seconds

        static void Fields(StructFieldList<MagnetValue>& f) {
            f.add("radius", &MagnetValue::radius).add("duration", &MagnetValue::duration);
        }
    };

    // --- Fields, in declaration order (after the pickup's own).
    std::vector<MagnetValue> MagnetValues = std::vector<MagnetValue>(5);  // per upgrade level

    static void Fields(FieldList<Powerup_Magnet>& f) {
        AddCollectibleFields(f);
        f.add("MagnetValues", &Powerup_Magnet::MagnetValues);
    }

  protected:
    void ApplyEffect() override;
};

}  // namespace cc
