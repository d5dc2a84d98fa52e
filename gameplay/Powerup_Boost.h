#pragma once
// The boost power-up: shoots the ball straight up for a while, at the speed and for the time of
// the player's POWERUP_BOOST upgrade level. The HUD's head-start button boosts through it too.
#include <vector>

#include "gameplay/Powerup.h"

namespace cc {

class Powerup_Boost : public Powerup {
  public:
    // One upgrade level.
    struct BoostValue {
        float speed = 0;     // upward speed
        float duration = 0;  // seconds

        static void Fields(StructFieldList<BoostValue>& f) {
            f.add("speed", &BoostValue::speed).add("duration", &BoostValue::duration);
        }
    };

    // --- Fields, in declaration order (after the pickup's own).
    std::vector<BoostValue> BoostValues = std::vector<BoostValue>(5);  // per upgrade level

    static void Fields(FieldList<Powerup_Boost>& f) {
        AddCollectibleFields(f);
        f.add("BoostValues", &Powerup_Boost::BoostValues);
    }

    // Boosts the ball with this level's values (nothing without a ball or a table).
    void ApplyBoost();

  protected:
    void ApplyEffect() override { ApplyBoost(); }
};

}  // namespace cc
